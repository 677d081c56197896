#pragma once

#include <optional>

#include "time/event_time.h"
#include "time/timeline_counts.h"

// A log's day and month order as judged from its first block of lines.
struct DateOrderVerdict {
    DateOrder Order = DateOrder::MonthFirst;
    // No date told: month first, as the trace tools write it.
    bool Guessed = false;
};

// What the passes over one log learn of its times, kept with the log: the
// order of its dates, judged once, and the timeline of the last pass.
struct LogTimes {
    std::optional<DateOrderVerdict> Order;
    // Whether a pass counts the timeline; only then are Counts filled (but
    // for the events without a readable time, counted whenever times are read).
    bool CountTimeline = false;
    TimelineCounts Counts;
};
