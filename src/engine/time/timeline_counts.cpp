/*
 * Counts events by whole second in an ordered map and folds those counts into bars of a chosen
 * width. AddEvent finds or makes the entry of its second and remembers it, so that a SelectCurrent
 * after it marks the same entry without a lookup. Bars visits only the seconds between its ends,
 * and ChooseBucket and ReadBucket give widths for it in milliseconds.
 */
#include "time/timeline_counts.h"

#include <charconv>

namespace {

std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    // Division rounds toward zero, so a remainder under unlike signs takes one off: -1 / 1000 is
    // 0, but -1 ms lies in second -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

} // namespace

void TimelineCounts::Clear()
{
    *this = TimelineCounts();
}

void TimelineCounts::AddEvent(EventTime time)
{
    const std::int64_t second = FloorDiv(time.Ms, kMsPerSecond);
    if (!current_ || second != currentSecond_) {
        // Entries of a std::map stay in place when others are added, so this pointer holds until
        // Clear.
        current_ = &bySecond_[second];
        currentSecond_ = second;
    }
    ++current_->Events;
    ++events_;
}

void TimelineCounts::SelectCurrent()
{
    if (!current_)
        return;
    ++current_->Selected;
    ++selected_;
}

std::optional<EventTime> TimelineCounts::First() const
{
    if (bySecond_.empty())
        return std::nullopt;
    return EventTime{bySecond_.begin()->first * kMsPerSecond};
}

std::optional<EventTime> TimelineCounts::Last() const
{
    if (bySecond_.empty())
        return std::nullopt;
    return EventTime{bySecond_.rbegin()->first * kMsPerSecond};
}

std::vector<TimelineBar> TimelineCounts::Bars(EventTime from, EventTime to,
                                              std::int64_t bucketMs) const
{
    std::vector<TimelineBar> bars;
    if (bucketMs <= 0 || to < from)
        return bars;
    const std::int64_t first = FloorDiv(from.Ms, bucketMs);
    const std::int64_t last = FloorDiv(to.Ms, bucketMs);
    // The buckets of both ends count: 0 to 60000 ms in buckets of 60000 makes two bars, 0 and 1.
    bars.resize(static_cast<std::size_t>(last - first + 1));
    for (std::size_t i = 0; i < bars.size(); ++i)
        bars[i].Start = EventTime{(first + static_cast<std::int64_t>(i)) * bucketMs};
    const auto begin = bySecond_.lower_bound(FloorDiv(first * bucketMs, kMsPerSecond));
    const auto end = bySecond_.lower_bound(FloorDiv((last + 1) * bucketMs, kMsPerSecond));
    for (auto it = begin; it != end; ++it) {
        const std::int64_t bucket = FloorDiv(it->first * kMsPerSecond, bucketMs) - first;
        TimelineBar &bar = bars[static_cast<std::size_t>(bucket)];
        bar.Events += it->second.Events;
        bar.Selected += it->second.Selected;
    }
    return bars;
}

std::int64_t ChooseBucket(std::int64_t spanMs)
{
    constexpr std::int64_t s = kMsPerSecond, m = 60 * s, h = 60 * m;
    constexpr std::int64_t kSteps[] = {s, 2 * s, 5 * s, 10 * s, 15 * s, 30 * s,
                                       m, 2 * m, 5 * m, 10 * m, 15 * m, 30 * m,
                                       h, 2 * h, 3 * h, 6 * h,  12 * h, kMsPerDay};
    constexpr std::int64_t kMostBars = 300;
    // The first step that fits is the finest: an hour needs 361 bars of 10 s but 241 of 15 s, so
    // it gets 15 s.
    for (const std::int64_t step : kSteps)
        if (spanMs / step + 1 <= kMostBars)
            return step;
    return kMsPerDay;
}

std::optional<std::int64_t> ReadBucket(std::string_view text)
{
    std::int64_t count = 0;
    const char *end = text.data() + text.size();
    const auto [unit, ec] = std::from_chars(text.data(), end, count);
    // Exactly one character must follow the number, so "30", "30 s" and "5min" give nothing; this
    // also makes reading *unit below valid.
    if (ec != std::errc() || count < 1 || end - unit != 1)
        return std::nullopt;
    std::int64_t unitMs = 0;
    switch (*unit) {
    case 's':
        unitMs = kMsPerSecond;
        break;
    case 'm':
        unitMs = 60 * kMsPerSecond;
        break;
    case 'h':
        unitMs = 3600 * kMsPerSecond;
        break;
    case 'd':
        unitMs = kMsPerDay;
        break;
    default:
        return std::nullopt;
    }
    // Longer than a year draws one bar for any log.
    if (count > 366 * kMsPerDay / unitMs)
        return std::nullopt;
    // The limit above keeps this product within 366 days, so it cannot overflow.
    return count * unitMs;
}
