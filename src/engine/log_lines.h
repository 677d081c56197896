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

    std::int64_t Count() const { return static_cast<std::int64_t>(ends_.size()); }
    bool Empty() const { return ends_.empty(); }

    // Line `index` (0-based) without its line end.
    std::string_view operator[](std::int64_t index) const
    {
        const std::uint64_t end = ends_[static_cast<std::size_t>(index)];
        return {bytes_.get() + StartAfter(index), static_cast<std::size_t>(end - StartAfter(index))};
    }

    // The lines of `data` by the line rules of a log file: a line ends at CR,
    // an LF right after the CR belongs to that line end, a lone LF stays in the
    // line, Ctrl+Z ends the data, and a final line end adds no empty line.
    static std::shared_ptr<LogLines> FromText(std::string_view data);

    // The incremental form used by the reader: Index() scans the bytes that
    // were appended since the last call, Finish() closes the last line.
    class Builder;

private:
    std::uint64_t StartAfter(std::int64_t index) const
    {
        if (index == 0)
            return 0;
        std::uint64_t start = ends_[static_cast<std::size_t>(index - 1)] + 1;
        if (start < size_ && bytes_[start] == '\n')
            ++start;
        return start;
    }

    std::unique_ptr<char[]> bytes_;
    std::size_t size_ = 0;
    // The offset of each line's CR, or of the data's end for a last line
    // without one.
    std::vector<std::uint64_t> ends_;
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
    std::unique_ptr<char[]> bytes_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
    std::vector<std::uint64_t> ends_;
};
