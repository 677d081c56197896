#include "include_skip.h"

#include <algorithm>

#include "text.h"

std::int64_t IncludeSkip::NextCandidate(const LineBlock &block, std::int64_t from,
                                        std::int64_t end) const
{
    if (text_.empty() || from >= end)
        return std::min(from, end);
    const std::string_view bytes = block.Bytes();
    const std::size_t begin = block.OffsetOf(from);
    const std::size_t stop = end < block.EndLine() ? block.OffsetOf(end) : bytes.size();
    const std::size_t hit = text::IndexOfInUpper(bytes.substr(begin, stop - begin), text_);
    if (hit == std::string_view::npos)
        return end;
    return std::clamp(block.LineAt(begin + hit), from, end);
}
