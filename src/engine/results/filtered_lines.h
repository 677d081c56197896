#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "store/log_lines.h"

// The lines that passed the last filter pass, in log order. Each entry names a
// line of the log it came from and shares that log's store, so it stays valid
// when a later import replaces the log. The line numbers are kept per stretch
// of 65,536 log lines, as runs or as a bit per line, whichever is smaller: a
// pass that keeps every line, or every other one, of a huge log costs at most
// a bit per log line.
class FilteredLines {
public:
    void Clear(std::shared_ptr<const LogLines> log);
    // Lines are added in increasing order.
    void Add(std::int64_t line);

    std::int64_t Count() const { return count_; }
    // The entries from `entry` on were written for the line or row at which a
    // full box stopped the pass: they begin the next page and are not saved.
    void EndSavedAt(std::int64_t entry) { saved_ = entry; }
    // The entries a save writes: those shown.
    std::int64_t SavedCount() const { return saved_ < 0 ? count_ : saved_; }
    // The log line that entry `index` came from.
    std::int64_t LineOf(std::int64_t index) const;
    // The entry's text: the log line, trimmed, read from the log.
    std::string operator[](std::int64_t index) const;

    // Calls `take` with every entry's line in turn.
    void ForEachLine(const std::function<void(std::int64_t line)> &take) const;
    // Calls `take` with the text of every saved entry in turn, reading the
    // log once.
    void ForEachText(const std::function<void(std::string_view)> &take) const;

    // The log the lines came from, if any.
    const LogLines *Log() const { return log_.get(); }

    // Bytes held for the line numbers.
    std::size_t MemoryBytes() const;

private:
    static constexpr unsigned kShift = 16;
    static constexpr std::int64_t kStretch = std::int64_t{1} << kShift;
    static constexpr std::size_t kWords = kStretch / 64;
    // Past this many runs a bit per line is smaller.
    static constexpr std::size_t kMaxRuns = kWords * sizeof(std::uint64_t) / sizeof(std::uint32_t);

    // With bits, LineOf counts ones from the group of kGroupWords words that
    // holds the entry: without the groups' counts the window's lookup of each
    // line it shows would count through the whole stretch.
    static constexpr std::size_t kGroupWords = 8;
    static constexpr std::size_t kGroups = kWords / kGroupWords;

    struct Stretch {
        std::int64_t Before = 0; // entries in the stretches before
        std::uint32_t Count = 0;
        // Runs as first offset << 16 | length - 1, until there are too many.
        std::vector<std::uint32_t> Runs;
        std::unique_ptr<std::uint64_t[]> Bits;
        // Entries before each group of words, for the first GroupsKnown
        // groups (lines are added in order, so later groups are empty yet).
        std::unique_ptr<std::uint32_t[]> GroupBefore;
        std::size_t GroupsKnown = 0;
    };
    static void ToBits(Stretch &stretch);
    static void KnowGroupsTo(Stretch &stretch, std::size_t word);

    std::shared_ptr<const LogLines> log_;
    std::vector<Stretch> stretches_;
    std::int64_t count_ = 0;
    std::int64_t saved_ = -1; // all entries
    // The line added last: the window asks for it with each line it shows.
    std::int64_t lastLine_ = -1;
};
