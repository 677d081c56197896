// Text form: only a comment line that names a connection heads the
// statements after it. A note written between such a line and its statement
// keeps the statement with its user and date, line by line and in whole
// statements alike.
#include "options_helpers.h"
#include "pass_harness.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Three headed events. The first two have a note between header and statement, the third has one
// inside its statement. 03/16/99 covers both BOB's event and JSMITH's second, but only BOB's holds
// a DELETE, so the date cases expect a single line.
const Lines kNotedScript = {
    "-- 03/15/99 10:00:00.000 SQL (ID=1, SPID=12, USER=JSMITH(CORP/JSMITH))",
    "-- fix for ticket 123",
    "DELETE FROM customers",
    "go",
    "-- 03/16/99 10:00:01.000 SQL (ID=2, SPID=13, USER=BOB(CORP/BOB))",
    "-- nightly load",
    "DELETE FROM orders",
    "go",
    "-- 03/16/99 10:00:02.000 SQL (ID=1, SPID=12, USER=JSMITH(CORP/JSMITH))",
    "SELECT a",
    "-- all columns",
    "FROM customers",
};

// An empty selection or an empty date leaves that filter out of the case. The expected lines are
// compared in log order.
struct NoteCase {
    const char *name;
    const char *boxes;
    std::optional<TreeSelection> selection;
    std::string date;
    Lines text;
};

TEST(EventHeaders, APlainCommentKeepsTheStatementWithItsHeader)
{
    const TreeSelection jsmith{"JSMITH(CORP/JSMITH)", "", false};
    // In the last case the notes at 1 and 10 stay with JSMITH's headers at 0 and 8, even though 10
    // comes after a statement line. BOB's header at 4 takes its note at 5 out with it.
    const NoteCase cases[] = {
        {"user, line by line", "Delete", jsmith, "", {"DELETE FROM customers"}},
        {"user, whole", "Delete Whole", jsmith, "", {"DELETE FROM customers"}},
        {"date, line by line", "Delete", {}, "03/16/99", {"DELETE FROM orders"}},
        {"date, whole", "Delete Whole", {}, "03/16/99", {"DELETE FROM orders"}},
        {"a note takes its header's verdict",
         "Comments",
         jsmith,
         "",
         {kNotedScript[0], kNotedScript[1], kNotedScript[8], kNotedScript[10]}},
    };
    for (const NoteCase &c : cases) {
        PassSetup setup;
        setup.Lines = kNotedScript;
        setup.Options = Boxes(c.boxes);
        setup.Options.DateText = c.date;
        setup.Selection = c.selection;
        // Seven bytes are shorter than any header here, so a header and its statement cannot
        // arrive in one read, and the verdict has to carry over.
        for (const std::size_t readSize : {std::size_t{BlockReader::kReadSize}, std::size_t{7}}) {
            setup.ReadSize = readSize;
            EXPECT_EQ(RunPass(setup).Text, c.text) << c.name << ", reads of " << readSize;
        }
    }
}

TEST(EventHeaders, OnlyCommentLinesThatNameAConnectionAreHeaders)
{
    // A connection number or a user alone is enough, in either letter case. The SELECT line shows
    // that a field such as id=1 does not count outside a comment.
    const std::pair<const char *, bool> cases[] = {
        {"-- 03/15/99 SQL (ID=1, SPID=12, USER=SA(CORP/SA))", true},
        {"-- Disconnection (spid=12,", true},
        {"-- user=sa(corp/sa)", true},
        {"-- fix for ticket 123", false},
        {"-- ----------------------------------------", false},
        {"SELECT id=1", false},
    };
    for (const auto &[line, header] : cases)
        EXPECT_EQ(IsEventHeader(line), header) << line;
}

} // namespace
