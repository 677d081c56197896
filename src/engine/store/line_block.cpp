#include "store/line_block.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "store/line_ends.h"

BlockReader::BlockReader(ByteInput &input, std::uint64_t limit, std::int64_t firstLine,
                         std::size_t readSize, LineEndRule rule)
    : input_(input), left_(limit), readSize_(std::max<std::size_t>(readSize, 1)), rule_(rule),
      nextLine_(firstLine), skipTo_(firstLine)
{
}

const LineBlock *TwoStepLineSource::NextBlock()
{
    for (;;) {
        const LineBlock *block = FindLines(ReadBytes(kShares));
        if (!block || !block->Empty())
            return block;
    }
}

// Carries what follows the block read last into the other half, leaving
// that block as it is.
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

// Drops the block read last and cuts the next one; nullptr when the data is
// used up.
LineBlock *BlockReader::ReadBytes(int shares)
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
        return nullptr;
    Half &half = halves_[current_];
    half.Last = atEnd_;
    half.Block.bytes_ = half.Buffer.get();
    half.Block.size_ = cut_;
    half.Block.start_ = consumed_;
    half.Block.rule_ = rule_;
    half.Indexed = half.Count = 0;
    half.HighPieces.clear();
    // A part short of the whole ends on a chunk's boundary. The UTF-8 check
    // must see the pieces in order, on one thread: only the second step is
    // bound to that, so it finds all the line ends then.
    const auto part = utf8_ ? 0 : static_cast<std::size_t>(std::clamp(shares, 0, kShares));
    const std::size_t chunks = cut_ / line_ends::kChunkSize;
    IndexLineEnds(half, part == kShares ? cut_ : chunks * part / kShares * line_ends::kChunkSize);
    return &half.Block;
}

const LineBlock *BlockReader::FindLines(LineBlock *read)
{
    if (!read)
        return nullptr;
    Half &half = read == &halves_[0].Block ? halves_[0] : halves_[1];
    LineBlock &block = half.Block;
    if (half.Indexed < block.size_)
        IndexLineEnds(half, block.size_);
    std::size_t count = half.Count;
    // Text after the last line end (beyond the LF that may belong to it) is
    // a last line without a line end.
    block.ends_ = half.Ends.data();
    if (half.Last && block.StartOf(count) < block.size_) {
        half.Ends.resize(std::max(half.Ends.size(), count + 1));
        half.Ends[count++] = block.size_;
        block.ends_ = half.Ends.data();
    }
    block.count_ = count;
    block.base_ = nextLine_;
    nextLine_ += static_cast<std::int64_t>(count);
    block.firstLine_ = std::clamp(skipTo_, block.base_, nextLine_);
    return &block;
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
// is none. A CR as the last byte may yet be followed by its LF.
std::size_t BlockReader::CutPoint() const
{
    const bool cr = rule_ == LineEndRule::Cr;
    if (size_ < (cr ? 2u : 1u))
        return 0;
    const void *end = ::memrchr(Buffer().get(), LineEndByte(rule_), cr ? size_ - 1 : size_);
    if (!end)
        return 0;
    std::size_t cut = static_cast<std::size_t>(static_cast<const char *>(end) - Buffer().get()) + 1;
    if (cr && Buffer().get()[cut] == '\n')
        ++cut;
    return cut;
}

// Records the offset of every line end of the half's block in [Indexed, to).
void BlockReader::IndexLineEnds(Half &half, std::size_t to)
{
    const char *const base = half.Block.bytes_;
    std::vector<std::size_t> &ends = half.Ends;
    std::size_t count = half.Count;
    std::size_t at = half.Indexed;
    // A run of chunks at a time, as many as the table has room for should
    // each chunk be all line ends; it grows as it fills, so that a short
    // block (a single line read again) makes a small one. The pieces with
    // bytes beyond ASCII are noted (and checked) on the way, while at hand.
    constexpr std::size_t kRun = 256;
    constexpr std::size_t kChunk = line_ends::kChunkSize;
    std::uint64_t beyondAscii[kRun / 64];
    while (to - at >= kChunk) {
        if (ends.size() < count + kChunk)
            ends.resize(std::max<std::size_t>(2 * ends.size(), 4096));
        const std::size_t chunks =
            std::min({kRun, (to - at) / kChunk, (ends.size() - count) / kChunk});
        const std::size_t most = chunks * kChunk;
        const std::size_t *const last =
            line_ends::Find(base + at, chunks, at, ends.data() + count, beyondAscii, rule_);
        count = static_cast<std::size_t>(last - ends.data());
        for (std::size_t word = 0; word * 64 < chunks; ++word)
            for (std::uint64_t bits = beyondAscii[word]; bits != 0; bits &= bits - 1)
                NoteHighPiece(half,
                              at + (word * 64 + static_cast<std::size_t>(std::countr_zero(bits))) *
                                       kChunk,
                              LineBlock::kPieceSize);
        at += most;
    }
    // The rest of the block, under 64 bytes.
    if (to == half.Block.size_) {
        if (at < to && HasNonAscii(std::string_view(base + at, to - at)))
            NoteHighPiece(half, at, to - at);
        half.Block.highPieces_ = half.HighPieces;
        while (const void *found = std::memchr(base + at, LineEndByte(rule_), to - at)) {
            const auto offset = static_cast<std::size_t>(static_cast<const char *>(found) - base);
            if (ends.size() <= count)
                ends.resize(std::max<std::size_t>(2 * ends.size(), 4096));
            ends[count++] = offset;
            at = offset + 1;
        }
        at = to;
    }
    half.Count = count;
    half.Indexed = at;
}

void BlockReader::NoteHighPiece(Half &half, std::size_t at, std::size_t size)
{
    half.HighPieces.push_back(at);
    if (utf8_)
        utf8_->ScanPiece(half.Block.Bytes(), at, size);
}
