// Tab-delimited form, line by line: every line of an event written over
// several lines carries the event's user, connection and times, as whole
// statements read the event; "Type" and "Command" stay each line's own.
#include "options_helpers.h"
#include "pass_harness.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// BOB's event comes first, so that a line read on its own would take BOB's
// domain, login and terminal, or numbers from the last line's fields.
const Lines kLog = {
    "SQL\tBOB\t2\t13\t03/16/99 11:00\t03/16/99 11:00\tApp\tSELECT 1\t5\t2\t0\t0\tHQ\tbob\tWS2",
    "SQL\tJSMITH\t1\t12\t03/15/99 10:01\t03/15/99 10:02\tOrders\tSELECT name",
    "FROM customers",
    "WHERE id = 1\t83\t41\t12\t3\tCORP\tjsmith\tWS1",
    "SQL\tBOB\t2\t13\t03/16/99 11:01\t03/16/99 11:01\tApp\tSELECT 2\t5\t2\t0\t0\tHQ\tbob\tWS2",
};

const Row kBobRow = {"SQL", "BOB", "13", "03/16/99 11:00", "SELECT 1", "App",
                     "bob", "WS2", "HQ", "03/16/99 11:00", "5",        "2",
                     "0",   "0"};
// The event's columns, its figures from its last line; each line shows its
// own "Type" and "Command".
Row JsmithRow(const std::string &type, const std::string &command)
{
    return {type,     "JSMITH", "12",   "03/15/99 10:01", command, "Orders",
            "jsmith", "WS1",    "CORP", "03/15/99 10:02", "83",    "41",
            "12",     "3"};
}

const std::size_t kReadSizes[] = {BlockReader::kReadSize, 7, 40, 90};

PassSetup TabLog(const char *boxes)
{
    PassSetup setup;
    setup.Grid = true;
    setup.Lines = kLog;
    setup.Options = Boxes(boxes);
    return setup;
}

TEST(EventColumns, EveryLineOfAnEventShowsTheEventsUser)
{
    const std::vector<Row> rows = {kBobRow, JsmithRow("SQL", "SELECT name"),
                                   JsmithRow("FROM customers", "SELECT name"),
                                   JsmithRow("WHERE id = 1", "WS1")};
    PassSetup setup = TabLog("All");
    // Building the tree, the pass reads each line's whole record first.
    for (const bool buildUsers : {false, true})
        for (const std::size_t readSize : kReadSizes) {
            setup.ReadSize = readSize;
            setup.BuildUsers = buildUsers;
            const PassResult r = RunPass(setup);
            ASSERT_EQ(r.Grid.size(), 5u) << readSize;
            EXPECT_EQ(std::vector<Row>(r.Grid.begin(), r.Grid.begin() + 4), rows)
                << readSize << " tree " << buildUsers;
        }
}

struct FilterCase {
    const char *name;
    const char *boxes;
    std::optional<TreeSelection> selection;
    std::string date;
    Lines filtered;
};

TEST(EventColumns, UserAndDateFiltersKeepTheEventsLines)
{
    const TreeSelection jsmith{"JSMITH(CORP/JSMITH)", "", false};
    const TreeSelection connection{"12", "JSMITH(CORP/JSMITH)", true};
    const FilterCase cases[] = {
        {"user", "All", jsmith, "", {kLog[1], kLog[2], kLog[3]}},
        {"connection", "All", connection, "", {kLog[1], kLog[2], kLog[3]}},
        {"kind from each line's command", "Select", jsmith, "", {kLog[1], kLog[2]}},
        {"date", "All", {}, "03/15/99", {kLog[1], kLog[2], kLog[3]}},
    };
    for (const FilterCase &c : cases) {
        PassSetup setup = TabLog(c.boxes);
        setup.Selection = c.selection;
        setup.Options.DateText = c.date;
        for (const std::size_t readSize : kReadSizes) {
            setup.ReadSize = readSize;
            EXPECT_EQ(RunPass(setup).Filtered, c.filtered) << c.name << ", reads of " << readSize;
        }
    }
}

TEST(EventColumns, UsersTreeIsTheTreeOfWholeEvents)
{
    const Tree users = {{"BOB(HQ/BOB)", {"13"}}, {"JSMITH(CORP/JSMITH)", {"12"}}};
    for (const char *boxes : {"Select", "Whole Select"}) {
        PassSetup setup = TabLog(boxes);
        setup.BuildUsers = true;
        for (const std::size_t readSize : kReadSizes) {
            setup.ReadSize = readSize;
            EXPECT_EQ(RunPass(setup).Users, users) << boxes << ", reads of " << readSize;
        }
    }
}

TEST(EventColumns, LinesBeforeTheFirstEventAreReadOnTheirOwn)
{
    PassSetup setup = TabLog("All");
    setup.Lines = {"note\tANN\tx\t7", kLog[1], kLog[2], kLog[3]};
    for (const std::size_t readSize : kReadSizes) {
        setup.ReadSize = readSize;
        const PassResult r = RunPass(setup);
        ASSERT_EQ(r.Grid.size(), 4u) << readSize;
        EXPECT_EQ(r.Grid[0][kDbUserCol], "ANN") << readSize;
        EXPECT_EQ(r.Grid[0][kIdCol], "7") << readSize;
        EXPECT_EQ(r.Grid[2], JsmithRow("FROM customers", "SELECT name")) << readSize;
        // The window's record is the last line's.
        EXPECT_EQ(r.Record, JsmithRow("WHERE id = 1", "WS1")) << readSize;
    }
}

} // namespace
