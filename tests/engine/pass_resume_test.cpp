// A pass that goes on over the lines a followed log gained finds what a pass
// over the whole grown log finds.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "options_helpers.h"
#include "pass_harness.h"
#include "store/log_reader.h"
#include "temp_dir.h"

namespace {

struct Outcome {
    std::vector<std::string> Text;
    std::vector<std::int64_t> TextLines;
    std::vector<std::string> Entries;
    std::int64_t Found = 0;
    std::int64_t Shown = 0;
    Tree Users;
};

struct ResumeCase {
    const char *Name;
    const char *Boxes;
    std::string Include;
    std::optional<TreeSelection> Selection;
    std::int32_t StartLine = 0;
};

const std::string kImported = "-- 03/15/99 08:00:00 New connection USER=ann(d/l) SPID=51,\r\n"
                              "select 1\r\n"
                              "-- a note\r\n"
                              "update t set a = 1\r\n"
                              "select 2\r\n";
const std::string kAppended = "-- 03/15/99 08:00:05 New connection USER=bob(d/l) SPID=52,\r\n"
                              "select 3 from customers\r\n"
                              "-- another note\r\n"
                              "\r\n"
                              "delete from t\r\n"
                              "-- 03/15/99 08:00:09 Active connections USER=ann(d/l) SPID=51,\r\n"
                              "select 4\r\n";

class PassResume : public testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("live.log");

    void Write(const std::string &bytes, std::ios::openmode mode)
    {
        std::ofstream out(path_, std::ios::binary | mode);
        out << bytes;
    }

    static Outcome OutcomeOf(const FakeOutput &output, const FilterPass &pass,
                             const FilteredLines &filtered, const UsersTree &users)
    {
        return {output.Text,       output.TextLines,  EntriesOf(filtered),
                pass.FoundCount(), pass.ShownCount(), NodesOf(users)};
    }
};

TEST_F(PassResume, GoesOnAsAPassOverTheGrownLog)
{
    const TreeSelection ann{"ANN(D/L)", "", false};
    const ResumeCase cases[] = {
        {"select", "Select", "", {}},
        {"all", "All", "", {}},
        {"comments as headers", "Select Comments", "", {}},
        {"include", "Select", "CUSTOMERS", {}},
        {"events", "New Active", "", {}},
        {"user", "All", "", ann, 0},
        {"reverse", "Select Rev", "", {}},
        {"start line", "All", "", std::nullopt, 3},
    };
    for (const ResumeCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PassOptions options(Boxes(c.Boxes), c.Selection);
        options.Filter.ScreenStopChk = false;
        options.Filter.IncludeText = c.Include;
        options.Filter.StartLine = c.StartLine;

        Write(kImported, std::ios::trunc);
        const std::shared_ptr<LogLines> log = ReadLogFile(path_, nullptr);
        TraceRecord record;
        UsersTree users;
        // The tree as the import reads it, before the pass.
        {
            FilteredLines scratch;
            FakeOutput unused;
            FilterPass({log, false, true, record, users, scratch}, PassOptions(Boxes("All")),
                       unused)
                .Run();
        }
        FilteredLines filtered;
        FakeOutput output;
        FilterPass pass({log, false, false, record, users, filtered}, options, output);
        pass.Run();
        ASSERT_TRUE(pass.CanResume());
        const std::int64_t before = log->Count();
        Write(kAppended, std::ios::app);
        ASSERT_EQ(log->Follow().Change, LogGrowth::Appended);
        pass.Resume(before);

        const std::shared_ptr<LogLines> whole = ReadLogFile(path_, nullptr);
        TraceRecord wholeRecord;
        UsersTree wholeUsers;
        FilteredLines wholeFiltered;
        FakeOutput wholeOutput;
        // A pass that builds the tree filters by no node: the tree first.
        {
            FilteredLines scratch;
            FakeOutput unused;
            FilterPass({whole, false, true, wholeRecord, wholeUsers, scratch},
                       PassOptions(Boxes("All")), unused)
                .Run();
        }
        FilterPass wholePass({whole, false, false, wholeRecord, wholeUsers, wholeFiltered}, options,
                             wholeOutput);
        wholePass.Run();

        const Outcome resumed = OutcomeOf(output, pass, filtered, users);
        const Outcome expected = OutcomeOf(wholeOutput, wholePass, wholeFiltered, wholeUsers);
        EXPECT_EQ(resumed.Text, expected.Text);
        EXPECT_EQ(resumed.TextLines, expected.TextLines);
        EXPECT_EQ(resumed.Entries, expected.Entries);
        EXPECT_EQ(resumed.Found, expected.Found);
        EXPECT_EQ(resumed.Shown, expected.Shown);
        EXPECT_EQ(resumed.Users, expected.Users);
    }
}

// What a resumed pass cannot take back, or did not read, makes the window
// run the pass again.
TEST_F(PassResume, RefusedWhereTheEndCannotBeCarriedOn)
{
    const auto canResume = [&](const std::string &log, const char *boxes, bool grid = false,
                               std::int64_t capacity = 100) {
        Write(log, std::ios::trunc);
        const std::shared_ptr<LogLines> lines = ReadLogFile(path_, nullptr);
        TraceRecord record;
        UsersTree users;
        FilteredLines filtered;
        FakeOutput output;
        output.Capacity = capacity;
        FilterPass pass({lines, grid, false, record, users, filtered}, PassOptions(Boxes(boxes)),
                        output);
        pass.Run();
        return pass.CanResume();
    };
    EXPECT_TRUE(canResume("select 1\r\n-- c\r\n", "Select"));
    EXPECT_TRUE(canResume("select 1\r\n-- c\r\n", "Comments"));
    // The comment shown at the end of the box may be the next line's header.
    EXPECT_FALSE(canResume("select 1\r\n-- c\r\n", "Select Comments"));
    // A full box stopped the pass.
    EXPECT_FALSE(canResume("select 1\r\nselect 2\r\n", "Select", false, 1));
    EXPECT_FALSE(canResume("select 1\r\n", "Select Whole"));
    EXPECT_FALSE(canResume("SQL\tEve\t1\t51\t03/15/99\t\tApp\tselect 1\r\n", "All", true));
}

} // namespace
