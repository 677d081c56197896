#include "store/log_lines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>

#include "store/io_error.h"
#include "store/prefixed_input.h"
#include "store/utf16_input.h"
#include "text/utf16_text.h"
#include "text/utf8_check.h"

const char *const kLogFileChanged =
    "The log file has changed since it was imported. Import it again.";
const char *const kLogChangedWhileRead = "the log changed while it was read";

namespace {

constexpr std::size_t kMarkBytes = 3; // the longest byte order mark

class TextInput : public ByteInput {
public:
    explicit TextInput(std::string_view rest) : rest_(rest) {}
    std::size_t Read(char *buffer, std::size_t count) override
    {
        count = std::min(count, rest_.size());
        if (count > 0)
            std::memcpy(buffer, rest_.data(), count);
        rest_.remove_prefix(count);
        return count;
    }

private:
    std::string_view rest_;
};

// A UTF-16 file read again from a place where a character starts.
class Utf16FileInput : public ByteInput {
public:
    Utf16FileInput(std::unique_ptr<ByteInput> file, std::uint64_t limit, bool bigEndian)
        : file_(std::move(file)), decoded_(*file_, limit, bigEndian)
    {
    }
    std::size_t Read(char *buffer, std::size_t count) override
    {
        return decoded_.Read(buffer, count);
    }

private:
    std::unique_ptr<ByteInput> file_;
    Utf16Input decoded_;
};

// Text in memory as the origin of a store: it cannot change.
class TextOrigin : public LogOrigin {
public:
    explicit TextOrigin(std::string data) : data_(std::move(data)) {}
    void CheckUnchanged() const override {}
    std::optional<std::uint64_t> FollowedSize() const override { return data_.size(); }
    std::unique_ptr<ByteInput> Open(std::uint64_t offset) const override
    {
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
class LogLines::Reader : public TwoStepLineSource {
public:
    Reader(const LogLines &log, std::int64_t from, std::size_t readSize)
        : log_(log), first_(std::clamp<std::int64_t>(from, 0, log.count_) / kIndexStep),
          start_(first_ < static_cast<std::int64_t>(log.starts_.size())
                     ? log.starts_[static_cast<std::size_t>(first_)]
                     : log.size_),
          input_(log.OpenEntry(static_cast<std::size_t>(first_))),
          blocks_(*input_, log.size_ - start_, first_ * kIndexStep, readSize, log.lineEnds_),
          reached_(std::clamp<std::int64_t>(from, 0, log.count_))
    {
        blocks_.SkipTo(from);
    }

    LineBlock *ReadBytes(int shares) override { return blocks_.ReadBytes(shares); }

    const LineBlock *FindLines(LineBlock *read) override
    {
        const LineBlock *block = blocks_.FindLines(read);
        if (!block) {
            if (blocks_.Consumed() != log_.size_ - start_ || blocks_.StoppedAtCtrlZ() ||
                reached_ != log_.count_)
                throw IoError(kLogFileChanged);
            return nullptr;
        }
        const std::uint64_t offset = start_ + block->Start();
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

std::unique_ptr<TwoStepLineSource> LogLines::ReadFrom(std::int64_t line, std::size_t readSize) const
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
    return std::string(block->Line(index));
}

std::uint64_t LogLines::FileOffsetOf(std::size_t entry) const
{
    if (IsUtf16(encoding_))
        return entry < fileStarts_.size() ? fileStarts_[entry] : fileSize_;
    return markSize_ + (entry < starts_.size() ? starts_[entry] : size_);
}

std::unique_ptr<ByteInput> LogLines::OpenEntry(std::size_t entry) const
{
    const std::uint64_t offset = FileOffsetOf(entry);
    std::unique_ptr<ByteInput> file = origin_->Open(offset);
    if (!IsUtf16(encoding_))
        return file;
    return std::make_unique<Utf16FileInput>(std::move(file), fileSize_ - offset,
                                            encoding_ == TextEncoding::Utf16Be);
}

// Indexes the lines of the blocks an import reads. For a UTF-16 file it
// counts the code units the lines came from, so that each indexed line also
// has its place in the file.
class LogLines::Indexer {
public:
    explicit Indexer(LogLines &lines) : lines_(lines) {}

    void Add(const LineBlock &block, std::uint64_t offset)
    {
        const std::string_view data = block.Bytes();
        const bool utf16 = IsUtf16(lines_.encoding_);
        for (std::int64_t line = (block.FirstLine() + kIndexStep - 1) / kIndexStep * kIndexStep;
             line < block.EndLine(); line += kIndexStep) {
            const std::size_t at = block.OffsetOf(line);
            lines_.starts_.push_back(offset + at);
            if (utf16) {
                CountUnits(block, at);
                lines_.fileStarts_.push_back(lines_.markSize_ + 2 * units_);
            }
        }
        if (utf16)
            CountUnits(block, data.size());
        lines_.count_ = block.EndLine();
        counted_ = 0;
    }

private:
    void CountUnits(const LineBlock &block, std::size_t to)
    {
        units_ +=
            Utf16UnitsOf(block.Bytes(), counted_, to, block.HighPieces(), LineBlock::kPieceSize);
        counted_ = to;
    }

    LogLines &lines_;
    std::uint64_t units_ = 0;
    std::size_t counted_ = 0; // in the block in hand
};

std::shared_ptr<LogLines> LogLines::Import(std::shared_ptr<const LogOrigin> origin,
                                           ByteInput &input, std::uint64_t limit, ByteInput *rest,
                                           std::size_t readSize, EncodingChoice encoding,
                                           BlockObserver *observer)
{
    std::shared_ptr<LogLines> lines(new LogLines());
    lines->origin_ = std::move(origin);
    lines->readSize_ = readSize;

    // Only the byte order mark is read ahead: a whole block read into a
    // buffer of its own, then copied, costs the first block its time twice
    // over in fresh memory.
    std::string head =
        ReadHead(input, static_cast<std::size_t>(std::min<std::uint64_t>(limit, kMarkBytes)));
    const std::optional<ByteOrderMark> mark = MarkAtStart(head);
    lines->encoding_ = encoding ? *encoding : mark ? mark->Encoding : TextEncoding::Windows1252;
    lines->markSize_ = mark && mark->Encoding == lines->encoding_ ? mark->Size : 0;
    const bool detect = !encoding && !mark;
    const bool utf16 = IsUtf16(lines->encoding_);

    PrefixInput data(std::move(head), lines->markSize_, input);
    const std::uint64_t dataLimit = limit - lines->markSize_;
    std::optional<Utf16Input> decoded;
    if (utf16)
        decoded.emplace(data, dataLimit, lines->encoding_ == TextEncoding::Utf16Be);
    // The decoder keeps to the file's limit; its UTF-8 is longer or shorter.
    ByteInput &text = decoded ? static_cast<ByteInput &>(*decoded) : data;
    const std::uint64_t textLimit = decoded ? UINT64_MAX : dataLimit;
    // The line ends are decided before the first block is cut, from the
    // text's first bytes, which are then read again.
    LineEndSample sample = ReadLineEndSample(text, textLimit);
    lines->lineEnds_ = sample.Rule;
    PrefixInput sampled(std::move(sample.Bytes), 0, text);
    BlockReader blocks(sampled, textLimit, 0, readSize, lines->lineEnds_);
    const ObserverRelease release(observer);
    Indexer index(*lines);
    Utf8Check utf8;
    if (detect)
        blocks.CheckUtf8(utf8);
    while (const LineBlock *block = blocks.NextBlock()) {
        if (block->FirstLine() == 0)
            lines->head_ = block->Line(0).substr(0, kHeadSize);
        index.Add(*block, blocks.Consumed());
        lines->tail_ = TailOf(*block, blocks.Consumed(), lines->lineEnds_);
        if (observer)
            observer->Take(*block);
    }
    if (detect && utf8.IsUtf8())
        lines->encoding_ = TextEncoding::Utf8;
    lines->size_ = blocks.Consumed();
    lines->fileSize_ = lines->markSize_ + (decoded ? decoded->BytesRead() : lines->size_);
    lines->oddByte_ = decoded && decoded->HadOddByte();
    lines->loneSurrogate_ = decoded && decoded->HadLoneSurrogate();
    lines->endedByCtrlZ_ = blocks.StoppedAtCtrlZ();
    lines->followedSize_ = lines->fileSize_;
    char probe = 0;
    lines->grew_ =
        rest && !blocks.StoppedAtCtrlZ() && lines->fileSize_ == limit && rest->Read(&probe, 1) > 0;
    // UTF-16 is decoded ahead of the lines: where its Ctrl+Z lay is not known.
    if (blocks.StoppedAtCtrlZ() && !decoded && lines->fileSize_ + 1 < limit)
        lines->hiddenByCtrlZ_.emplace(lines->fileSize_, limit - lines->fileSize_ - 1);
    return lines;
}

std::string CtrlZMessage(std::uint64_t at, std::uint64_t after)
{
    return "the log ends at a Ctrl+Z at byte " + std::to_string(at) + "; " + std::to_string(after) +
           " bytes after it are not read";
}

std::shared_ptr<LogLines> LogLines::FromText(std::string_view data, std::size_t readSize,
                                             EncodingChoice encoding, BlockObserver *observer)
{
    return FromOwnedText(std::string(data), readSize, encoding, observer);
}

std::shared_ptr<LogLines> LogLines::FromOwnedText(std::string data, std::size_t readSize,
                                                  EncodingChoice encoding, BlockObserver *observer)
{
    const std::uint64_t size = data.size();
    auto origin = std::make_shared<TextOrigin>(std::move(data));
    const std::unique_ptr<ByteInput> input = origin->Open(0);
    return Import(std::move(origin), *input, size, nullptr, readSize, encoding, observer);
}
