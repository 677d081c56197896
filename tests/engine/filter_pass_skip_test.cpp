// The pass searching for the include text over whole blocks: the lines it
// passes over must leave everything as handling each of them would.
#include <gtest/gtest.h>

#include "options_helpers.h"
#include "pass_harness.h"
#include "store/io_error.h"

namespace {

// The window's pauses come every 4,096 lines whether or not the pass looks
// at the lines there, and a cancel tells how far the pass got: line by line
// and by whole statements.
TEST(FilterPassSkip, PausesComeAsWhenEveryLineIsRead)
{
    struct Case {
        const char *name;
        std::vector<std::string> unit; // repeated to 10,000 lines
        const char *boxes;
    };
    for (const Case &c :
         {Case{"line by line", {"select * from t"}, "SELECT NoStop"},
          Case{"whole statements", {"-- note", "select * from t"}, "Whole SELECT NoStop"}}) {
        std::vector<std::string> lines;
        while (lines.size() < 10000)
            lines.insert(lines.end(), c.unit.begin(), c.unit.end());
        lines.back() = "select * from foo";
        const auto log = LogOf(lines);
        for (const char *include : {"", "FOO"}) {
            SCOPED_TRACE(std::string(c.name) + ", include \"" + include + "\"");
            PassOptions options{Boxes(c.boxes)};
            options.Filter.IncludeText = include;
            FakeOutput output;
            int pauses = 0;
            output.OnPause = [&] {
                ++pauses;
                return PassOutput::Pause::Continue;
            };
            TraceRecord record;
            UsersTree users;
            FilteredLines filtered;
            FilterPass pass({log, false, false, record, users, filtered}, options, output);
            pass.Run();
            EXPECT_EQ(pauses, 2);
            EXPECT_EQ(output.Text.size(), *include ? 1u : 10000u / c.unit.size());

            output.OnPause = [&] {
                return --pauses > 0 ? PassOutput::Pause::Continue : PassOutput::Pause::Cancel;
            };
            pauses = 2;
            EXPECT_THROW(pass.Run(), OperationCancelled);
            EXPECT_EQ(pass.LinesRead(), 8192);
        }
    }
}

// A line without a "Command" field is classified by the latest line that had
// one, also when the search passed over that line.
TEST(FilterPassSkip, GridLinesPassedOverStillLeaveTheirColumns)
{
    PassSetup setup;
    setup.Grid = true;
    setup.Lines = {"connect\tjoe\tx\t1\td\tf\tapp\tupdate x", "SQL\tbob\tx\t2\td\tf\tapp\tselect y",
                   "note FOO", "SQL\tzed\tx\t3\td\tf\tapp\tdrop z"};
    setup.Options = Boxes("SELECT NoStop");
    setup.Options.IncludeText = "FOO";
    for (const std::size_t readSize : {std::size_t{5}, BlockReader::kReadSize}) {
        setup.ReadSize = readSize;
        const PassResult result = RunPass(setup);
        ASSERT_EQ(result.Grid.size(), 1u) << readSize;
        EXPECT_EQ(result.Grid[0],
                  (Row{"note FOO", "bob", "2", "d", "select y", "app", "", "", "", "f"}));
        EXPECT_EQ(result.Filtered, std::vector<std::string>{"note FOO"});
        // The record leaves the pass as the log's last line left it.
        EXPECT_EQ(result.Record, (Row{"SQL", "zed", "3", "d", "drop z", "app", "", "", "", "f"}));
    }
}

// With no box ticked (as after an import) no line can pass, and the pass
// looks at none but those it must handle; the record still leaves it as the
// log's last line left it, and Reverse still finds every line.
TEST(FilterPassSkip, NoBoxTickedLooksAtNoLine)
{
    PassSetup setup;
    setup.Grid = true;
    for (int i = 0; i < 5000; ++i)
        setup.Lines.insert(setup.Lines.end(),
                           {"batch\tbob\tx\t" + std::to_string(i) + "\td\tf\tapp\tselect y",
                            "note " + std::to_string(i)});
    setup.Lines.back() = "connect\tzed\tx\t9\td\tf";
    for (const std::size_t readSize : {std::size_t{100}, BlockReader::kReadSize}) {
        SCOPED_TRACE(readSize);
        setup.ReadSize = readSize;
        setup.Options = Boxes("NoStop");
        int pauses = 0;
        const PassResult result = RunCountingPauses(setup, pauses);
        EXPECT_EQ(result.Found, 0);
        EXPECT_TRUE(result.Grid.empty());
        EXPECT_EQ(pauses, 2);
        // "select y" is the command the last line carries over.
        EXPECT_EQ(result.Record,
                  (Row{"connect", "zed", "9", "d", "select y", "app", "", "", "", "f"}));

        setup.Options = Boxes("Rev NoStop");
        EXPECT_EQ(RunPass(setup).Found, 10000);
    }
}

// The text form keeps no record: with no box ticked the pass reads nothing.
TEST(FilterPassSkip, NoBoxTickedReadsNoTextLine)
{
    PassSetup setup;
    for (int i = 0; i < 5000; ++i)
        setup.Lines.insert(setup.Lines.end(), {"-- 03/15/99 new connection USER=eve(CORP) SPID=5,",
                                               "select " + std::to_string(i)});
    setup.Options = Boxes("NoStop");
    int pauses = 0;
    const PassResult result = RunCountingPauses(setup, pauses);
    EXPECT_EQ(pauses, 0);
    EXPECT_EQ(result.Found, 0);
    EXPECT_TRUE(result.Text.empty());
    setup.Options = Boxes("Rev NoStop");
    EXPECT_EQ(RunPass(setup).Found, 10000);
}

} // namespace
