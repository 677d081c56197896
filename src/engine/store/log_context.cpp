/*
 * Moves a screen of rows through a log and keeps a stretch of lines held around it. Moves end in
 * ScrollTo, which clamps the top and shifts the stretch when needed; ReadHeld reads whatever is
 * held then.
 */
#include "store/log_context.h"

#include <algorithm>

#include "store/io_error.h"
#include "store/log_lines.h"

// An empty log gets hit 0 and a last held line of -1, which ReadHeld takes as nothing to read.
LogContext::LogContext(std::int64_t lineCount, std::int64_t hit, std::int64_t rows)
    : count_(std::max<std::int64_t>(lineCount, 0)),
      hit_(std::clamp<std::int64_t>(hit, 0, std::max<std::int64_t>(count_ - 1, 0))),
      rows_(std::max<std::int64_t>(rows, 1)), first_(std::max<std::int64_t>(hit_ - kAround, 0)),
      last_(std::min(hit_ + kAround, count_ - 1))
{
    ScrollTo(hit_ - rows_ / 2);
}

void LogContext::SetRows(std::int64_t rows)
{
    rows_ = std::max<std::int64_t>(rows, 1);
    ScrollTo(top_);
}

std::int64_t LogContext::LastTop() const
{
    return std::max<std::int64_t>(count_ - rows_, 0);
}

void LogContext::ScrollTo(std::int64_t top)
{
    top_ = std::clamp<std::int64_t>(top, 0, LastTop());
    const bool atInnerStart = top_ <= first_ && first_ > 0;
    const bool atInnerEnd = top_ + rows_ - 1 >= last_ && last_ < count_ - 1;
    if (atInnerStart || atInnerEnd)
        HoldAroundScreen();
}

void LogContext::HoldAroundScreen()
{
    first_ = std::max<std::int64_t>(top_ - kAround, 0);
    last_ = std::min(top_ + rows_ - 1 + kAround, count_ - 1);
}

void LogContext::ReadHeld(const LogLines &log,
                          const std::function<void(std::int64_t line, std::string_view text)> &take,
                          std::size_t readSize) const
{
    if (last_ < first_)
        return;
    const std::unique_ptr<LineSource> source = log.ReadFrom(first_, readSize);
    while (const LineBlock *block = source->NextBlock()) {
        const std::int64_t end = std::min(block->EndLine(), last_ + 1);
        for (std::int64_t line = std::max(block->FirstLine(), first_); line < end; ++line)
            take(line, block->Line(line));
        // Without this the reading would run on to the log's end and then throw.
        if (end == last_ + 1)
            return;
    }
    // The file ended before the lines the import counted.
    throw IoError(kLogFileChanged);
}
