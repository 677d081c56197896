#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "time/event_time.h"

// A text in "From" or "To" that is neither a date and time nor a time of day.
class BadTimeText : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The span of time that the "From" and "To" boxes select: From inclusive, To
// exclusive, an empty box no bound. A bound is a date and time, or a time of
// day that holds on every day; two times of day with To before From select
// the span across midnight ("23:00" to "01:00").
class TimeRange {
public:
    TimeRange() = default;
    // Throws BadTimeText, naming the box.
    TimeRange(std::string_view from, std::string_view to, DateOrder order);

    bool Bounded() const { return from_.has_value() || to_.has_value(); }
    bool Contains(EventTime time) const;

private:
    struct Bound {
        std::int64_t Ms = 0;
        bool TimeOfDay = false;
    };
    static std::optional<Bound> Read(std::string_view text, DateOrder order, const char *box);

    std::optional<Bound> from_, to_;
};

// The range of the two boxes in the log's order of dates; while that is not
// known yet, in whichever order reads them, month first if both do.
TimeRange ReadTimeRange(std::string_view from, std::string_view to,
                        std::optional<DateOrder> order);
