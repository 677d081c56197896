#include "log_lines.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCr = '\r';

constexpr std::size_t kHugePage = std::size_t{2} << 20;

} // namespace

void LogLines::FreeMemory::operator()(void *memory) const noexcept
{
    std::free(memory);
}

LogLines::Memory<char> LogLines::Allocate(std::size_t &bytes, Pages pages)
{
    bytes = std::max<std::size_t>(bytes, 1);
    if (bytes < kHugePage || pages == Pages::Small) {
        void *memory = std::malloc(bytes);
        if (!memory)
            throw std::bad_alloc();
        return Memory<char>(static_cast<char *>(memory));
    }
    bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void *memory = std::aligned_alloc(kHugePage, bytes);
    if (!memory)
        throw std::bad_alloc();
#if defined(__linux__)
    // Both are advice: where the system refuses, the pages come one by one
    // as they are written.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return Memory<char>(static_cast<char *>(memory));
}

void LogLines::FillIn(char *begin, std::size_t bytes)
{
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
    // Advice too: refused, the pages come as the read writes them.
    ::madvise(begin, bytes, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

void LogLines::LineEnds::AddBlock()
{
    // The first block starts small and doubles up to a full block, so that a
    // short log costs little; the later blocks are full, in huge pages.
    if (blocks_.size() == 1 && firstEntries_ < kBlockEntries) {
        std::size_t bytes = 2 * firstEntries_ * sizeof(std::uint64_t);
        Memory<char> bigger = Allocate(bytes, Pages::Small);
        std::memcpy(bigger.get(), blocks_[0].get(), firstEntries_ * sizeof(std::uint64_t));
        blocks_[0].reset(reinterpret_cast<std::uint64_t *>(bigger.release()));
        next_ = blocks_[0].get() + firstEntries_;
        firstEntries_ *= 2;
        limit_ = blocks_[0].get() + firstEntries_;
        return;
    }
    const bool first = blocks_.empty();
    const std::size_t entries = first ? kFirstEntries : kBlockEntries;
    std::size_t bytes = entries * sizeof(std::uint64_t);
    Memory<char> block = Allocate(bytes, first ? Pages::Small : Pages::Huge);
    blocks_.emplace_back(reinterpret_cast<std::uint64_t *>(block.release()));
    next_ = blocks_.back().get();
    limit_ = next_ + entries;
    if (first)
        firstEntries_ = entries;
}

LogLines::Builder::Builder(std::size_t capacity) : capacity_(capacity)
{
    bytes_ = Allocate(capacity_, Pages::Huge);
}

std::span<char> LogLines::Builder::FreeSpace()
{
    if (size_ == capacity_) {
        std::size_t grown = capacity_ + std::max<std::size_t>(capacity_ / 2, 1u << 20);
        Memory<char> bigger = Allocate(grown, Pages::Huge);
        std::memcpy(bigger.get(), bytes_.get(), size_);
        bytes_ = std::move(bigger);
        capacity_ = grown;
        filledIn_ = size_;
    }
    // The next pages are faulted in, a stretch at a time, before the read
    // writes them: a read that faults them in itself is slower, and all at
    // once would keep the caller from its progress reports meanwhile.
    constexpr std::size_t kFillAhead = std::size_t{32} << 20;
    if (capacity_ >= kHugePage && filledIn_ < size_ + kFillAhead / 2 && filledIn_ < capacity_) {
        const std::size_t from = filledIn_ / kHugePage * kHugePage;
        const std::size_t to = std::min(capacity_, (size_ + kFillAhead) / kHugePage * kHugePage);
        if (to > from)
            FillIn(bytes_.get() + from, to - from);
        filledIn_ = std::max(filledIn_, to);
    }
    return {bytes_.get() + size_, capacity_ - size_};
}

// Records the offset of every CR in [from, to).
void LogLines::Builder::IndexLineEnds(std::size_t from, std::size_t to)
{
    const char *const base = bytes_.get();
    std::size_t at = from;
#if defined(__SSE2__)
    // 64 bytes at a time into a bit mask: lines are short, so a call to
    // memchr per line would cost more than the scan itself.
    const __m128i cr = _mm_set1_epi8(kCr);
    auto crMask = [&](std::size_t offset) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(base + offset));
        return static_cast<std::uint64_t>(
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr))));
    };
    for (; to - at >= 64; at += 64) {
        std::uint64_t mask =
            crMask(at) | crMask(at + 16) << 16 | crMask(at + 32) << 32 | crMask(at + 48) << 48;
        if (!ends_.HasRoom(64)) {
            for (; mask != 0; mask &= mask - 1)
                ends_.PushBack(at + static_cast<std::size_t>(std::countr_zero(mask)));
            continue;
        }
        // Four offsets are written whatever the count (a chunk rarely holds
        // more), which spares a mispredicted branch per line; those past the
        // count are overwritten later.
        std::uint64_t *out = ends_.Next();
        std::size_t count = 0;
        for (std::size_t k = 0; k < 4; ++k, mask &= mask - 1) {
            out[k] = at + static_cast<std::size_t>(std::countr_zero(mask));
            count += mask != 0;
        }
        for (; mask != 0; mask &= mask - 1)
            out[count++] = at + static_cast<std::size_t>(std::countr_zero(mask));
        ends_.Advance(count);
    }
#endif
    while (const void *found = std::memchr(base + at, kCr, to - at)) {
        const auto offset = static_cast<std::size_t>(static_cast<const char *>(found) - base);
        ends_.PushBack(offset);
        at = offset + 1;
    }
}

bool LogLines::Builder::Commit(std::size_t count)
{
    char *const block = bytes_.get() + size_;
    bool more = true;
    if (const void *z = std::memchr(block, kCtrlZ, count)) {
        count = static_cast<std::size_t>(static_cast<const char *>(z) - block);
        more = false;
    }
    IndexLineEnds(size_, size_ + count);
    size_ += count;
    return more;
}

std::shared_ptr<LogLines> LogLines::Builder::Finish()
{
    // Text after the last line end (beyond the LF that may belong to it) is
    // a last line without a line end.
    std::uint64_t tail = 0;
    if (ends_.Size() != 0) {
        tail = ends_.Back() + 1;
        if (tail < size_ && bytes_[tail] == '\n')
            ++tail;
    }
    if (tail < size_)
        ends_.PushBack(size_);

    auto lines = std::make_shared<LogLines>();
    lines->bytes_ = std::move(bytes_);
    lines->size_ = size_;
    lines->ends_ = std::move(ends_);
    ends_ = LineEnds();
    capacity_ = size_ = filledIn_ = 0;
    return lines;
}

std::shared_ptr<LogLines> LogLines::FromText(std::string_view data)
{
    Builder builder(data.size());
    if (!data.empty())
        std::memcpy(builder.FreeSpace().data(), data.data(), data.size());
    builder.Commit(data.size());
    return builder.Finish();
}
