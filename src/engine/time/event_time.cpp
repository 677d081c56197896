/*
 * Converts between written dates or clocks and milliseconds since the start of 1970. A cursor
 * moves over the text while the date and the clock are read in turn, and the two are then added up
 * as days and milliseconds. Reading an event's time allows other text after it; the readers of a
 * date with optional clock and of a time of day alone want the whole text used up. The reader
 * object keeps the last time up to its whole seconds, so that following events in the same second
 * need only their fraction read.
 */
#include "time/event_time.h"

#include <chrono>
#include <cstdio>

namespace {

// A cursor over the text with the few reads a date needs.
class Cursor {
public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool AtEnd() const { return at_ == text_.size(); }
    // The '\0' at the end is no digit, blank or separator, so the reading loops stop there without
    // a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : text_[at_]; }
    std::size_t Offset() const { return at_; }

    // Must not be asked for '\0': Peek gives that at the end, and the cursor would step past the
    // text.
    bool Take(char c)
    {
        if (Peek() != c)
            return false;
        ++at_;
        return true;
    }

    // Digits, at least `least` and at most `most`; their count in `digits`.
    std::optional<int> Number(int least, int most, int *digits = nullptr)
    {
        int value = 0, count = 0;
        // Digits beyond `most` stay unread for the caller to trip over: with at most 2, "123/"
        // gives 12 and the "3" then fails as a separator. Callers ask for at most 4 digits, so the
        // value can't overflow.
        while (count < most && IsDigit(Peek())) {
            value = value * 10 + (text_[at_++] - '0');
            ++count;
        }
        if (digits)
            *digits = count;
        if (count < least)
            return std::nullopt;
        return value;
    }

    // Milliseconds of a fraction after the decimal point: any number of
    // digits, the fourth and after cut off.
    std::int64_t Fraction()
    {
        std::int64_t ms = 0;
        int scale = 100;
        while (IsDigit(Peek())) {
            // The scale runs 100, 10, 1 and then 0, so ".5" gives 500 and ".1239" gives 123. The
            // later digits add nothing but are still stepped over.
            ms += (text_[at_++] - '0') * scale;
            scale /= 10;
        }
        return ms;
    }

    int SkipBlanks()
    {
        int count = 0;
        while (Peek() == ' ' || Peek() == '\t') {
            ++at_;
            ++count;
        }
        return count;
    }

    // "AM" or "PM" in either case; 0 without one, else 1 or 2.
    int Meridiem()
    {
        const std::size_t start = at_;
        SkipBlanks();
        const char c = static_cast<char>(Peek() | 0x20);
        if ((c == 'a' || c == 'p') && at_ + 1 < text_.size() && (text_[at_ + 1] | 0x20) == 'm') {
            at_ += 2;
            return c == 'a' ? 1 : 2;
        }
        // The blanks are given back. Otherwise ReadClock would see the "5" in "10:22:33 5 rows" as
        // a digit running on from the time and refuse it.
        at_ = start;
        return 0;
    }

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
};

struct Date {
    int Year = 0, Month = 0, Day = 0;
};

std::optional<Date> ReadDate(Cursor &in, DateOrder order)
{
    int digits = 0;
    const auto first = in.Number(1, 4, &digits);
    if (!first)
        return std::nullopt;
    const char sep = in.Peek();
    if (sep != '/' && sep != '.' && sep != '-')
        return std::nullopt;
    in.Take(sep);
    const auto second = in.Number(1, 2);
    // Both separators must be the same: "03/15-99" is no date.
    if (!second || !in.Take(sep))
        return std::nullopt;
    // Four digits at the front are a year, followed by month and day whatever `order` says.
    if (digits == 4) {
        const auto day = in.Number(1, 2);
        if (!day)
            return std::nullopt;
        return Date{*first, *second, *day};
    }
    if (digits > 2)
        return std::nullopt;
    int yearDigits = 0;
    const auto year = in.Number(2, 4, &yearDigits);
    if (!year || yearDigits == 3)
        return std::nullopt;
    Date date;
    // Two-digit years from 50 on belong to the 1900s: 50 is 1950, 49 is 2049.
    date.Year = yearDigits == 4 ? *year : (*year >= 50 ? 1900 : 2000) + *year;
    date.Month = order == DateOrder::MonthFirst ? *first : *second;
    date.Day = order == DateOrder::MonthFirst ? *second : *first;
    return date;
}

// Where a clock's whole seconds end, and whether it has a fraction or AM/PM:
// what may be read again from there on (EventTimeReader).
struct ClockShape {
    // Counted from the start of the text, before any fraction.
    std::size_t SecondsEnd = 0;
    std::int64_t FractionMs = 0;
    bool Meridiem = false;
};

// The fraction after whole seconds, in milliseconds, when nothing else
// follows that would change the time or run on it.
std::optional<std::int64_t> ReadPlainFraction(Cursor &in)
{
    std::int64_t ms = 0;
    if (in.Take('.') || in.Take(','))
        ms = in.Fraction();
    // The remembered part may lack seconds: after "10:22", a following ":33" changes the time, so
    // it has to be read in full. AM or PM would change the hour in the same way.
    if (in.Meridiem() || in.Peek() == ':' || Cursor::IsDigit(in.Peek()))
        return std::nullopt;
    return ms;
}

// Milliseconds after midnight of "H:MM[:SS[.fff]][ AM|PM]".
std::optional<std::int64_t> ReadClock(Cursor &in, ClockShape &shape)
{
    const auto hour = in.Number(1, 2);
    if (!hour || !in.Take(':'))
        return std::nullopt;
    const auto minute = in.Number(2, 2);
    if (!minute || *minute > 59)
        return std::nullopt;
    int second = 0;
    if (in.Take(':')) {
        const auto s = in.Number(2, 2);
        if (!s || *s > 59)
            return std::nullopt;
        second = *s;
    }
    shape.SecondsEnd = in.Offset();
    if (in.Take('.') || in.Take(','))
        shape.FractionMs = in.Fraction();
    int h = *hour;
    if (const int meridiem = in.Meridiem()) {
        if (h < 1 || h > 12)
            return std::nullopt;
        // 12 AM becomes 0, 12 PM stays 12 and 3 PM becomes 15.
        h = h % 12 + (meridiem == 2 ? 12 : 0);
        shape.Meridiem = true;
    } else if (h > 23) {
        return std::nullopt;
    }
    // Refuses "10:22:333" and "10:22:33:44"; other text may follow.
    if (in.Peek() == ':' || Cursor::IsDigit(in.Peek()))
        return std::nullopt;
    // 10:22:33.5 is 37,353 seconds, hence 37,353,500 ms.
    return ((h * 60 + *minute) * 60 + second) * kMsPerSecond + shape.FractionMs;
}

std::optional<std::int64_t> DaysSinceEpoch(const Date &date)
{
    using namespace std::chrono;
    const year_month_day ymd{year(date.Year), month(static_cast<unsigned>(date.Month)),
                             day(static_cast<unsigned>(date.Day))};
    // ReadDate checks only the number of digits, so a month of 13 or a 30 February gets this far.
    // Without the check, sys_days would turn the latter into a day in March.
    if (date.Month < 1 || date.Month > 12 || date.Day < 1 || !ymd.ok())
        return std::nullopt;
    return sys_days(ymd).time_since_epoch().count();
}

std::optional<EventTime> ReadShapedTime(std::string_view text, DateOrder order,
                                        ClockShape &shape)
{
    Cursor in(text);
    const auto date = ReadDate(in, order);
    if (!date)
        return std::nullopt;
    // ISO dates may join the time with a "T".
    if (in.SkipBlanks() == 0 && !in.Take('T'))
        return std::nullopt;
    const auto clock = ReadClock(in, shape);
    const auto days = DaysSinceEpoch(*date);
    if (!clock || !days)
        return std::nullopt;
    return EventTime{*days * kMsPerDay + *clock};
}

} // namespace

std::optional<EventTime> ReadEventTime(std::string_view text, DateOrder order)
{
    ClockShape shape;
    return ReadShapedTime(text, order, shape);
}

std::optional<EventTime> EventTimeReader::Read(std::string_view text)
{
    // Every text starts with an empty head, so without the first test a cleared head would match
    // and lend its old milliseconds.
    if (!head_.empty() && text.starts_with(head_)) {
        Cursor rest(text.substr(head_.size()));
        if (const auto ms = ReadPlainFraction(rest))
            return EventTime{headMs_ + *ms};
    }
    ClockShape shape;
    const auto time = ReadShapedTime(text, order_, shape);
    head_.clear();
    // With AM or PM the hour depends on what comes after the seconds, so such a time is not
    // remembered.
    if (time && !shape.Meridiem) {
        head_.assign(text.substr(0, shape.SecondsEnd));
        // Taking the fraction off leaves the whole second: after "10:22:33.100", a text ending in
        // "10:22:33.250" adds its own 250 to it.
        headMs_ = time->Ms - shape.FractionMs;
    }
    return time;
}

std::optional<EventTime> ReadDateAndTime(std::string_view text, DateOrder order)
{
    Cursor in(text);
    in.SkipBlanks();
    const auto date = ReadDate(in, order);
    if (!date)
        return std::nullopt;
    const auto days = DaysSinceEpoch(*date);
    // A date alone means midnight. An empty value is left for a clock that is there but can't be
    // read.
    std::optional<std::int64_t> clock = 0;
    ClockShape shape;
    // Blanks or a "T" with nothing after them still count as a date alone.
    if (in.SkipBlanks() > 0 || in.Take('T'))
        clock = in.AtEnd() ? 0 : ReadClock(in, shape);
    in.SkipBlanks();
    if (!days || !clock || !in.AtEnd())
        return std::nullopt;
    return EventTime{*days * kMsPerDay + *clock};
}

std::optional<int> FirstDateField(std::string_view text)
{
    Cursor in(text);
    int digits = 0;
    const auto first = in.Number(1, 4, &digits);
    const char sep = in.Peek();
    // A year in front tells nothing about the order of day and month, so it gives no field.
    if (!first || digits > 2 || (sep != '/' && sep != '.' && sep != '-'))
        return std::nullopt;
    return first;
}

std::optional<std::int64_t> ReadTimeOfDay(std::string_view text)
{
    Cursor in(text);
    in.SkipBlanks();
    ClockShape shape;
    const auto clock = ReadClock(in, shape);
    in.SkipBlanks();
    if (!clock || !in.AtEnd())
        return std::nullopt;
    return clock;
}

std::string FormatEventTime(EventTime time)
{
    using namespace std::chrono;
    const sys_time<milliseconds> at{milliseconds(time.Ms)};
    // Rounds down rather than towards zero, for times before 1970: -1 ms belongs to 1969-12-31 and
    // leaves a clock of 23:59:59.999 instead of a negative one.
    const sys_days day = floor<days>(at);
    const year_month_day date(day);
    const hh_mm_ss clock(at - day);
    char text[40];
    const int length =
        std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", int(date.year()),
                      unsigned(date.month()), unsigned(date.day()), int(clock.hours().count()),
                      int(clock.minutes().count()), int(clock.seconds().count()));
    std::string out(text, static_cast<std::size_t>(length));
    // Whole seconds get no fraction. The zeros in front are kept, since 5 ms must be ".005" to be
    // read back as 5.
    if (const auto ms = clock.subseconds().count()) {
        std::snprintf(text, sizeof text, ".%03d", int(ms));
        out += text;
    }
    return out;
}
