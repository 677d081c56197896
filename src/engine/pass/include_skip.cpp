#include "pass/include_skip.h"

#include <algorithm>

#include "text/byte_text.h"

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// The first place from `begin` on where `text`, which starts with a byte
// beyond ASCII, ends by `stop`. It can stand only in the block's pieces with
// bytes beyond ASCII, which in most logs are few.
std::size_t FirstBeyondAscii(const LineBlock &block, std::string_view text, std::size_t begin,
                             std::size_t stop)
{
    constexpr std::size_t kPiece = LineBlock::kPieceSize;
    const std::string_view bytes = block.Bytes();
    const auto pieces = PiecesEndingPast(block.HighPieces(), kPiece, begin);
    auto piece = pieces.begin();
    while (piece != pieces.end() && *piece < stop) {
        // The text starts in a run of adjoining pieces, but its bytes after
        // the first may be ASCII and run on into the piece after the run.
        const std::size_t runBegin = std::max(*piece, begin);
        std::size_t runEnd = *piece;
        for (; piece != pieces.end() && *piece == runEnd; ++piece)
            runEnd += kPiece;
        runEnd = std::min({runEnd + text.size() - 1, stop, bytes.size()});
        if (runBegin >= runEnd)
            continue;
        const std::size_t at =
            text::IndexOfInUpper(bytes.substr(runBegin, runEnd - runBegin), text);
        if (at != kNone)
            return runBegin + at;
    }
    return kNone;
}

} // namespace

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
    std::size_t first = kNone;
    for (Search &search : searches_) {
        // Nothing found after the best so far is of use.
        const std::size_t before = first == kNone ? stop : std::min(stop, first + 1);
        first = std::min(first, FirstHit(search, block, begin, before));
    }
    if (first >= stop)
        return end;
    return std::clamp(block.LineAt(first, from), from, end);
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
        return search.Hit != kNone && search.Hit + search.Text.size() <= stop ? search.Hit : kNone;
    std::size_t found = kNone;
    if (static_cast<unsigned char>(search.Text[0]) >= 0x80) {
        found = FirstBeyondAscii(block, search.Text, begin, stop);
    } else {
        const std::size_t at =
            text::IndexOfInUpper(block.Bytes().substr(begin, stop - begin), search.Text);
        found = at == kNone ? kNone : begin + at;
    }
    search.Bytes = block.Bytes().data();
    search.FirstLine = block.FirstLine();
    search.From = begin;
    search.To = stop;
    search.Hit = found;
    return found;
}
