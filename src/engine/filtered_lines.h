#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "log_lines.h"

// The lines that passed the last filter pass, in log order. Each entry names a
// line of the log it came from and shares that log's store, so it stays valid
// when a later import replaces the log.
class FilteredLines {
public:
    void Clear(std::shared_ptr<const LogLines> log)
    {
        log_ = std::move(log);
        lines_.clear();
    }
    // Lines are added in increasing order.
    void Add(std::int64_t line) { lines_.push_back(line); }

    std::int64_t Count() const { return static_cast<std::int64_t>(lines_.size()); }
    // The log line that entry `index` came from.
    std::int64_t LineOf(std::int64_t index) const
    {
        return lines_[static_cast<std::size_t>(index)];
    }
    // The entry's text: the log line, trimmed, read from the log.
    std::string operator[](std::int64_t index) const;

    // Calls `take` with the text of every entry in turn, reading the log once.
    void ForEachText(const std::function<void(std::string_view)> &take) const;

private:
    std::shared_ptr<const LogLines> log_;
    std::vector<std::int64_t> lines_;
};
