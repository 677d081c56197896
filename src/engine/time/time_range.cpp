/*
 * Turns the texts of the two boxes into bounds and tests event times against them. Each text is
 * trimmed, tried as a time of day and then as a date and time. A bound of the first kind is
 * compared with the event's time since midnight, one of the second with its full time.
 */
#include "time/time_range.h"

#include <string>

namespace {

std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::int64_t TimeOfDay(EventTime time)
{
    // The remainder is negative before 1970: -1 ms gives -1, which becomes 86399999, the last
    // millisecond of its day.
    const std::int64_t ms = time.Ms % kMsPerDay;
    return ms < 0 ? ms + kMsPerDay : ms;
}

} // namespace

TimeRange::TimeRange(std::string_view from, std::string_view to, DateOrder order)
    : from_(Read(from, order, "From")), to_(Read(to, order, "To"))
{
}

std::optional<TimeRange::Bound> TimeRange::Read(std::string_view text, DateOrder order,
                                                const char *box)
{
    text = Trimmed(text);
    if (text.empty())
        return std::nullopt;
    if (const auto clock = ReadTimeOfDay(text))
        return Bound{*clock, true};
    if (const auto time = ReadDateAndTime(text, order))
        return Bound{time->Ms, false};
    throw BadTimeText(std::string(box) + ": '" + std::string(text) +
                      "' is neither a date and time nor a time of day");
}

bool TimeRange::Contains(EventTime time) const
{
    const std::int64_t clock = TimeOfDay(time);
    const auto after = [&](const Bound &b) { return (b.TimeOfDay ? clock : time.Ms) >= b.Ms; };
    const auto before = [&](const Bound &b) { return (b.TimeOfDay ? clock : time.Ms) < b.Ms; };
    // From 23:00 to 01:00, 23:30 passes the first test and 00:30 the second, while 12:00 fails
    // both. Equal times of day go on to the plain test, which no time passes.
    if (from_ && to_ && from_->TimeOfDay && to_->TimeOfDay && to_->Ms < from_->Ms)
        return after(*from_) || before(*to_);
    return (!from_ || after(*from_)) && (!to_ || before(*to_));
}

TimeRange ReadTimeRange(std::string_view from, std::string_view to,
                        std::optional<DateOrder> order)
{
    if (order)
        return TimeRange(from, to, *order);
    try {
        return TimeRange(from, to, DateOrder::MonthFirst);
    } catch (const BadTimeText &) {
        // Both boxes are read again in this one order, so bounds that need different orders throw
        // to the caller.
        return TimeRange(from, to, DateOrder::DayFirst);
    }
}
