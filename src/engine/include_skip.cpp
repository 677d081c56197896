#include "include_skip.h"

#include <algorithm>

#include "letter_case.h"
#include "text.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

struct Found {
    std::size_t At = kNone;
    std::size_t Size = 0;
};

// The first character of `bytes`, from `begin` on and ending by `stop`, that
// a case mapping takes onto ASCII. Such characters lie only in the block's
// pieces with bytes beyond ASCII, which in most logs are few.
Found FirstCaseSource(const LineBlock &block, std::size_t begin, std::size_t stop)
{
    constexpr std::size_t kPiece = LineBlock::kPieceSize;
    const std::string_view bytes = block.Bytes();
    const auto pieces = block.HighPieces();
    // The first piece that ends past `begin`.
    auto piece =
        std::lower_bound(pieces.begin(), pieces.end(), begin < kPiece ? 0 : begin - kPiece + 1);
    while (piece != pieces.end() && *piece < stop) {
        // A run of adjoining pieces holds whole characters.
        const std::size_t runBegin = std::max(*piece, begin);
        std::size_t runEnd = *piece;
        for (; piece != pieces.end() && *piece == runEnd; ++piece)
            runEnd += kPiece;
        runEnd = std::min({runEnd, stop, bytes.size()});
        if (runBegin >= runEnd)
            continue;
        const std::string_view run = bytes.substr(runBegin, runEnd - runBegin);
        Found first;
        for (const std::string &source : text::AsciiCaseSources()) {
            const std::size_t at = run.find(source);
            if (at < first.At)
                first = {at, source.size()};
        }
        if (first.At != kNone)
            return {runBegin + first.At, first.Size};
    }
    return {};
}

} // namespace

void IncludeSkip::Set(RequiredTexts required)
{
    searches_.clear();
    auto &texts = required.Texts;
    everyLine_ = texts.empty() ||
                 std::any_of(texts.begin(), texts.end(), [](const auto &t) { return t.empty(); });
    if (everyLine_)
        return;
    for (std::string &text : texts)
        searches_.push_back({std::move(text)});
    if (required.OrCaseSource)
        searches_.push_back({});
}

std::int64_t IncludeSkip::NextCandidate(const LineBlock &block, std::int64_t from,
                                        std::int64_t end) const
{
    if (everyLine_ || from >= end)
        return std::min(from, end);
    const std::size_t begin = block.OffsetOf(from);
    const std::size_t stop = end < block.EndLine() ? block.OffsetOf(end) : block.Bytes().size();
    std::size_t first = kNone;
    for (Search &search : searches_) {
        // Nothing found after the best so far is of use.
        const std::size_t before = first == kNone ? stop : std::min(stop, first + 1);
        first = std::min(first, FirstHit(search, block, begin, before));
    }
    if (first >= stop)
        return end;
    return std::clamp(block.LineAt(first), from, end);
}

// The first place at or after `begin` where the search's text starts and
// that ends by `stop`, or npos. A hit found earlier in the same stretch is
// taken again.
std::size_t IncludeSkip::FirstHit(Search &search, const LineBlock &block, std::size_t begin,
                                  std::size_t stop) const
{
    const bool known = search.Bytes == block.Bytes().data() &&
                       search.FirstLine == block.FirstLine() && search.From <= begin &&
                       (search.Hit != kNone ? search.Hit >= begin : search.To >= stop);
    if (known)
        return search.Hit != kNone && search.HitEnd <= stop ? search.Hit : kNone;
    Found found;
    if (search.Text.empty()) {
        found = FirstCaseSource(block, begin, stop);
    } else {
        const std::size_t at =
            text::IndexOfInUpper(block.Bytes().substr(begin, stop - begin), search.Text);
        if (at != kNone)
            found = {begin + at, search.Text.size()};
    }
    search.Bytes = block.Bytes().data();
    search.FirstLine = block.FirstLine();
    search.From = begin;
    search.To = stop;
    search.Hit = found.At;
    search.HitEnd = found.At + found.Size;
    return found.At;
}
