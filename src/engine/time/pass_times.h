#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records/filter_options.h"
#include "store/line_block.h"
#include "time/date_order.h"
#include "time/log_times.h"
#include "time/time_range.h"

// The times in one pass: each event's time read as the pass meets it, the
// unit it heads judged against "From" and "To", and the events counted for
// the timeline. A unit's time is its event's; a line before any event has
// none, and passes no range.
class PassTimes {
public:
    PassTimes() = default;
    // `log` null: no times are read. Throws BadTimeText for a bound that is
    // neither a date and time nor a time of day.
    PassTimes(LogTimes *log, const FilterOptions &options);

    // Whether the pass must meet every event.
    bool InUse() const { return log_ && (counting_ || ranged_); }
    bool Counting() const { return log_ && counting_; }
    bool RangeInForce() const { return log_ && ranged_; }

    // Called with each block as the pass reads it: the first judges the
    // log's dates, unless a pass over the log already did.
    void StartBlock(const LineBlock &block, bool gridMode);
    // A line that begins an event, with the text its time begins with.
    void StartEvent(std::string_view timeText);
    // Whether the current unit lies in the range.
    bool CurrentInRange() const { return inRange_; }
    // The current unit was selected.
    void Selected();

private:
    LogTimes *log_ = nullptr;
    bool counting_ = false;
    bool ranged_ = false;
    std::string from_, to_;
    TimeRange range_;
    // The log's, once judged.
    DateOrder order_ = DateOrder::MonthFirst;
    EventTimeReader reader_;
    bool inRange_ = false;
    bool haveEvent_ = false;
    bool eventSelected_ = false;
};
