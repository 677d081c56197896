#include "line_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = '\r';

} // namespace

BlockReader::BlockReader(ByteInput &input, std::uint64_t limit, std::int64_t firstLine,
                         std::size_t readSize)
    : input_(input), left_(limit), readSize_(std::max<std::size_t>(readSize, 1)),
      nextLine_(firstLine), skipTo_(firstLine)
{
}

const LineBlock *BlockReader::NextBlock()
{
    do {
        if (!NextCut())
            return nullptr;
    } while (halves_[current_].Block.Empty());
    return &halves_[current_].Block;
}

// Carries what follows the block handed out last into the other half,
// leaving that block as it is.
void BlockReader::KeepRest()
{
    const char *const rest = halves_[current_].Buffer.get() + cut_;
    const std::size_t restSize = size_ - cut_;
    current_ ^= 1;
    consumed_ += cut_;
    cut_ = size_ = 0;
    Reserve(std::max(restSize, readSize_));
    if (restSize > 0)
        std::memcpy(halves_[current_].Buffer.get(), rest, restSize);
    size_ = restSize;
}

// Drops the block handed out last and cuts the next one; false when the data
// is used up.
bool BlockReader::NextCut()
{
    if (cut_ > 0)
        KeepRest();
    std::size_t want = readSize_;
    for (;;) {
        // A read that comes back short (a pipe holding no more for now) hands
        // out the lines that have come rather than wait for a full block.
        bool arrived = false;
        while (!atEnd_ && size_ < want && !arrived)
            arrived = !ReadMore(want);
        cut_ = atEnd_ ? size_ : CutPoint();
        if (cut_ > 0 || atEnd_)
            break;
        // No line ends in the buffer: a line longer than a read.
        if (size_ >= want)
            want = size_ * 2;
    }
    if (cut_ == 0)
        return false;

    endCount_ = 0;
    IndexLineEnds(cut_);
    // Text after the last line end (beyond the LF that may belong to it) is
    // a last line without a line end.
    if (atEnd_) {
        std::size_t tail = 0;
        if (endCount_ != 0) {
            tail = Ends()[endCount_ - 1] + 1;
            if (tail < cut_ && Buffer().get()[tail] == '\n')
                ++tail;
        }
        if (tail < cut_) {
            Ends().resize(std::max(Ends().size(), endCount_ + 1));
            Ends()[endCount_++] = cut_;
        }
    }
    LineBlock &block = Block();
    block.bytes_ = Buffer().get();
    block.size_ = cut_;
    block.ends_ = Ends().data();
    block.count_ = endCount_;
    block.base_ = nextLine_;
    nextLine_ += static_cast<std::int64_t>(endCount_);
    block.firstLine_ = std::clamp(skipTo_, block.base_, nextLine_);
    return true;
}

bool BlockReader::ReadMore(std::size_t want)
{
    if (left_ == 0) {
        atEnd_ = true;
        return true;
    }
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(want - size_, left_));
    Reserve(size_ + room);
    char *const fresh = Buffer().get() + size_;
    std::size_t got = input_.Read(fresh, room);
    if (got == 0) {
        atEnd_ = true;
        return true;
    }
    const bool full = got == room;
    left_ -= got;
    if (const void *z = std::memchr(fresh, kCtrlZ, got)) {
        got = static_cast<std::size_t>(static_cast<const char *>(z) - fresh);
        atEnd_ = ctrlZ_ = true;
    }
    size_ += got;
    return full;
}

void BlockReader::Reserve(std::size_t bytes)
{
    if (bytes <= halves_[current_].Capacity)
        return;
    ReadBuffer bigger = MakeReadBuffer(bytes);
    if (size_ > 0)
        std::memcpy(bigger.get(), Buffer().get(), size_);
    Buffer() = std::move(bigger);
    halves_[current_].Capacity = bytes;
}

// After the last line end whose LF, if any, is in the buffer; 0 when there
// is none.
std::size_t BlockReader::CutPoint() const
{
    if (size_ < 2)
        return 0;
    const void *cr = ::memrchr(Buffer().get(), kCr, size_ - 1);
    if (!cr)
        return 0;
    std::size_t cut = static_cast<std::size_t>(static_cast<const char *>(cr) - Buffer().get()) + 1;
    if (Buffer().get()[cut] == '\n')
        ++cut;
    return cut;
}

// Records the offset of every CR in [0, to).
void BlockReader::IndexLineEnds(std::size_t to)
{
    const char *const base = Buffer().get();
    std::size_t at = 0;
    halves_[current_].HighPieces.clear();
#if defined(__SSE2__)
    // 64 bytes at a time into a bit mask: lines are short, so a call to
    // memchr per line would cost more than the scan itself. The pieces with
    // bytes beyond ASCII are noted (and checked) on the way, while at hand.
    const __m128i cr = _mm_set1_epi8(kCr);
    __m128i high = _mm_setzero_si128();
    auto crMask = [&](std::size_t offset) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + offset));
        high = _mm_or_si128(high, chunk);
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr))));
    };
    for (; to - at >= 64; at += 64) {
        high = _mm_setzero_si128();
        std::uint64_t mask =
            crMask(at) | crMask(at + 16) << 16 | crMask(at + 32) << 32 | crMask(at + 48) << 48;
        if (_mm_movemask_epi8(high) != 0)
            NoteHighPiece(at, LineBlock::kPieceSize);
        if (Ends().size() < endCount_ + 64)
            Ends().resize(std::max<std::size_t>(2 * Ends().size(), 4096));
        // Four offsets are written whatever the count (a chunk rarely holds
        // more), which spares a mispredicted branch per line; those past the
        // count are overwritten later.
        std::size_t *out = Ends().data() + endCount_;
        std::size_t count = 0;
        for (std::size_t k = 0; k < 4; ++k, mask &= mask - 1) {
            out[k] = at + static_cast<std::size_t>(std::countr_zero(mask));
            count += mask != 0;
        }
        for (; mask != 0; mask &= mask - 1)
            out[count++] = at + static_cast<std::size_t>(std::countr_zero(mask));
        endCount_ += count;
    }
#endif
    // The rest (all of it without SSE2), piece by piece.
    for (std::size_t piece = at; piece < to; piece += LineBlock::kPieceSize) {
        const std::size_t size = std::min(LineBlock::kPieceSize, to - piece);
        if (HasNonAscii(std::string_view(base + piece, size)))
            NoteHighPiece(piece, size);
    }
    Block().highPieces_ = halves_[current_].HighPieces;
    while (const void *found = std::memchr(base + at, kCr, to - at)) {
        const auto offset = static_cast<std::size_t>(static_cast<const char *>(found) - base);
        if (Ends().size() <= endCount_)
            Ends().resize(std::max<std::size_t>(2 * Ends().size(), 4096));
        Ends()[endCount_++] = offset;
        at = offset + 1;
    }
}

void BlockReader::NoteHighPiece(std::size_t at, std::size_t size)
{
    halves_[current_].HighPieces.push_back(at);
    if (utf8_)
        utf8_->ScanPiece(std::string_view(Buffer().get(), cut_), at, size);
}
