#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "store/huge_pages.h"
#include "store/line_end_rule.h"
#include "text/utf8_check.h"

// Bytes of a log as they come: from the log file, from memory, from a stream.
class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Up to `count` bytes into `buffer`; 0 at the end. Throws IoError when the
    // bytes cannot be had.
    virtual std::size_t Read(char *buffer, std::size_t count) = 0;
};

// A run of consecutive whole lines of a log, by the line rules of a log file:
// a line ends at the byte of the log's LineEndRule (under the CR rule an LF
// right after the CR belongs to that line end), and a final line end adds no
// empty line. Its views are valid only until its source reads the next
// block.
class LineBlock {
public:
    std::int64_t FirstLine() const { return firstLine_; }
    std::int64_t EndLine() const { return base_ + static_cast<std::int64_t>(count_); }
    bool Empty() const { return EndLine() == firstLine_; }

    // Line `line` (its number in the log, FirstLine() <= line < EndLine())
    // without its line end.
    std::string_view Line(std::int64_t line) const
    {
        const auto entry = static_cast<std::size_t>(line - base_);
        const std::size_t start = StartOf(entry);
        return {bytes_ + start, ends_[entry] - start};
    }
    // The block's bytes, line ends included: a search can run over many
    // lines at once.
    std::string_view Bytes() const { return {bytes_, size_}; }
    // Where the pieces of Bytes() that hold bytes beyond ASCII start, in
    // order: pieces are 64 bytes long, the last one may be shorter. A
    // character beyond ASCII lies within a run of such pieces.
    std::span<const std::size_t> HighPieces() const { return highPieces_; }
    static constexpr std::size_t kPieceSize = Utf8Check::kPieceSize;
    // Where line `line` starts in the block's bytes.
    std::size_t OffsetOf(std::int64_t line) const
    {
        return StartOf(static_cast<std::size_t>(line - base_));
    }
    // Where Bytes() start in the data its reader cuts.
    std::uint64_t Start() const { return start_; }
    // The line whose bytes, line end included, hold `offset`, which lies at
    // or after the start of line `from`. It is looked for from there in
    // growing steps: a search for the next line worth a look finds it near.
    std::int64_t LineAt(std::size_t offset, std::int64_t from) const
    {
        std::size_t low = static_cast<std::size_t>(from - base_);
        std::size_t step = 1;
        // The lines before `low` end before `offset`; once the loop ends the
        // line is by low + step - 1, or past the block.
        while (low + step < count_ && ends_[low + step - 1] < offset) {
            low += step;
            step *= 2;
        }
        const std::size_t *const high = ends_ + std::min(low + step, count_);
        return base_ + (std::lower_bound(ends_ + low, high, offset) - ends_);
    }

private:
    friend class BlockReader;

    std::size_t StartOf(std::size_t entry) const
    {
        if (entry == 0)
            return 0;
        std::size_t start = ends_[entry - 1] + 1;
        if (rule_ == LineEndRule::Cr && start < size_ && bytes_[start] == '\n')
            ++start;
        return start;
    }

    const char *bytes_ = nullptr;
    std::size_t size_ = 0;
    std::uint64_t start_ = 0;
    // The offset of each line's line end byte, or of the data's end for a
    // last line without one.
    const std::size_t *ends_ = nullptr;
    std::size_t count_ = 0;
    std::int64_t base_ = 0; // the line of ends_[0]
    std::int64_t firstLine_ = 0;
    std::span<const std::size_t> highPieces_;
    LineEndRule rule_ = LineEndRule::Cr;
};

// Where a pass takes its lines: the log store, or a stream.
class LineSource {
public:
    virtual ~LineSource() = default;
    // The next block, or nullptr after the last. The block and every view
    // into it stay valid until the next call.
    virtual const LineBlock *NextBlock() = 0;
};

// A source whose blocks come in two steps, which may run on two threads
// (ReadAheadLines): one brings a block's bytes and finds the line ends of a
// part of them, the other finds the rest, so that neither thread does all
// the work on the bytes.
class TwoStepLineSource : public LineSource {
public:
    // The parts of a block whose line ends ReadBytes may find already.
    static constexpr int kShares = 16;

    // The next block's bytes, with the line ends of about `shares`
    // sixteenths of them found; nullptr after the last. The block before it
    // may be in FindLines meanwhile.
    virtual LineBlock *ReadBytes(int shares) = 0;
    // Finds the lines of what ReadBytes gave, each in turn, and returns the
    // block; nullptr after the last (given nullptr). The block may be empty.
    virtual const LineBlock *FindLines(LineBlock *read) = 0;

    // Both steps on one thread; empty blocks are passed over.
    const LineBlock *NextBlock() final;
};

// Shown every block an import reads, in order, on the reading thread. It may
// go on working on a block (on a thread of its own) until its next Take
// returns, or its Release: the block stays valid that long, as a
// BlockReader's do.
class BlockObserver {
public:
    virtual ~BlockObserver() = default;
    virtual void Take(const LineBlock &block) = 0;
    // The import is done with its blocks, on every way out: the last one
    // must be let go before this returns.
    virtual void Release() noexcept = 0;
};

// Lets the observer's last block go, on every way out of a scope that ends
// before the reader that holds the block.
struct ObserverRelease {
    BlockObserver *Observer;
    explicit ObserverRelease(BlockObserver *observer) : Observer(observer) {}
    ObserverRelease(const ObserverRelease &) = delete;
    ObserverRelease &operator=(const ObserverRelease &) = delete;
    ~ObserverRelease()
    {
        if (Observer)
            Observer->Release();
    }
};

// Cuts bytes into blocks of whole lines, in large reads. Only the last
// partial line of a read is carried into the next block, so memory is one
// block plus the longest line. A read that brings less than it asked for
// ends the block, so lines that trickle in through a pipe are handed out as
// they come. The data ends at the first Ctrl+Z, at the end of the input,
// or after `limit` bytes. Blocks are cut in two buffers in turn: a block
// stays valid until the second call after the one that gave it, so that one
// thread can work on it while another reads the next (ReadAheadLines). The
// reads and the cuts are the first step; the second, which finds the lines,
// owns what numbers them and checks their bytes.
class BlockReader : public TwoStepLineSource {
public:
    static constexpr std::size_t kReadSize = std::size_t{8} << 20;

    // `firstLine` numbers the lines; the input starts where a line does.
    // Reads are `readSize` bytes, or more for a longer line. The lines end by
    // `rule`, the one decided for the whole log.
    BlockReader(ByteInput &input, std::uint64_t limit, std::int64_t firstLine = 0,
                std::size_t readSize = kReadSize, LineEndRule rule = LineEndRule::Cr);
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    LineBlock *ReadBytes(int shares) override;
    const LineBlock *FindLines(LineBlock *read) override;

    // Leaves out the block's lines before `line` (in this block or later).
    void SkipTo(std::int64_t line) { skipTo_ = line; }
    // Bytes of the data before the block read last (after it, once
    // ReadBytes has returned nullptr).
    std::uint64_t Consumed() const { return consumed_; }
    // True once a Ctrl+Z ended the data.
    bool StoppedAtCtrlZ() const { return ctrlZ_; }
    // Hands `check` each piece with bytes beyond ASCII while the line ends
    // are looked for: the bytes are at hand then. All of them are looked for
    // in the second step, which sees the blocks in order, whatever thread
    // the first step of the next block runs on.
    void CheckUtf8(Utf8Check &check) { utf8_ = &check; }

private:
    struct Half {
        ReadBuffer Buffer;
        std::size_t Capacity = 0;
        // Line ends of its block, with room to spare for the scan's wide
        // writes.
        std::vector<std::size_t> Ends;
        // Where its 64-byte pieces with bytes beyond ASCII start.
        std::vector<std::size_t> HighPieces;
        LineBlock Block;
        // The data ends with its block.
        bool Last = false;
        // Its line ends found so far: in its first Indexed bytes, Count.
        std::size_t Indexed = 0;
        std::size_t Count = 0;
    };

    // False when the read brought fewer bytes than it asked for.
    bool ReadMore(std::size_t want);
    void Reserve(std::size_t bytes);
    void KeepRest();
    std::size_t CutPoint() const;
    // The line ends of the half's block on from where they were found last,
    // up to `to`: a multiple of 64 bytes, or the block's end.
    void IndexLineEnds(Half &half, std::size_t to);
    void NoteHighPiece(Half &half, std::size_t at, std::size_t size);

    ByteInput &input_;
    std::uint64_t left_; // bytes the limit still allows
    std::size_t readSize_;
    LineEndRule rule_;
    Half halves_[2];
    // The first step's: the half it reads into, and what that holds.
    int current_ = 0;
    ReadBuffer &Buffer() { return halves_[current_].Buffer; }
    const ReadBuffer &Buffer() const { return halves_[current_].Buffer; }
    std::size_t size_ = 0; // bytes in the current half's buffer
    std::size_t cut_ = 0;  // bytes of the block read last
    bool atEnd_ = false;
    bool ctrlZ_ = false;
    std::uint64_t consumed_ = 0;
    // The second step's.
    std::int64_t nextLine_ = 0;
    std::int64_t skipTo_ = 0;
    Utf8Check *utf8_ = nullptr;
};
