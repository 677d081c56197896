/*
 * Follows a log file that is still being written and checks what each look reports and which lines
 * can be read afterwards. A test imports some bytes through the fixture's file, changes that file,
 * then calls Follow on the same LogLines, which carries its index and the size last seen from one
 * look to the next. Growth must give the lines a fresh import would find, except that an
 * unfinished last line is held back; shrinking, replacing or removing the file must be told apart
 * from growth.
 */
#include "reference.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

class LogFollow : public testing::Test {
protected:
    TempDir dir_;
    // Built from dir_, so it has to stay declared after it.
    std::string path_ = dir_.File("live.log");

    std::shared_ptr<LogLines> Import(const std::string &bytes)
    {
        WriteBytes(path_, bytes);
        return ReadLogFile(path_, nullptr);
    }
    void Append(const std::string &bytes)
    {
        // The stream flushes and closes when the function returns, so the next Follow finds these
        // bytes in the file.
        std::ofstream out(path_, std::ios::binary | std::ios::app);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // What the look found, then every line of the log as it reads them again.
    static std::pair<LogGrowth, Lines> Look(LogLines &log)
    {
        const LogGrowth growth = log.Follow();
        return {growth, reference::AllLines(log)};
    }
};

struct Step {
    std::string appended;
    LogGrowth::Kind change;
    // The first line that is new or reads differently, from 0. Importing "a\r\nb" gives two lines;
    // finishing the second as "bc" reports 1, not 2. Compared for Appended only, so the 0 beside
    // Unchanged is a filler.
    std::int64_t firstChanged;
    Lines lines;
};

struct FollowCase {
    const char *name;
    std::string imported;
    std::vector<Step> steps;
};

TEST_F(LogFollow, IndexesTheLinesAppendedInSteps)
{
    using enum LogGrowth::Kind;
    // The import settles the line end rule: after "a\nb\n" lines end at LF, so "c\r\nd" adds "c\r"
    // and holds back "d".
    const std::vector<FollowCase> cases = {
        {"whole lines",
         "a\r\nb\r\n",
         {{"c\r\n", Appended, 2, {"a", "b", "c"}},
          {"", Unchanged, 0, {"a", "b", "c"}},
          {"d\r\ne\r\n", Appended, 3, {"a", "b", "c", "d", "e"}}}},
        {"a line written in two pieces",
         "a\r\n",
         {{"b1", Unchanged, 0, {"a"}},
          {"b2", Unchanged, 0, {"a"}},
          {"b3\r\nc", Appended, 1, {"a", "b1b2b3"}},
          {"\r\n", Appended, 2, {"a", "b1b2b3", "c"}}}},
        {"an unfinished line at the import is read again once finished",
         "a\r\nb",
         {{"c", Unchanged, 0, {"a", "b"}}, {"\r\nd\r\n", Appended, 1, {"a", "bc", "d"}}}},
        {"the LF of a CR LF comes late",
         "a\r",
         {{"\n", Unchanged, 0, {"a"}},
          {"b\r", Appended, 1, {"a", "b"}},
          {"\nc\r\n", Appended, 2, {"a", "b", "c"}}}},
        {"LF line ends",
         "a\nb\n",
         {{"c\r\nd", Appended, 2, {"a", "b", "c\r"}}, {"\n", Appended, 3, {"a", "b", "c\r", "d"}}}},
        {"an empty log", "", {{"x", Unchanged, 0, {}}, {"\r\n", Appended, 0, {"x"}}}},
        {"a Ctrl+Z ends the log",
         "a\r\n",
         {{"b\x1a", Appended, 1, {"a", "b"}}, {"c\r\n", Unchanged, 0, {"a", "b"}}}},
    };
    for (const FollowCase &c : cases) {
        const auto log = Import(c.imported);
        // Steps build on one another: the same log and file go through all of them.
        for (const Step &step : c.steps) {
            Append(step.appended);
            const auto [growth, lines] = Look(*log);
            EXPECT_EQ(growth.Change, step.change) << c.name << " + " << step.appended;
            if (growth.Change == Appended) {
                EXPECT_EQ(growth.FirstChanged, step.firstChanged)
                    << c.name << " + " << step.appended;
            }
            EXPECT_EQ(lines, step.lines) << c.name << " + " << step.appended;
            EXPECT_EQ(log->Count(), static_cast<std::int64_t>(lines.size())) << c.name;
        }
    }
}

// Many lines, past several index entries, appended a few bytes at a time:
// the index is the one an import of the whole would make.
TEST_F(LogFollow, ExtendsTheIndexAsAnImportWould)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\r");
    const auto log = Import(text.substr(0, 1000));
    for (std::size_t at = 1000; at < text.size(); at += 37) {
        Append(text.substr(at, 37));
        log->Follow();
    }
    EXPECT_EQ(reference::AllLines(*log), reference::LinesOf(text));
    EXPECT_EQ(log->Size(), text.size());
    // Index entries stand at every 64th line: 64 lies within the import, 128 was added by a
    // follow.
    for (const std::int64_t line : {0, 63, 64, 65, 128, 299})
        EXPECT_EQ((*log)[line], "line " + std::to_string(line)) << line;
    EXPECT_NO_THROW(log->CheckUnchanged());
}

TEST_F(LogFollow, TellsAShrunkOrReplacedLogFromAGrownOne)
{
    const std::string lines = "a\r\nb\r\n";
    {
        const auto log = Import(lines);
        WriteBytes(path_, "a\r\n");
        EXPECT_EQ(log->Follow().Change, LogGrowth::Replaced) << "shrunk";
    }
    {
        const auto log = Import(lines);
        Append("c");
        EXPECT_EQ(log->Follow().Change, LogGrowth::Unchanged);
        // Shrinks the file from 7 bytes to the 6 it had at import, so comparing with the import's
        // size alone would miss it.
        WriteBytes(path_, lines);
        EXPECT_EQ(log->Follow().Change, LogGrowth::Replaced) << "an unfinished line cut off";
    }
    {
        const auto log = Import(lines);
        const std::string other = path_ + ".new";
        WriteBytes(other, lines + "c\r\n");
        // The new file starts with the imported lines and is longer, so by size and content it
        // would pass for growth.
        ASSERT_EQ(std::rename(other.c_str(), path_.c_str()), 0);
        EXPECT_EQ(log->Follow().Change, LogGrowth::Replaced) << "replaced";
    }
    {
        const auto log = Import(lines);
        std::remove(path_.c_str());
        EXPECT_EQ(log->Follow().Change, LogGrowth::Replaced) << "removed";
    }
}

TEST(LogFollowText, TextInMemoryNeverGrows)
{
    const auto log = LogLines::FromText("a\r\nb");
    EXPECT_EQ(log->Follow().Change, LogGrowth::Unchanged);
    EXPECT_EQ(log->Count(), 2);
}

} // namespace
