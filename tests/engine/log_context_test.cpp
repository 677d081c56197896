#include "store/io_error.h"
#include "store/log_context.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// "line N" for N from 0, each ended by CR LF.
std::string NumberedLog(int count)
{
    std::string log;
    for (int i = 0; i < count; ++i)
        log += "line " + std::to_string(i) + "\r\n";
    return log;
}

struct Held {
    std::vector<std::int64_t> Lines;
    std::vector<std::string> Texts;
};

Held ReadHeld(const LogContext &context, const LogLines &log, std::size_t readSize)
{
    Held held;
    context.ReadHeld(
        log,
        [&](std::int64_t line, std::string_view text) {
            held.Lines.push_back(line);
            held.Texts.emplace_back(text);
        },
        readSize);
    return held;
}

} // namespace

// The lines held and the screen's top when a hit is opened.
TEST(LogContext, HoldsTheLinesAroundTheHit)
{
    struct Case {
        const char *name;
        std::int64_t count, hit, rows;
        std::int64_t first, last, top;
    };
    const Case cases[] = {
        {"start of the log", 10000, 0, 30, 0, 200, 0},
        {"near the start", 10000, 5, 30, 0, 205, 0},
        {"middle", 10000, 5000, 30, 4800, 5200, 4985},
        {"near the end", 10000, 9990, 30, 9790, 9999, 9970},
        {"last line", 10000, 9999, 30, 9799, 9999, 9970},
        {"log shorter than the stretch", 50, 20, 30, 0, 49, 5},
        {"log shorter than the screen", 10, 7, 30, 0, 9, 0},
        {"one line", 1, 0, 30, 0, 0, 0},
        // A screen taller than the stretch is held around as a whole.
        {"tall screen", 10000, 5000, 1000, 4300, 5699, 4500},
    };
    for (const Case &c : cases) {
        const LogContext context(c.count, c.hit, c.rows);
        EXPECT_EQ(context.Hit(), c.hit) << c.name;
        EXPECT_EQ(context.First(), c.first) << c.name;
        EXPECT_EQ(context.Last(), c.last) << c.name;
        EXPECT_EQ(context.Top(), c.top) << c.name;
    }
}

// Paging moves the screen through the whole log; the held lines follow it
// once it reaches their edge.
TEST(LogContext, PagesThroughTheWholeLog)
{
    LogContext context(100000, 50000, 40);
    ASSERT_EQ(context.Top(), 49980);
    context.PageDown();
    EXPECT_EQ(context.Top(), 50020);
    EXPECT_EQ(context.First(), 49800); // still within the held lines
    for (int i = 0; i < 4; ++i)
        context.PageDown();
    // The screen's last line, 50199, would be the last held: held anew.
    EXPECT_EQ(context.Top(), 50180);
    EXPECT_EQ(context.First(), 49980);
    EXPECT_EQ(context.Last(), 50419);
    context.PageUp();
    EXPECT_EQ(context.Top(), 50140);
    EXPECT_EQ(context.Hit(), 50000);

    context.End();
    EXPECT_EQ(context.Top(), 99960);
    EXPECT_EQ(context.Last(), 99999);
    EXPECT_EQ(context.First(), 99760);
    context.PageDown(); // at the end already
    EXPECT_EQ(context.Top(), 99960);

    context.Home();
    EXPECT_EQ(context.Top(), 0);
    EXPECT_EQ(context.First(), 0);
    EXPECT_EQ(context.Last(), 239);
    context.PageUp();
    EXPECT_EQ(context.Top(), 0);
    context.PageDown();
    EXPECT_EQ(context.Top(), 40);
    EXPECT_EQ(context.First(), 0);
}

// Scrolling to an edge of the held lines holds those around the screen; the
// log's own edges hold nothing new.
TEST(LogContext, ScrollingToAnEdgeHoldsMore)
{
    LogContext context(1000, 500, 20);
    context.ScrollTo(300); // the first held line
    EXPECT_EQ(context.First(), 100);
    EXPECT_EQ(context.Last(), 519);
    context.ScrollTo(310);
    EXPECT_EQ(context.First(), 100);
    context.ScrollTo(-5);
    EXPECT_EQ(context.Top(), 0);
    EXPECT_EQ(context.First(), 0);
    // A taller screen past the end of the held lines.
    context.SetRows(300);
    EXPECT_EQ(context.Last(), 499);
}

// The held lines are read from the log, whatever the blocks its reads give.
TEST(LogContext, ReadsTheHeldLines)
{
    const auto log = LogLines::FromText(NumberedLog(1000), 64);
    const LogContext context(log->Count(), 700, 30);
    for (const std::size_t readSize :
         {std::size_t{1}, std::size_t{7}, std::size_t{64}, LogContext::kReadSize}) {
        const Held held = ReadHeld(context, *log, readSize);
        ASSERT_EQ(held.Lines.size(), 401u) << readSize;
        EXPECT_EQ(held.Lines.front(), 500);
        EXPECT_EQ(held.Lines.back(), 900);
        EXPECT_EQ(held.Texts.front(), "line 500");
        EXPECT_EQ(held.Texts[200], "line 700");
        EXPECT_EQ(held.Texts.back(), "line 900");
    }
}

// A file cut short or rewritten since the import is refused with the
// message a pass gives.
TEST(LogContext, ChangedFileRefused)
{
    TempDir dir;
    const std::string path = dir.File("t.log");
    std::ofstream(path, std::ios::binary) << NumberedLog(2000);
    const auto log = ReadLogFile(path, nullptr);
    const LogContext context(log->Count(), 1900, 30);
    EXPECT_EQ(ReadHeld(context, *log, 4096).Lines.size(), 300u);

    std::ofstream(path, std::ios::binary | std::ios::trunc) << NumberedLog(1500);
    try {
        ReadHeld(context, *log, 4096);
        FAIL() << "a shorter file was read";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), kLogFileChanged);
    }
}
