#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "time/event_time.h"

// One bar of the timeline: the events whose time lies in
// [Start, Start + bucket), and how many of them the options selected.
struct TimelineBar {
    EventTime Start;
    std::int64_t Events = 0;
    std::int64_t Selected = 0;
};

// The events of a pass counted by the second of their time, so that bars of
// any bucket, over the whole log or a part of it, come without reading it
// again. Events may come in any order of time.
class TimelineCounts {
public:
    void Clear();
    // An event with a readable time; it becomes the current event.
    void AddEvent(EventTime time);
    // The current event was selected; called at most once per event.
    void SelectCurrent();
    void AddUnreadable() { ++unreadable_; }

    std::int64_t Events() const { return events_; }
    std::int64_t Selected() const { return selected_; }
    std::int64_t Unreadable() const { return unreadable_; }
    // The earliest and latest event; nothing without events.
    std::optional<EventTime> First() const;
    std::optional<EventTime> Last() const;

    // The bars of `bucketMs` from the one that holds `from` to the one that
    // holds `to`, empty ones included. Buckets begin at whole multiples of
    // their length since midnight.
    std::vector<TimelineBar> Bars(EventTime from, EventTime to, std::int64_t bucketMs) const;

private:
    struct Count {
        std::int64_t Events = 0;
        std::int64_t Selected = 0;
    };
    std::map<std::int64_t, Count> bySecond_;
    Count *current_ = nullptr;
    std::int64_t currentSecond_ = 0;
    std::int64_t events_ = 0;
    std::int64_t selected_ = 0;
    std::int64_t unreadable_ = 0;
};

// The bucket, from 1 second to 1 day in steps a reader can count in, that
// draws `spanMs` in at most 300 bars (1 day when none does).
std::int64_t ChooseBucket(std::int64_t spanMs);

// "30s", "1m", "2h", "1d" as milliseconds: a whole number above 0 and a unit.
std::optional<std::int64_t> ReadBucket(std::string_view text);
