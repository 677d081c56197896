/*
 * Imports a log in one pass and reads its lines again from their origin when they are asked for.
 * Import scans the input block by block and keeps the line count, the data's size and the byte
 * offset of every kIndexStep-th line. ReadFrom gives out a Reader that opens the origin at the
 * nearest such offset, skips to the wanted line and compares the blocks with what Import kept;
 * operator[] fetches a single line the same way.
 */
#include "log_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "io_error.h"

const char *const kLogFileChanged =
    "The log file has changed since it was imported. Import it again.";

namespace {

constexpr std::size_t kHeadBytes = 20;

class TextInput : public ByteInput {
public:
    explicit TextInput(std::string_view rest) : rest_(rest) {}
    std::size_t Read(char *buffer, std::size_t count) override
    {
        count = std::min(count, rest_.size());
        // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
        if (count > 0)
            std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

private:
    std::string_view rest_;
};

// Text in memory as the origin of a store: it cannot change.
class TextOrigin : public LogOrigin {
public:
    explicit TextOrigin(std::string data) : data_(std::move(data)) {}
    void CheckUnchanged() const override {}
    std::unique_ptr<ByteInput> Open(std::uint64_t offset) const override
    {
        // The input is a view of data_, so it must not outlive this origin.
        return std::make_unique<TextInput>(
            std::string_view(data_).substr(std::min<std::uint64_t>(offset, data_.size())));
    }

private:
    std::string data_;
};

} // namespace

// The store's lines read again. Each block is checked against what the
// import found (the indexed line starts, the line count, the data's size),
// so bytes of a file changed in place are never passed off as the log's.
class LogLines::Reader : public LineSource {
public:
    Reader(const LogLines &log, std::int64_t from, std::size_t readSize)
        : log_(log), first_(std::clamp<std::int64_t>(from, 0, log.count_) / kIndexStep),
          start_(first_ < static_cast<std::int64_t>(log.starts_.size())
                     ? log.starts_[static_cast<std::size_t>(first_)]
                     : log.size_),
          input_(log.origin_->Open(start_)),
          blocks_(*input_, log.size_ - start_, first_ * kIndexStep, readSize),
          reached_(std::clamp<std::int64_t>(from, 0, log.count_))
    {
        blocks_.SkipTo(from);
    }

    const LineBlock *NextBlock() override
    {
        const LineBlock *block = blocks_.NextBlock();
        if (!block) {
            // With `from` at or past count_, reached_ begins at count_, so a reading with no lines
            // left ends here without an error.
            if (blocks_.Consumed() != log_.size_ - start_ || blocks_.StoppedAtCtrlZ() ||
                reached_ != log_.count_)
                throw IoError(kLogFileChanged);
            return nullptr;
        }
        const std::uint64_t offset = start_ + blocks_.Consumed();
        if (block->EndLine() > log_.count_)
            throw IoError(kLogFileChanged);
        for (std::int64_t line = (block->FirstLine() + kIndexStep - 1) / kIndexStep * kIndexStep;
             line < block->EndLine(); line += kIndexStep) {
            if (offset + block->OffsetOf(line) !=
                log_.starts_[static_cast<std::size_t>(line / kIndexStep)])
                throw IoError(kLogFileChanged);
        }
        reached_ = block->EndLine();
        return block;
    }

private:
    const LogLines &log_;
    std::int64_t first_; // the index entry the reading starts at
    std::uint64_t start_;
    std::unique_ptr<ByteInput> input_;
    BlockReader blocks_;
    std::int64_t reached_; // the line after the last one read
};

// The source keeps a reference to this log, so the log must outlive it.
std::unique_ptr<LineSource> LogLines::ReadFrom(std::int64_t line, std::size_t readSize) const
{
    return std::make_unique<Reader>(*this, line, readSize);
}

std::string LogLines::operator[](std::int64_t index) const
{
    // The line is at most 63 lines after an indexed one: a short read will
    // mostly do.
    constexpr std::size_t kLookSize = 64 << 10;
    const std::unique_ptr<LineSource> lines = ReadFrom(index, std::min(readSize_, kLookSize));
    const LineBlock *block = lines->NextBlock();
    if (!block || block->FirstLine() != index)
        throw IoError(kLogFileChanged);
    // Copied, because the reader that holds the block is destroyed on return.
    return std::string(block->Line(index));
}

std::shared_ptr<LogLines> LogLines::Import(std::shared_ptr<const LogOrigin> origin,
                                           ByteInput &input, std::uint64_t limit, ByteInput *rest,
                                           std::size_t readSize)
{
    std::shared_ptr<LogLines> lines(new LogLines());
    lines->origin_ = std::move(origin);
    lines->readSize_ = readSize;
    BlockReader blocks(input, limit, 0, readSize);
    while (const LineBlock *block = blocks.NextBlock()) {
        const std::uint64_t offset = blocks.Consumed();
        if (block->FirstLine() == 0)
            lines->head_ = block->Line(0).substr(0, kHeadBytes);
        for (std::int64_t line = (block->FirstLine() + kIndexStep - 1) / kIndexStep * kIndexStep;
             line < block->EndLine(); line += kIndexStep)
            lines->starts_.push_back(offset + block->OffsetOf(line));
        lines->count_ = block->EndLine();
    }
    lines->size_ = blocks.Consumed();
    char probe = 0;
    // The extra byte is asked for only if the import used up the whole limit without a Ctrl+Z; it
    // is taken from `rest` and dropped.
    lines->grew_ =
        rest && !blocks.StoppedAtCtrlZ() && lines->size_ == limit && rest->Read(&probe, 1) > 0;
    return lines;
}

std::shared_ptr<LogLines> LogLines::FromText(std::string_view data, std::size_t readSize)
{
    return FromOwnedText(std::string(data), readSize);
}

std::shared_ptr<LogLines> LogLines::FromOwnedText(std::string data, std::size_t readSize)
{
    const std::uint64_t size = data.size();
    auto origin = std::make_shared<TextOrigin>(std::move(data));
    const std::unique_ptr<ByteInput> input = origin->Open(0);
    // Moving the pointer leaves the text where it is, so `input` stays valid while Import reads,
    // with the new store owning the origin.
    return Import(std::move(origin), *input, size, nullptr, readSize);
}
