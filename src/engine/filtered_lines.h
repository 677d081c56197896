#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "log_lines.h"
#include "text.h"

// The lines that passed the last filter pass, in the order written. Each entry
// refers to a line of the log it came from and shares that log's buffer, so it
// stays valid when a later import replaces the log.
class FilteredLines {
public:
    void Clear(std::shared_ptr<const LogLines> log)
    {
        log_ = std::move(log);
        lines_.clear();
    }
    void Add(std::int64_t line) { lines_.push_back(line); }

    std::int64_t Count() const { return static_cast<std::int64_t>(lines_.size()); }
    // The entry's text: the log line, trimmed.
    std::string_view operator[](std::int64_t index) const
    {
        return text::Trim((*log_)[lines_[static_cast<std::size_t>(index)]]);
    }

    // The log line that entry `index` came from.
    std::int64_t LineOf(std::int64_t index) const
    {
        return lines_[static_cast<std::size_t>(index)];
    }

private:
    std::shared_ptr<const LogLines> log_;
    std::vector<std::int64_t> lines_;
};
