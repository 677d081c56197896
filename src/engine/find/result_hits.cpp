/*
 * Collects the hits of a find text entry by entry, so they end up sorted by entry, and steps
 * through them by index with wrap-around.
 */
#include "find/result_hits.h"

#include <algorithm>

ResultHits::ResultHits(const FilteredLines &results, const LineMatcher &matcher)
{
    if (!matcher.Empty())
        results.ForEachText([&](std::string_view text) { AddEntry(text, matcher); });
}

void ResultHits::AddEntry(std::string_view text, const LineMatcher &matcher)
{
    const std::size_t found = matcher.Empty() ? 0 : matcher.FindAll(text).size();
    for (std::size_t i = 0; i < found; ++i)
        hits_.push_back({entries_, static_cast<std::int32_t>(i)});
    // Counted even without a hit, so later hits keep the right entry index.
    ++entries_;
}

std::int64_t ResultHits::FirstFrom(std::int64_t entry) const
{
    if (hits_.empty())
        return -1;
    const auto found =
        std::lower_bound(hits_.begin(), hits_.end(), entry,
                         [](const Hit &hit, std::int64_t e) { return hit.Entry < e; });
    // Past the last hit it wraps to 0: with hits in entries 2 and 5, entry 3 gives index 1 and
    // entry 6 gives 0.
    return found == hits_.end() ? 0 : found - hits_.begin();
}

std::int64_t ResultHits::Next(std::int64_t index) const
{
    if (hits_.empty())
        return -1;
    return index < 0 || index + 1 >= Count() ? 0 : index + 1;
}

std::int64_t ResultHits::Previous(std::int64_t index) const
{
    if (hits_.empty())
        return -1;
    return index <= 0 || index > Count() ? Count() - 1 : index - 1;
}
