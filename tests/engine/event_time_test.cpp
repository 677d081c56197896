/*
 * Checks how event times are read from log text and what is then built on them: time ranges, the
 * choice between month-first and day-first dates, and timeline bars. Most tests turn text into a
 * time with ReadEventTime under a given date order, then compare its ISO form or hand it to a
 * TimeRange or TimelineCounts. The table of spellings serves twice, once against literal results
 * and once to hold EventTimeReader to the plain reader. Order of calls matters for that reader,
 * which is reused from text to text, and for the timeline, where selecting applies to the event
 * just added.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pass_harness.h"
#include "time/date_order.h"
#include "time/event_time.h"
#include "time/time_range.h"
#include "time/timeline_counts.h"

namespace {

// Gives failures a text of their own, so one table can hold good and bad spellings and a mismatch
// prints readably.
std::string Read(std::string_view text, DateOrder order)
{
    const auto time = ReadEventTime(text, order);
    return time ? FormatEventTime(*time) : "none";
}

struct SpellingCase {
    const char *text;
    DateOrder order;
    const char *expected; // ISO, or "none"
};

constexpr auto M = DateOrder::MonthFirst;
constexpr auto D = DateOrder::DayFirst;

// The separator does not decide the order: 05.03.99 is March 5th day first and May 3rd month
// first. Missing seconds read as zero, a fraction of .5 is 500 milliseconds, and the formatted
// time leaves out milliseconds that are zero.
const SpellingCase kSpellings[] = {
    // The trace tools' own header and "Date/Time" column.
    {"03/15/99 08:04:11.989", M, "1999-03-15 08:04:11.989"},
    {"03/15/99 08:04:11.989 SQL (ID=1, SPID=12, USER=sa(dom/sa))", M, "1999-03-15 08:04:11.989"},
    {"03/15/1999 08:04:11", M, "1999-03-15 08:04:11"},
    {"3/5/99 8:04:11", M, "1999-03-05 08:04:11"},
    {"03/15/01 08:04", M, "2001-03-15 08:04:00"},
    // Day first, dotted and slashed.
    {"15.03.99 08:04:11.989", D, "1999-03-15 08:04:11.989"},
    {"15/03/1999 23:59:59", D, "1999-03-15 23:59:59"},
    {"05.03.99 08:04:11", D, "1999-03-05 08:04:11"},
    {"05.03.99 08:04:11", M, "1999-05-03 08:04:11"},
    // ISO: the year first, whatever the log's order.
    {"1999-03-15 08:04:11", D, "1999-03-15 08:04:11"},
    {"1999-03-15T08:04:11.5", M, "1999-03-15 08:04:11.500"},
    {"2024-02-29 00:00:00", M, "2024-02-29 00:00:00"},
    // Twelve-hour clock.
    {"03/15/99 8:04:11 PM", M, "1999-03-15 20:04:11"},
    {"03/15/99 12:00:00 AM", M, "1999-03-15 00:00:00"},
    {"03/15/99 12:30:00 pm", M, "1999-03-15 12:30:00"},
    {"03/15/99 08:04:11.250AM", M, "1999-03-15 08:04:11.250"},
    // Fractions of any length: milliseconds kept, the rest cut off.
    {"03/15/99 08:04:11.9", M, "1999-03-15 08:04:11.900"},
    {"03/15/99 08:04:11.123456", M, "1999-03-15 08:04:11.123"},
    // Not times.
    {"", M, "none"},
    {"Filter started", M, "none"},
    {"15/03/99 08:04:11", M, "none"},   // no 15th month
    {"02/30/99 08:04:11", M, "none"},   // no 30th of February
    {"2023-02-29 08:00:00", M, "none"}, // no leap year
    {"03/15/99", M, "none"},            // a header needs its time
    {"03/15/99 24:00:00", M, "none"},
    {"03/15/99 08:60:00", M, "none"},
    {"03/15/99 13:00:00 PM", M, "none"},
    {"03/15/99 08:04:111", M, "none"}, // runs on
    {"03/15/99 08:04:11:5", M, "none"},
    {"03/15/999 08:04:11", M, "none"},
    {"03-15/99 08:04:11", M, "none"}, // separators differ
    {"03/15/9908:04:11", M, "none"},
};

TEST(EventTime, ReadsTheSpellingsLogsUse)
{
    for (const SpellingCase &c : kSpellings)
        EXPECT_EQ(Read(c.text, c.order), c.expected) << "'" << c.text << "'";
}

// The reader that reads a shared date and second once reads as the plain one
// does, also where what follows the seconds changes the time or spoils it.
TEST(EventTime, AReaderOfRunsReadsAsThePlainReader)
{
    // Neighbours share their date and mostly their second but differ in what follows, so a result
    // carried over from the text before would show up as a wrong time. For example, 08:04:11 PM
    // must become 20:04:11 right after a plain 08:04:11.5, and 08:04:119 must fail.
    const char *const run[] = {"03/15/99 08:04:11.989 SQL", "03/15/99 08:04:11.5 x",
                               "03/15/99 08:04:11 PM",      "03/15/99 08:04:11 AM",
                               "03/15/99 08:04:11:5",       "03/15/99 08:04:119",
                               "03/15/99 08:04:11,25",      "03/15/99 08:04",
                               "03/15/99 08:04:30",         "03/15/99 08:04 pm",
                               "03/15/99 08:04:11"};
    for (const DateOrder order : {M, D}) {
        // One reader lasts through both rounds on purpose. In the second round the run follows the
        // last spelling of the table, so its first text is read after a different one than before.
        EventTimeReader reader(order);
        for (int round = 0; round < 2; ++round) {
            for (const char *text : run)
                EXPECT_EQ(reader.Read(text), ReadEventTime(text, order)) << text;
            for (const SpellingCase &c : kSpellings)
                EXPECT_EQ(reader.Read(c.text), ReadEventTime(c.text, order)) << c.text;
        }
    }
}

TEST(EventTime, TimesOfDay)
{
    // Times of day are milliseconds since midnight: 08:00:30.5 is 28,800,000 + 30,500 =
    // 28,830,500. Blanks around the text are allowed, but other text, a lone hour or a date gives
    // no value.
    EXPECT_EQ(ReadTimeOfDay("08:00"), 8 * 3600000);
    EXPECT_EQ(ReadTimeOfDay(" 08:00:30.5 "), 8 * 3600000 + 30500);
    EXPECT_EQ(ReadTimeOfDay("8:00 PM"), 20 * 3600000);
    EXPECT_EQ(ReadTimeOfDay("08:00 x"), std::nullopt);
    EXPECT_EQ(ReadTimeOfDay("8"), std::nullopt);
    EXPECT_EQ(ReadTimeOfDay("1999-03-15 08:00"), std::nullopt);
}

TEST(EventTime, FirstDateFieldOnlyWhereTheYearIsNotFirst)
{
    // The field comes back as written, with no order assumed, so 15 is returned although it can be
    // no month. A date with its year first says nothing about the order and gives no value.
    EXPECT_EQ(FirstDateField("15.03.99 08:00"), 15);
    EXPECT_EQ(FirstDateField("03/15/99 08:00"), 3);
    EXPECT_EQ(FirstDateField("1999-03-15 08:00"), std::nullopt);
    EXPECT_EQ(FirstDateField("SQL"), std::nullopt);
}

struct RangeCase {
    const char *from;
    const char *to;
    const char *time; // month first
    bool inside;
};

// When both bounds are times of day and From is the later one, the range wraps: 23:00 to 01:00
// holds 23:30 and 00:30 but not 12:00. With a dated From and a daily To, the daily bound applies
// again on each day, so on 03/16 08:00 is inside and 10:00 is not.
const RangeCase kRanges[] = {
    // From inclusive, To exclusive.
    {"08:00", "08:15", "03/15/99 08:00:00.000", true},
    {"08:00", "08:15", "03/15/99 08:14:59.999", true},
    {"08:00", "08:15", "03/15/99 08:15:00.000", false},
    {"08:00", "08:15", "03/15/99 07:59:59.999", false},
    // A time of day holds on every day.
    {"08:00", "08:15", "03/16/99 08:10:00", true},
    {"08:00:30.5", "", "03/15/99 08:00:30.499", false},
    {"08:00:30.5", "", "03/15/99 08:00:30.500", true},
    // Across midnight.
    {"23:00", "01:00", "03/15/99 23:30:00", true},
    {"23:00", "01:00", "03/16/99 00:30:00", true},
    {"23:00", "01:00", "03/16/99 01:00:00", false},
    {"23:00", "01:00", "03/16/99 12:00:00", false},
    // Dates and times, in ISO or in the log's order; a date alone is its midnight.
    {"1999-03-15 08:00", "1999-03-16", "03/15/99 23:59:59", true},
    {"1999-03-15 08:00", "1999-03-16", "03/16/99 00:00:00", false},
    {"03/15/99 08:00", "", "03/14/99 09:00:00", false},
    {"", "03/15/99", "03/14/99 09:00:00", true},
    // No bounds: everything.
    {"", "", "03/14/99 09:00:00", true},
    {"  ", "", "03/14/99 09:00:00", true},
    // One absolute and one daily bound.
    {"1999-03-15", "09:00", "03/16/99 08:00:00", true},
    {"1999-03-15", "09:00", "03/16/99 10:00:00", false},
};

TEST(TimeRange, FromInclusiveToExclusive)
{
    for (const RangeCase &c : kRanges) {
        const TimeRange range(c.from, c.to, M);
        // The time is dereferenced unchecked, so every time in the table must be readable month
        // first.
        EXPECT_EQ(range.Contains(*ReadEventTime(c.time, M)), c.inside)
            << c.from << " to " << c.to << " at " << c.time;
    }
}

TEST(TimeRange, ABadBoundNamesItsBox)
{
    EXPECT_THROW(TimeRange("8 o'clock", "", M), BadTimeText);
    try {
        // Month first, 15 cannot be a month, so the constructor must throw before FAIL is reached.
        // The same text is accepted day first below.
        TimeRange("", "15/03/99 08:00", M);
        FAIL();
    } catch (const BadTimeText &e) {
        EXPECT_EQ(std::string(e.what()),
                  "To: '15/03/99 08:00' is neither a date and time nor a time of day");
    }
    EXPECT_NO_THROW(TimeRange("", "15/03/99 08:00", D));
}

TEST(TimeRange, BeforeTheLogsOrderIsKnownEitherOrderReads)
{
    // Midnight exactly, so the bound 15.03.99 equals it and the inclusive From lets it in. The
    // bound 04.03.99 fits both orders and is taken as April 3rd, which shuts it out; as March 4th
    // it would have let it in.
    const EventTime march15 = *ReadEventTime("1999-03-15 00:00", M);
    EXPECT_TRUE(ReadTimeRange("15.03.99", "", std::nullopt).Contains(march15));
    // Read either way: month first, April 3rd.
    EXPECT_FALSE(ReadTimeRange("04.03.99", "", std::nullopt).Contains(march15));
    // Once the order is known there is no falling back to the other one. Without a known order,
    // 15.15.99 still fails because neither reading has a 15th month.
    EXPECT_THROW(ReadTimeRange("15.03.99", "", M), BadTimeText);
    EXPECT_THROW(ReadTimeRange("15.15.99", "", std::nullopt), BadTimeText);
}

TEST(DateOrder, OnlyCommentLinesThatBeginWithADateAreEvents)
{
    // Only the beginning is judged, not whether it is a real time: 99.99 passes here. The blank
    // after the dashes is required.
    EXPECT_EQ(CommentEventTime("-- 03/15/99 08:00 SQL"), "03/15/99 08:00 SQL");
    EXPECT_EQ(CommentEventTime("-- 99.99 garbled"), "99.99 garbled");
    EXPECT_EQ(CommentEventTime("-- 1999-03-15 08:00"), "1999-03-15 08:00");
    for (const char *line : {"-- 1 row affected", "-- note", "-- 12345-1", "select 03/15/99",
                             "-- 12", "--03/15/99 08:00"})
        EXPECT_EQ(CommentEventTime(line), "") << line;
}

TEST(Timeline, BucketsFromASecondToADay)
{
    constexpr std::int64_t s = 1000, m = 60 * s, h = 60 * m;
    // Up to 300 bars are allowed before the bucket grows: 299 seconds make 300 bars of one second,
    // while 300 seconds would make 301 and so get two-second buckets, 151 bars. A day is the
    // largest bucket, so 1000 days give 1001 bars.
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, s},          {299 * s, s},    {300 * s, 2 * s},     {15 * m, 5 * s},
        {2 * h, 30 * s}, {24 * h, 5 * m}, {30 * 24 * h, 3 * h}, {1000 * 24 * h, 24 * h},
    };
    for (const auto &[span, bucket] : cases) {
        EXPECT_EQ(ChooseBucket(span), bucket) << span;
        // Outside these spans the smallest or largest bucket applies whatever the number of bars,
        // so the lower limit of 100 is checked only between them.
        if (span > 300 * s && span < 300 * 24 * h) {
            EXPECT_GE(span / bucket + 1, 100) << span;
        }
    }
    EXPECT_EQ(ReadBucket("1m"), m);
    EXPECT_EQ(ReadBucket("30s"), 30 * s);
    EXPECT_EQ(ReadBucket("2h"), 2 * h);
    EXPECT_EQ(ReadBucket("1d"), 24 * h);
    // A bucket needs a number and one unit letter. 0m and 400d have that form but are refused for
    // their size.
    for (const char *bad : {"", "m", "0m", "1", "1x", "1mm", "-1m", "400d"})
        EXPECT_EQ(ReadBucket(bad), std::nullopt) << bad;
}

TEST(Timeline, BarsCoverTheSpanEmptyOnesIncluded)
{
    TimelineCounts counts;
    const auto at = [](const char *text) { return *ReadEventTime(text, M); };
    counts.AddEvent(at("03/15/99 08:00:59.900"));
    // Marks the event added last, so it has to come before the next AddEvent.
    counts.SelectCurrent();
    counts.AddEvent(at("03/15/99 08:02:00"));
    counts.AddEvent(at("03/15/99 08:00:01")); // out of order
    counts.AddUnreadable();
    // The span runs from 08:00:01 to 08:02:00, whichever event was added first. Bars start on
    // whole minutes, so the first begins at 08:00:00 and holds two events, 08:01 is empty and
    // 08:02 holds one. The unreadable event is counted apart and falls in no bar.
    const auto bars = counts.Bars(*counts.First(), *counts.Last(), 60000);
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(FormatEventTime(bars[0].Start), "1999-03-15 08:00:00");
    EXPECT_EQ(bars[0].Events, 2);
    EXPECT_EQ(bars[0].Selected, 1);
    EXPECT_EQ(bars[1].Events, 0);
    EXPECT_EQ(bars[2].Events, 1);
    EXPECT_EQ(counts.Events(), 3);
    EXPECT_EQ(counts.Unreadable(), 1);
}

TEST(DateOrder, AFirstFieldAbove12SettlesItElseMonthFirstIsAGuess)
{
    struct Case {
        std::vector<std::string> lines;
        bool grid;
        DateOrder order;
        bool guessed;
    };
    // The fields before the date of a tab-delimited line, which puts the date in the fifth column.
    const std::string tab = "SQL\tsa\t\t12\t";
    // A later 13 or 25 in first place settles day first, even after a date that fits both orders.
    // A second field above 12, as in 03/15/99, still leaves month first a guess. Logs with only
    // ISO dates or no dates get month first without it being called a guess.
    const Case cases[] = {
        {{"-- 03/12/99 08:00:00 SQL", "select 1", "-- 13.03.99 08:00:01 SQL"}, false, D, false},
        {{"-- 03/12/99 08:00:00 SQL", "select 1"}, false, M, true},
        {{"-- 1999-03-15 08:00:00 SQL", "-- note 13/12"}, false, M, false},
        {{"select 1"}, false, M, false},
        // A time no reader can read settles nothing.
        {{"-- 99/99/99 99:99:99 SQL", "-- 03/15/99 08:00:00 SQL"}, false, M, true},
        {{tab + "03/15/99 08:00:00\tx"}, true, M, true},
        {{tab + "03/11/99 08:00:00\tx", tab + "25/11/99 08:00:00\tx"}, true, D, false},
    };
    for (const Case &c : cases) {
        const auto log = LogOf(c.lines);
        const auto source = log->ReadFrom(0);
        // Only this one block is judged, so the line that settles a case has to lie within it.
        const DateOrderVerdict verdict = JudgeDateOrder(*source->NextBlock(), c.grid);
        EXPECT_EQ(verdict.Order, c.order) << c.lines[0];
        EXPECT_EQ(verdict.Guessed, c.guessed) << c.lines[0];
    }
}

} // namespace
