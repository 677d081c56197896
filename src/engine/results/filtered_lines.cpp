/*
 * Stores the kept lines as numbers rather than text, grouped by the upper bits of the line number.
 * Clear sets the log and must come before any text is read; Add then files each line, and a
 * stretch that gathers too many runs is turned into bits, which it keeps until the next Clear.
 * LineOf and ForEachLine decode both forms, and text is fetched from the shared log through them.
 * Add relies on increasing lines: it extends only the last run and fills group counts forward.
 */
#include "results/filtered_lines.h"

#include <algorithm>
#include <bit>

#include "store/io_error.h"
#include "text/byte_text.h"

namespace {

constexpr std::uint32_t kOffsetMask = 0xFFFF;

std::uint32_t RunFirst(std::uint32_t run)
{
    return run >> 16;
}
// The length is kept less one so that a full stretch fits: offset 0 with 65,536 lines packs as
// 0x0000FFFF.
std::uint32_t RunLength(std::uint32_t run)
{
    return (run & kOffsetMask) + 1;
}

} // namespace

void FilteredLines::Clear(std::shared_ptr<const LogLines> log)
{
    log_ = std::move(log);
    stretches_.clear();
    stretches_.shrink_to_fit();
    count_ = 0;
    saved_ = -1;
    lastLine_ = -1;
}

void FilteredLines::Add(std::int64_t line)
{
    const auto index = static_cast<std::size_t>(line >> kShift);
    while (stretches_.size() <= index) {
        stretches_.emplace_back();
        stretches_.back().Before = count_;
    }
    Stretch &stretch = stretches_[index];
    const auto offset = static_cast<std::uint32_t>(line & (kStretch - 1));
    lastLine_ = line;
    if (stretch.Bits) {
        // This comes before Count grows, since the group's count must leave out the line now being
        // added.
        KnowGroupsTo(stretch, offset / 64);
        stretch.Bits[offset / 64] |= std::uint64_t{1} << (offset % 64);
        ++stretch.Count;
        ++count_;
        return;
    }
    ++stretch.Count;
    ++count_;
    if (!stretch.Runs.empty()) {
        std::uint32_t &last = stretch.Runs.back();
        if (RunFirst(last) + RunLength(last) == offset) {
            // Lengthens the run by one; no carry can reach the offset, because a run ends with its
            // stretch.
            ++last;
            return;
        }
    }
    stretch.Runs.push_back(offset << 16);
    if (stretch.Runs.size() > kMaxRuns)
        ToBits(stretch);
}

void FilteredLines::ToBits(Stretch &stretch)
{
    stretch.Bits = std::make_unique<std::uint64_t[]>(kWords);
    for (const std::uint32_t run : stretch.Runs)
        for (std::uint32_t k = RunFirst(run); k < RunFirst(run) + RunLength(run); ++k)
            stretch.Bits[k / 64] |= std::uint64_t{1} << (k % 64);
    // Copied before the runs are emptied, as the last line's word is worked out from it below.
    const std::uint32_t lastRun = stretch.Runs.back();
    stretch.Runs = {};
    stretch.GroupBefore = std::make_unique<std::uint32_t[]>(kGroups);
    stretch.GroupsKnown = 0;
    // Up to the group of the last line: those after it fill in as lines come.
    const std::size_t lastWord = (RunFirst(lastRun) + RunLength(lastRun) - 1) / 64;
    std::uint32_t before = 0;
    for (std::size_t word = 0; word <= lastWord; ++word) {
        if (word % kGroupWords == 0)
            stretch.GroupBefore[stretch.GroupsKnown++] = before;
        before += static_cast<std::uint32_t>(std::popcount(stretch.Bits[word]));
    }
}

// Makes the counts before the groups up to the one of `word` known, before a
// bit is set there.
void FilteredLines::KnowGroupsTo(Stretch &stretch, std::size_t word)
{
    // Groups passed over by a gap hold no lines, so they all get the same count.
    while (stretch.GroupsKnown <= word / kGroupWords)
        stretch.GroupBefore[stretch.GroupsKnown++] = stretch.Count;
}

std::int64_t FilteredLines::LineOf(std::int64_t index) const
{
    if (index == count_ - 1)
        return lastLine_;
    // An empty stretch shares its Before with the one after it, and taking the last match skips
    // it: with Before 0, 3, 3, entry 3 lies in the third.
    const auto found =
        std::upper_bound(stretches_.begin(), stretches_.end(), index,
                         [](std::int64_t i, const Stretch &stretch) { return i < stretch.Before; });
    const Stretch &stretch = *std::prev(found);
    const std::int64_t base = (std::prev(found) - stretches_.begin()) * kStretch;
    std::int64_t left = index - stretch.Before;
    if (stretch.Bits) {
        const std::uint32_t *const groups = stretch.GroupBefore.get();
        // Groups past GroupsKnown still hold zero and would break the sorted order this search
        // needs.
        const std::uint32_t *const group = std::prev(std::upper_bound(
            groups, groups + stretch.GroupsKnown, static_cast<std::uint32_t>(left)));
        left -= *group;
        for (std::size_t word = static_cast<std::size_t>(group - groups) * kGroupWords;; ++word) {
            std::uint64_t bits = stretch.Bits[word];
            const int ones = std::popcount(bits);
            if (left >= ones) {
                left -= ones;
                continue;
            }
            // Each step drops the lowest one: with left 2, 10110 becomes 10000, whose lowest one
            // is at 4.
            for (; left > 0; --left)
                bits &= bits - 1;
            return base + static_cast<std::int64_t>(word * 64) + std::countr_zero(bits);
        }
    }
    for (const std::uint32_t run : stretch.Runs) {
        if (left < RunLength(run))
            return base + RunFirst(run) + left;
        left -= RunLength(run);
    }
    return -1; // not reached for an index below Count()
}

void FilteredLines::ForEachLine(const std::function<void(std::int64_t line)> &take) const
{
    for (std::size_t s = 0; s < stretches_.size(); ++s) {
        const Stretch &stretch = stretches_[s];
        const auto base = static_cast<std::int64_t>(s) * kStretch;
        if (stretch.Bits) {
            for (std::size_t word = 0; word < kWords; ++word)
                for (std::uint64_t bits = stretch.Bits[word]; bits != 0; bits &= bits - 1)
                    take(base + static_cast<std::int64_t>(word * 64) + std::countr_zero(bits));
            continue;
        }
        for (const std::uint32_t run : stretch.Runs)
            for (std::uint32_t k = RunFirst(run); k < RunFirst(run) + RunLength(run); ++k)
                take(base + k);
    }
}

std::string FilteredLines::operator[](std::int64_t index) const
{
    return std::string(text::Trim((*log_)[LineOf(index)]));
}

void FilteredLines::ForEachText(const std::function<void(std::string_view)> &take) const
{
    std::int64_t left = SavedCount();
    if (left == 0)
        return;
    const std::unique_ptr<LineSource> source = log_->ReadFrom(LineOf(0));
    const LineBlock *block = nullptr;
    ForEachLine([&](std::int64_t line) {
        // ForEachLine cannot be stopped early, so entries past the saved ones are passed over
        // here.
        if (left == 0)
            return;
        --left;
        // Lines come in increasing order, so the source is only read forwards; blocks that hold no
        // kept line are skipped.
        while (!block || line >= block->EndLine()) {
            block = source->NextBlock();
            if (!block)
                throw IoError(kLogFileChanged);
        }
        take(text::Trim(block->Line(line)));
    });
}

std::size_t FilteredLines::MemoryBytes() const
{
    std::size_t bytes = stretches_.capacity() * sizeof(Stretch);
    for (const Stretch &stretch : stretches_)
        bytes += stretch.Bits ? kWords * sizeof(std::uint64_t) + kGroups * sizeof(std::uint32_t)
                              : stretch.Runs.capacity() * sizeof(std::uint32_t);
    return bytes;
}
