#pragma once

#include <cstdint>
#include <vector>

#include "pass/line_matcher.h"
#include "results/filtered_lines.h"

// Every place a find text stands in a set of results, in the order a reader
// meets them: entry by entry, left to right within an entry. Next and
// previous wrap around the ends.
class ResultHits {
public:
    struct Hit {
        std::int64_t Entry = 0;   // index into the results
        std::int32_t Ordinal = 0; // among the hits of its entry, from 0
        bool operator==(const Hit &) const = default;
    };

    ResultHits() = default;
    // Searches the text of every entry of `results`, reading the log once. An
    // empty matcher finds nothing.
    ResultHits(const FilteredLines &results, const LineMatcher &matcher);
    // Searches the text of the next entry.
    void AddEntry(std::string_view text, const LineMatcher &matcher);

    std::int64_t Count() const { return static_cast<std::int64_t>(hits_.size()); }
    const Hit &At(std::int64_t index) const { return hits_[static_cast<std::size_t>(index)]; }

    // The first hit in entry `entry` or a later one, wrapping to the first
    // hit; -1 when there are none.
    std::int64_t FirstFrom(std::int64_t entry) const;
    // The hit after and before hit `index`, wrapping around; -1 when there
    // are none. From -1, Next gives the first hit and Previous the last.
    std::int64_t Next(std::int64_t index) const;
    std::int64_t Previous(std::int64_t index) const;

private:
    std::vector<Hit> hits_;
    std::int64_t entries_ = 0;
};
