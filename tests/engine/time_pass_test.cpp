// The pass's times checked against a count made here, on logs whose events'
// times the test chose: across midnight, out of order, and some unreadable.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "pass_harness.h"
#include "time/event_time.h"
#include "time/time_range.h"

namespace {

struct Event {
    EventTime Time;
    bool Select = false;
    bool Readable = true;
};

// 1999-03-15 23:50:00 plus `seconds`.
EventTime At(std::int64_t seconds)
{
    return {ReadEventTime("1999-03-15 23:50:00", DateOrder::MonthFirst)->Ms +
            seconds * kMsPerSecond};
}

// Events 7 seconds apart over 40 minutes, so the log crosses midnight; every
// fifth is written among events two minutes earlier than itself, and every
// 37th has a time no reader can read.
std::vector<Event> Events()
{
    std::vector<Event> events;
    for (std::int64_t i = 0; i < 340; ++i) {
        const std::int64_t late = i % 5 == 4 ? 120 : 0;
        events.push_back({At(i * 7 + late), i % 3 == 0, i % 37 != 36});
    }
    return events;
}

// "MM/DD/YY HH:MM:SS.mmm" of the trace tools.
std::string Written(const Event &e)
{
    if (!e.Readable)
        return "99/99/99 99:99:99.999";
    const std::string iso = FormatEventTime(e.Time); // 1999-03-15 23:50:00[.mmm]
    return iso.substr(5, 2) + "/" + iso.substr(8, 2) + "/" + iso.substr(2, 2) + " " +
           iso.substr(11, 8) + ".000";
}

std::vector<std::string> LogLinesOf(const std::vector<Event> &events, bool grid)
{
    // A line before any event has no time.
    std::vector<std::string> lines = {grid ? "SELECT 0" : "select 0"};
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event &e = events[i];
        const std::string statement = e.Select ? "select " + std::to_string(i) : "update t set a=1";
        if (grid) {
            lines.push_back("SQL\tsa\t\t12\t" + Written(e) + "\t" + Written(e) + "\tapp\t" +
                            statement);
        } else {
            lines.push_back("-- " + Written(e) + " SQL (ID=1, SPID=12, USER=sa(dom/sa))");
            lines.push_back(statement);
            lines.push_back("go");
        }
    }
    return lines;
}

struct Expected {
    std::int64_t Found = 0;
    std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> PerMinute; // events, selected
    std::int64_t Unreadable = 0;
};

Expected CountHere(const std::vector<Event> &events, const TimeRange &range, bool grid)
{
    Expected out;
    // The text form's first line, a SELECT before any event, passes no bound.
    out.Found = !grid && !range.Bounded();
    for (const Event &e : events) {
        if (!e.Readable) {
            ++out.Unreadable;
            // With no bound every line may pass; a bound needs a time.
            out.Found += e.Select && !range.Bounded();
            continue;
        }
        const bool selected = e.Select && range.Contains(e.Time);
        auto &minute = out.PerMinute[e.Time.Ms / 60000 * 60000];
        ++minute.first;
        minute.second += selected;
        out.Found += selected;
    }
    return out;
}

struct Setting {
    const char *name;
    bool grid;
    bool whole;
    std::int64_t capacity; // the box fills up after so many lines
    std::size_t readSize;  // small: many blocks
    const char *from;
    const char *to;
};

const Setting kSettings[] = {
    {"text, no bound", false, false, 1 << 30, BlockReader::kReadSize, "", ""},
    {"text, across midnight", false, false, 1 << 30, BlockReader::kReadSize, "23:55",
     "1999-03-16 00:20"},
    {"text, times of day", false, false, 1 << 30, 4096, "23:58", "00:05:30.5"},
    {"text, box full", false, false, 10, 4096, "23:55", ""},
    {"text, whole statements", false, true, 1 << 30, 4096, "", "03/16/99 00:10"},
    {"text, whole statements, box full", false, true, 5, BlockReader::kReadSize, "23:51", ""},
    {"tab, no bound", true, false, 1 << 30, BlockReader::kReadSize, "", ""},
    {"tab, across midnight", true, false, 1 << 30, 4096, "1999-03-15 23:59:59", "1999-03-16 00:01"},
    {"tab, whole statements", true, true, 1 << 30, 4096, "00:00", "00:30"},
};

TEST(TimePass, CountsAndRangeAgreeWithAnIndependentCount)
{
    const std::vector<Event> events = Events();
    for (const Setting &s : kSettings) {
        SCOPED_TRACE(s.name);
        const Expected expected =
            CountHere(events, TimeRange(s.from, s.to, DateOrder::MonthFirst), s.grid);
        LogTimes times;
        times.CountTimeline = true;
        PassSetup setup;
        setup.Lines = LogLinesOf(events, s.grid);
        setup.Grid = s.grid;
        setup.Options.SelectChk = true;
        setup.Options.WholeChk = s.whole;
        setup.Options.ScreenStopChk = s.capacity < (1 << 30);
        setup.Options.FromText = s.from;
        setup.Options.ToText = s.to;
        setup.Capacity = s.capacity;
        setup.ReadSize = s.readSize;
        setup.Times = &times;
        const PassResult result = RunPass(setup);

        if (!setup.Options.ScreenStopChk) {
            EXPECT_EQ(result.Found, expected.Found);
        }
        const TimelineCounts &counts = times.Counts;
        ASSERT_TRUE(counts.First());
        EXPECT_EQ(counts.Unreadable(), expected.Unreadable);
        std::map<std::int64_t, std::pair<std::int64_t, std::int64_t>> perMinute;
        for (const TimelineBar &bar : counts.Bars(*counts.First(), *counts.Last(), 60000))
            if (bar.Events)
                perMinute[bar.Start.Ms] = {bar.Events, bar.Selected};
        EXPECT_EQ(perMinute, expected.PerMinute);
        ASSERT_TRUE(times.Order);
        EXPECT_TRUE(times.Order->Guessed);
    }
}

// The box that filled up ends the output, not the count: and a range is
// exact although a late event stands before earlier ones.
TEST(TimePass, ALateEventWrittenEarlyIsFound)
{
    LogTimes times;
    PassSetup setup;
    setup.Lines = {"-- 03/15/99 08:20:00.000 SQL", "select late",
                   "-- 03/15/99 08:01:00.000 SQL", "select early",
                   "-- 03/15/99 08:30:00.000 SQL", "select after",
                   "-- 03/15/99 08:02:00.000 SQL", "select early too"};
    setup.Options.SelectChk = true;
    setup.Options.FromText = "08:00";
    setup.Options.ToText = "08:15";
    setup.Times = &times;
    EXPECT_EQ(RunPass(setup).Text, (std::vector<std::string>{"select early", "select early too"}));
}

TEST(TimePass, DayFirstLogsAreReadDayFirst)
{
    LogTimes times;
    PassSetup setup;
    setup.Lines = {"-- 01.02.99 08:00:00 SQL", "select february", "-- 13.01.99 08:00:00 SQL",
                   "select january"};
    setup.Options.SelectChk = true;
    setup.Options.ToText = "1999-01-31";
    setup.Times = &times;
    EXPECT_EQ(RunPass(setup).Text, std::vector<std::string>{"select january"});
    ASSERT_TRUE(times.Order);
    EXPECT_EQ(times.Order->Order, DateOrder::DayFirst);
    EXPECT_FALSE(times.Order->Guessed);
}

// The range is read before the log's order is known, and again once it is.
TEST(TimePass, ABoundInTheLogsOwnDayFirstSpellingIsTaken)
{
    LogTimes times;
    PassSetup setup;
    setup.Lines = {"-- 14.03.99 08:00:00 SQL", "select before", "-- 15.03.99 08:00:00 SQL",
                   "select on the day"};
    setup.Options.SelectChk = true;
    setup.Options.FromText = "15.03.99";
    setup.Times = &times;
    EXPECT_EQ(RunPass(setup).Text, std::vector<std::string>{"select on the day"});
}

TEST(TimePass, ABadBoundIsToldBeforeAnythingIsRead)
{
    LogTimes times;
    PassSetup setup;
    setup.Lines = {"-- 03/15/99 08:00:00 SQL", "select 1"};
    setup.Options.SelectChk = true;
    setup.Options.FromText = "soon";
    setup.Times = &times;
    EXPECT_THROW(RunPass(setup), BadTimeText);
}

} // namespace
