#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// Every line of an imported log, in file order and as read. The file's bytes
// are kept in one buffer with an index of line ends, so a log costs its size
// plus eight bytes a line, and no string per line.
class LogLines {
public:
    LogLines() = default;
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    std::int64_t Count() const { return static_cast<std::int64_t>(ends_.Size()); }
    bool Empty() const { return ends_.Size() == 0; }

    // Line `index` (0-based) without its line end.
    std::string_view operator[](std::int64_t index) const
    {
        const std::uint64_t end = ends_[static_cast<std::size_t>(index)];
        return {bytes_.get() + StartAfter(index),
                static_cast<std::size_t>(end - StartAfter(index))};
    }

    // The lines of `data` by the line rules of a log file: a line ends at CR,
    // an LF right after the CR belongs to that line end, a lone LF stays in the
    // line, Ctrl+Z ends the data, and a final line end adds no empty line.
    static std::shared_ptr<LogLines> FromText(std::string_view data);

    // The incremental form used by the reader: Index() scans the bytes that
    // were appended since the last call, Finish() closes the last line.
    class Builder;

private:
    // Memory for the bytes and the index. Large blocks are aligned to and
    // advised as huge pages: faulting in a gigabyte page by 4 KiB page costs
    // more than reading the file.
    struct FreeMemory {
        void operator()(void *memory) const noexcept;
    };
    template <class T> using Memory = std::unique_ptr<T[], FreeMemory>;
    enum class Pages { Small, Huge };
    // `bytes` or more (the size is rounded up to what was allocated). Pages
    // come as they are touched, unless FillIn faults them in first.
    static Memory<char> Allocate(std::size_t &bytes, Pages pages);
    // Faults in [begin, begin + bytes) of huge-page memory for writing.
    static void FillIn(char *begin, std::size_t bytes);

    // The offset of each line's CR, or of the data's end for a last line
    // without one. Kept in fixed blocks, so that growing never copies it and
    // never holds two copies at once.
    class LineEnds {
    public:
        std::uint64_t operator[](std::size_t index) const
        {
            return blocks_[index >> kShift][index & (kBlockEntries - 1)];
        }
        std::size_t Size() const
        {
            return blocks_.empty() ? 0
                                   : (blocks_.size() - 1) * kBlockEntries +
                                         static_cast<std::size_t>(next_ - blocks_.back().get());
        }
        std::uint64_t Back() const { return next_[-1]; }
        void PushBack(std::uint64_t end)
        {
            if (next_ == limit_)
                AddBlock();
            *next_++ = end;
        }
        // The fast way in for a scan: room for `count` entries written at
        // Next() and kept with Advance(), or false when the block is short.
        bool HasRoom(std::size_t count) const
        {
            return static_cast<std::size_t>(limit_ - next_) >= count;
        }
        std::uint64_t *Next() { return next_; }
        void Advance(std::size_t count) { next_ += count; }

    private:
        static constexpr unsigned kShift = 18; // 2 MiB a block
        static constexpr std::size_t kBlockEntries = std::size_t{1} << kShift;
        static constexpr std::size_t kFirstEntries = 512;
        void AddBlock();

        std::vector<Memory<std::uint64_t>> blocks_;
        std::uint64_t *next_ = nullptr;
        std::uint64_t *limit_ = nullptr;
        std::size_t firstEntries_ = 0; // capacity of the first block while it grows
    };

    std::uint64_t StartAfter(std::int64_t index) const
    {
        if (index == 0)
            return 0;
        std::uint64_t start = ends_[static_cast<std::size_t>(index - 1)] + 1;
        if (start < size_ && bytes_[start] == '\n')
            ++start;
        return start;
    }

    Memory<char> bytes_;
    std::size_t size_ = 0;
    LineEnds ends_;
};

class LogLines::Builder {
public:
    // Room for at least `capacity` bytes; more are added as the data grows.
    explicit Builder(std::size_t capacity);

    // Free space to read into: what is left of the buffer, grown only when
    // nothing is left, so a file that keeps its size is never copied.
    std::span<char> FreeSpace();
    // Appends `count` bytes written at FreeSpace(). Returns false when a Ctrl+Z
    // was found: the data ends before it and nothing more may be added.
    bool Commit(std::size_t count);
    std::size_t Size() const { return size_; }

    std::shared_ptr<LogLines> Finish();

private:
    void IndexLineEnds(std::size_t from, std::size_t to);

    Memory<char> bytes_;
    std::size_t capacity_ = 0;
    std::size_t filledIn_ = 0; // bytes of the buffer faulted in
    std::size_t size_ = 0;
    LineEnds ends_;
};
