#include "include_skip.h"

#include <algorithm>

#include "text.h"

void IncludeSkip::Set(std::vector<std::string> texts)
{
    searches_.clear();
    everyLine_ = texts.empty() ||
                 std::any_of(texts.begin(), texts.end(), [](const auto &t) { return t.empty(); });
    if (everyLine_)
        return;
    for (std::string &text : texts)
        searches_.push_back({std::move(text)});
}

std::int64_t IncludeSkip::NextCandidate(const LineBlock &block, std::int64_t from,
                                        std::int64_t end) const
{
    if (everyLine_ || from >= end)
        return std::min(from, end);
    const std::size_t begin = block.OffsetOf(from);
    const std::size_t stop = end < block.EndLine() ? block.OffsetOf(end) : block.Bytes().size();
    std::size_t first = std::string_view::npos;
    for (const Search &search : searches_)
        first = std::min(
            first, FirstHit(search, block, begin,
                            first == std::string_view::npos ? stop : std::min(stop, first + 1)));
    if (first >= stop)
        return end;
    return std::clamp(block.LineAt(first), from, end);
}

// The first place at or after `begin` where the text starts and ends before
// `stop`, or npos. A hit found earlier in the same stretch is taken again.
std::size_t IncludeSkip::FirstHit(const Search &search, const LineBlock &block, std::size_t begin,
                                  std::size_t stop) const
{
    constexpr std::size_t kNone = std::string_view::npos;
    const bool known = search.Bytes == block.Bytes().data() &&
                       search.FirstLine == block.FirstLine() && search.From <= begin &&
                       (search.Hit != kNone ? search.Hit >= begin : search.To >= stop);
    if (known)
        return search.Hit != kNone && search.Hit + search.Text.size() <= stop ? search.Hit : kNone;
    const std::string_view bytes = block.Bytes().substr(begin, stop - begin);
    const std::size_t at = text::IndexOfInUpper(bytes, search.Text);
    search.Bytes = block.Bytes().data();
    search.FirstLine = block.FirstLine();
    search.From = begin;
    search.To = stop;
    search.Hit = at == kNone ? kNone : begin + at;
    return search.Hit;
}
