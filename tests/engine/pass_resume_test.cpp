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

// The parts of a Run that Found() gathers for comparison. The grid rows and the closing record are
// left out, as ExpectResumedAsWhole compares those straight from the two Runs.
struct Outcome {
    std::vector<std::string> Text;
    std::vector<std::int64_t> TextLines;
    std::vector<std::string> Entries;
    std::int64_t Found = 0;
    std::int64_t Shown = 0;
    Tree Users;
};

// One filter setup. Boxes is a list of names as Boxes() reads it, and an empty Selection filters
// by no node.
struct ResumeCase {
    const char *Name;
    const char *Boxes;
    std::string Include;
    std::optional<TreeSelection> Selection;
    std::int32_t StartLine;
};

// Five lines ending on a statement. With Select and Comments both on, a comment as the last line
// would make CanResume refuse, and the "comments as headers" case could not run.
const std::string kText = "-- 03/15/99 08:00:00 New connection USER=ann(d/l) SPID=51,\r\n"
                          "select 1\r\n"
                          "-- a note\r\n"
                          "update t set a = 1\r\n"
                          "select 2\r\n";
// Names ann again with the SPID she already has and bob for the first time, so the resumed tree
// must gain one user and repeat none.
const std::string kTextAppended =
    "-- 03/15/99 08:00:05 New connection USER=bob(d/l) SPID=52,\r\n"
    "select 3 from customers\r\n"
    "-- another note\r\n"
    "\r\n"
    "delete from t\r\n"
    "-- 03/15/99 08:00:09 Active connections USER=ann(d/l) SPID=51,\r\n"
    "select 4\r\n";
// Events of several lines, whose figures come on their last line.
const std::string kTab =
    "SQL\tANN\t1\t51\t03/15/99 08:00\t\tApp\tSELECT name\r\n"
    "FROM customers\t83\t41\t12\t3\tD\tann\tWS1\r\n"
    "SQL\tBOB\t2\t52\t03/15/99 08:01\t\tApp\tupdate t\t5\t2\t0\t0\tD\tbob\tWS2\r\n";
// Opens with the first line of a new event, so the last event of kTab stays as it was. ANN's
// figures 9, 1, 1, 1 come only on the line after it.
const std::string kTabAppended =
    "SQL\tANN\t3\t51\t03/15/99 08:02\t\tApp\tselect 3\r\n"
    "  where x = 1\t9\t1\t1\t1\tD\tann\tWS1\r\n"
    "\r\n"
    "SQL\tCY\t4\t53\t03/15/99 08:03\t\tApp\tSELECT 4\t1\t1\t1\t1\tD\tcy\tWS3\r\n";

class PassResume : public testing::Test {
protected:
    TempDir dir_;
    std::string path_ = dir_.File("live.log");

    // The stream closes on return, so the bytes are in the file before a reader opens or follows
    // it. Binary mode keeps each \r\n as written.
    void Write(const std::string &bytes, std::ios::openmode mode)
    {
        std::ofstream out(path_, std::ios::binary | mode);
        out << bytes;
    }

    // The pass over the log named, after the tree as the import reads it
    // (a pass that builds the tree filters by no node).
    struct Run {
        // Pass works on the Record, Users, Filtered and Output beside it, so a Run must stay where
        // it was built. Pass is declared last and so is destroyed first.
        std::shared_ptr<LogLines> Log;
        TraceRecord Record;
        UsersTree Users;
        FilteredLines Filtered;
        FakeOutput Output;
        std::unique_ptr<FilterPass> Pass;

        Run(const std::string &path, bool grid, const PassOptions &options)
            : Log(ReadLogFile(path, nullptr))
        {
            // Throwaway targets: the tree-building pass must leave no lines in Filtered or Output,
            // which hold only what the pass under test finds.
            FilteredLines scratch;
            FakeOutput unused;
            FilterPass({Log, grid, true, Record, Users, scratch}, PassOptions(Boxes("All")), unused)
                .Run();
            // Takes the Record and Users as the first pass left them. BuildUsers is false here, so
            // the tree is kept and not built a second time.
            Pass = std::make_unique<FilterPass>(
                PassContext{Log, grid, false, Record, Users, Filtered}, options, Output);
            Pass->Run();
        }
        Outcome Found() const
        {
            return {Output.Text,        Output.TextLines,   EntriesOf(Filtered),
                    Pass->FoundCount(), Pass->ShownCount(), NodesOf(Users)};
        }
    };

    // Runs a pass over the imported lines, appends to the file, follows and resumes, then compares
    // with a fresh Run over the whole file. A failed ASSERT leaves only this call, so the caller's
    // loop goes on to the next case.
    void ExpectResumedAsWhole(const std::string &imported, const std::string &appended, bool grid,
                              const ResumeCase &c)
    {
        SCOPED_TRACE(c.Name);
        PassOptions options(Boxes(c.Boxes), c.Selection);
        options.Filter.ScreenStopChk = false;
        options.Filter.IncludeText = c.Include;
        options.Filter.StartLine = c.StartLine;

        // Truncates because the cases of a test share one path, and the case before left its grown
        // log there.
        Write(imported, std::ios::trunc);
        Run resumed(path_, grid, options);
        // Must be read before Follow() raises it. For kText it is 5, the 0-based number of the
        // first appended line, where Resume starts.
        const std::int64_t before = resumed.Log->Count();
        Write(appended, std::ios::app);
        ASSERT_EQ(resumed.Log->Follow().Change, LogGrowth::Appended);
        ASSERT_TRUE(resumed.Pass->CanResume(before));
        resumed.Pass->Resume(before);

        // Built after the append, so it reads the grown file from its start.
        const Run whole(path_, grid, options);
        const Outcome got = resumed.Found();
        const Outcome expected = whole.Found();
        // Keeps a case from passing merely because both runs found nothing.
        EXPECT_GT(expected.Found, 0);
        EXPECT_EQ(got.Text, expected.Text);
        EXPECT_EQ(got.TextLines, expected.TextLines);
        EXPECT_EQ(resumed.Output.Grid, whole.Output.Grid);
        EXPECT_EQ(got.Entries, expected.Entries);
        EXPECT_EQ(got.Found, expected.Found);
        EXPECT_EQ(got.Shown, expected.Shown);
        // The tree-building pass saw only the imported lines, so users first named in the appended
        // ones can come only from Resume.
        EXPECT_EQ(got.Users, expected.Users);
        EXPECT_EQ(resumed.Record.RecordCols, whole.Record.RecordCols);
    }
};

TEST_F(PassResume, GoesOnAsAPassOverTheGrownTextLog)
{
    // The node's text as the tree spells it, in capitals: USER=ann(d/l) gives ANN(D/L).
    const TreeSelection ann{"ANN(D/L)", "", false};
    // The start line, 3, lies within the five imported lines, so the first pass has gone past it
    // before Resume takes over.
    const ResumeCase cases[] = {
        {"select", "Select", "", {}, 0},
        {"all", "All", "", {}, 0},
        {"comments as headers", "Select Comments", "", {}, 0},
        {"include", "Select", "CUSTOMERS", {}, 0},
        {"events", "New Active", "", {}, 0},
        {"user", "All", "", ann, 0},
        {"reverse", "Select Rev", "", {}, 0},
        {"start line", "All", "", {}, 3},
    };
    for (const ResumeCase &c : cases)
        ExpectResumedAsWhole(kText, kTextAppended, false, c);
}

TEST_F(PassResume, GoesOnAsAPassOverTheGrownTabLog)
{
    // In a tab-delimited log the node comes from separate columns: ANN, D and ann give ANN(D/ANN).
    const TreeSelection ann{"ANN(D/ANN)", "", false};
    const ResumeCase cases[] = {
        {"all", "All", "", {}, 0},
        {"select", "Select", "", {}, 0},
        {"include", "All", "CUSTOMERS", {}, 0},
        {"user", "All", "", ann, 0},
        {"start line", "All", "", {}, 2},
    };
    for (const ResumeCase &c : cases)
        ExpectResumedAsWhole(kTab, kTabAppended, true, c);
}

// What a resumed pass cannot take back, or did not read, makes the window
// run the pass again.
TEST_F(PassResume, RefusedWhereTheEndCannotBeCarriedOn)
{
    // Runs a pass, grows the log and returns only the answer of CanResume; Resume itself is not
    // called.
    const auto canResume = [&](const std::string &log, const std::string &appended,
                               const char *boxes, bool grid = false, std::int64_t capacity = 100) {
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
        const std::int64_t before = lines->Count();
        Write(appended, std::ios::app);
        // The result goes unchecked because one case appends nothing.
        lines->Follow();
        return pass.CanResume(before);
    };
    EXPECT_TRUE(canResume("select 1\r\n-- c\r\n", "select 2\r\n", "Select"));
    EXPECT_TRUE(canResume("select 1\r\n-- c\r\n", "select 2\r\n", "Comments"));
    // The comment shown at the end of the box may be the next line's header.
    EXPECT_FALSE(canResume("select 1\r\n-- c\r\n", "select 2\r\n", "Select Comments"));
    // A full box stopped the pass.
    EXPECT_FALSE(canResume("select 1\r\nselect 2\r\n", "select 3\r\n", "Select", false, 1));
    // Refused although the log ends on a statement and the box has room: the Whole box alone
    // decides it.
    EXPECT_FALSE(canResume("select 1\r\n", "select 2\r\n", "Select Whole"));
    // Nothing appended to go on with.
    EXPECT_FALSE(canResume("select 1\r\n", "", "Select"));
    // A tab-delimited log: lines that carry its last event on change its rows.
    EXPECT_TRUE(canResume(kTab, kTabAppended, "All", true));
    // The added line does not start an event, so it carries on BOB's, the last one in kTab, which
    // the pass has already read as finished.
    EXPECT_FALSE(canResume(kTab, "  and more\r\n" + kTabAppended, "All", true));
}

} // namespace
