#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The time of an event as the log writes it: a civil date and time without a
// zone, in milliseconds since 1970-01-01 00:00.
struct EventTime {
    std::int64_t Ms = 0;
    auto operator<=>(const EventTime &) const = default;
};

constexpr std::int64_t kMsPerSecond = 1000;
constexpr std::int64_t kMsPerDay = 86400 * kMsPerSecond;

// Which of a date's first two fields is the month, when the year does not
// come first ("03/15/99" is month first, "15.03.99" day first).
enum class DateOrder { MonthFirst, DayFirst };

// Reads the date and time that `text` begins with: "03/15/99 08:04:11.989",
// four-digit years, "15.03.99", ISO "1999-03-15 08:04:11", without seconds or
// milliseconds, and with "AM" or "PM" after the time. Two-digit years 50 to 99
// are 19xx, the others 20xx. What follows the time must not run on it (a blank
// or the end). Nothing when the text does not begin so or names no real day.
std::optional<EventTime> ReadEventTime(std::string_view text, DateOrder order);

// Reads times as ReadEventTime does; a run of times that share their date
// and whole second, as the events of a busy log do, reads that part once.
class EventTimeReader {
public:
    explicit EventTimeReader(DateOrder order = DateOrder::MonthFirst) : order_(order) {}
    std::optional<EventTime> Read(std::string_view text);

private:
    DateOrder order_;
    // The last time's text up to its whole seconds, and their time; empty
    // after a time that was not read or had AM or PM.
    std::string head_;
    std::int64_t headMs_ = 0;
};

// The first field of the date that `text` begins with, when the date's year
// does not come first; nothing for ISO dates and text that holds none. Above
// 12 it can only be a day, which settles a log's order.
std::optional<int> FirstDateField(std::string_view text);

// Reads a time of day, "08:00", "08:00:30.5" or "8:00 PM", as milliseconds
// after midnight, when it is the whole of `text` (blanks around it aside).
std::optional<std::int64_t> ReadTimeOfDay(std::string_view text);

// "1999-03-15 08:04:11.989": milliseconds only when the time has them.
std::string FormatEventTime(EventTime time);

// Reads a whole text as a date with or without a time ("1999-03-15",
// "03/15/99 08:00"), blanks around it aside; a date alone is its midnight.
std::optional<EventTime> ReadDateAndTime(std::string_view text, DateOrder order);
