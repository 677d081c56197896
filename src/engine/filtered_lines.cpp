/*
 * Reads the kept lines' trimmed text back from the log, singly or in one forward pass.
 */
#include "filtered_lines.h"

#include "io_error.h"
#include "text.h"

std::string FilteredLines::operator[](std::int64_t index) const
{
    return std::string(text::Trim((*log_)[LineOf(index)]));
}

void FilteredLines::ForEachText(const std::function<void(std::string_view)> &take) const
{
    if (lines_.empty())
        return;
    const std::unique_ptr<LineSource> source = log_->ReadFrom(lines_.front());
    const LineBlock *block = nullptr;
    for (const std::int64_t line : lines_) {
        // Passes over blocks without a kept line; this relies on the line numbers being in
        // increasing order.
        while (!block || line >= block->EndLine()) {
            block = source->NextBlock();
            if (!block)
                throw IoError(kLogFileChanged);
        }
        take(text::Trim(block->Line(line)));
    }
}
