#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "store/line_block.h"
#include "store/line_end_rule.h"
#include "text/text_encoding.h"

// Where a store reads its log's bytes again: the log file, or text in memory.
class LogOrigin {
public:
    virtual ~LogOrigin() = default;
    // Throws IoError(kLogFileChanged) when the bytes are no longer the ones
    // imported, as far as can be told without reading them.
    virtual void CheckUnchanged() const = 0;
    // The bytes from `offset` on, checked as CheckUnchanged does.
    virtual std::unique_ptr<ByteInput> Open(std::uint64_t offset) const = 0;
    // True when `path` names the file the bytes are read from.
    virtual bool IsFile(const std::string &path) const
    {
        (void)path;
        return false;
    }
    // The size of the file now, when its name still names the file imported
    // (which from then on may grow past what was read); else nothing. Text
    // in memory keeps its size.
    virtual std::optional<std::uint64_t> FollowedSize() const = 0;
};

// What a look at a followed log found.
struct LogGrowth {
    enum Kind {
        Unchanged, // no line completed since the last look
        Appended,  // lines [FirstChanged, Count()) are new
        Replaced,  // the file shrank or its name names another file: import it again
    };
    Kind Change = Unchanged;
    // Below the count before the look only when the log's last line, imported
    // without its line end, has been completed since.
    std::int64_t FirstChanged = 0;
};

// Every line of an imported log, in file order. The lines stay in the file:
// the store keeps where every 64th line starts and reads the lines again, in
// large blocks, whenever a pass, a save or a look at one line needs them. So
// a log of any size costs about a byte of memory per 64 bytes of lines.
class LogLines {
public:
    LogLines(const LogLines &) = delete;
    LogLines &operator=(const LogLines &) = delete;

    std::int64_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }
    // Bytes of the log's data: the file up to its first Ctrl+Z.
    std::uint64_t Size() const { return size_; }
    // True when the file grew while it was imported: only the bytes it held
    // when the import opened it were read.
    bool Grew() const { return grew_; }
    // When a Ctrl+Z ended the log before the file's last byte: the Ctrl+Z's
    // offset in the file and the count of bytes after it, which are not read.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> HiddenByCtrlZ() const
    {
        return hiddenByCtrlZ_;
    }
    // Up to the first 20 bytes of the first line, which tell the log's form.
    const std::string &FirstLineHead() const { return head_; }
    // How the log's lines end, decided from its first bytes (see
    // DecideLineEnds) when it was imported.
    LineEndRule LineEnds() const { return lineEnds_; }

    // The encoding the file is in; the lines are its bytes (Windows-1252,
    // UTF-8) or UTF-8 made from it (UTF-16). A byte order mark is not part of
    // the first line.
    TextEncoding Encoding() const { return encoding_; }
    LetterCase Letters() const { return LetterCaseOf(encoding_); }
    // True when the file started with the byte order mark of its encoding.
    bool HadMark() const { return markSize_ > 0; }
    // Damage found in a UTF-16 file, shown as U+FFFD: an odd byte at its end,
    // a lone surrogate.
    bool HadOddByte() const { return oddByte_; }
    bool HadLoneSurrogate() const { return loneSurrogate_; }

    void CheckUnchanged() const { origin_->CheckUnchanged(); }
    // True when `path` names the log's own file, under any name.
    bool IsFile(const std::string &path) const { return origin_->IsFile(path); }
    // The lines from `line` on, block by block, in reads of `readSize` bytes.
    // Throws IoError(kLogFileChanged) when the file no longer holds them where
    // the import found them.
    std::unique_ptr<TwoStepLineSource> ReadFrom(std::int64_t line) const
    {
        return ReadFrom(line, readSize_);
    }
    std::unique_ptr<TwoStepLineSource> ReadFrom(std::int64_t line, std::size_t readSize) const;
    // The size of the reads of ReadFrom(line).
    std::size_t ReadSize() const { return readSize_; }
    // Line `index` (0-based) without its line end, read from the file.
    std::string operator[](std::int64_t index) const;

    // Indexes the lines appended to the file since the import or the last
    // look, as far as the last line end: a line still being written is
    // taken once its end has come. The index only grows, so a look costs
    // the new bytes. A log that ended at a Ctrl+Z takes nothing more; a
    // UTF-16 log that grew is told as replaced, as its index cannot be
    // extended.
    LogGrowth Follow();

    // The lines of `data` by the line rules of a log file (see LineBlock and
    // DecideLineEnds), Ctrl+Z ending the data: a store whose origin is memory. Small reads let
    // tests put block boundaries anywhere.
    static std::shared_ptr<LogLines> FromText(std::string_view data,
                                              std::size_t readSize = BlockReader::kReadSize,
                                              EncodingChoice encoding = {},
                                              BlockObserver *observer = nullptr);
    // The same, keeping `data` itself rather than a copy.
    static std::shared_ptr<LogLines> FromOwnedText(std::string data,
                                                   std::size_t readSize = BlockReader::kReadSize,
                                                   EncodingChoice encoding = {},
                                                   BlockObserver *observer = nullptr);

    // Reads the whole of `input` (at most `limit` bytes), indexing its lines.
    // When all `limit` bytes were read, one more byte asked of `rest` tells
    // whether the file has grown since. Without a chosen encoding, a byte
    // order mark decides; without one, the log is UTF-8 when all its bytes
    // are valid UTF-8 and some are beyond ASCII, else Windows-1252. Each
    // block read is shown to `observer`, if any.
    static std::shared_ptr<LogLines>
    Import(std::shared_ptr<const LogOrigin> origin, ByteInput &input, std::uint64_t limit,
           ByteInput *rest = nullptr, std::size_t readSize = BlockReader::kReadSize,
           EncodingChoice encoding = {}, BlockObserver *observer = nullptr);

    static constexpr std::int64_t kIndexStep = 64;

private:
    class Reader;
    class Indexer;
    LogLines() = default;

    // Where the file holds index entry `entry` (or the data's end).
    std::uint64_t FileOffsetOf(std::size_t entry) const;
    // The lines' bytes from that place on, decoded when the file is UTF-16.
    std::unique_ptr<ByteInput> OpenEntry(std::size_t entry) const;

    std::shared_ptr<const LogOrigin> origin_;
    // Offset of lines 0, 64, 128, ... just after the previous line's end (its
    // CR LF, CR or LF). A deque grows without copying.
    std::deque<std::uint64_t> starts_;
    std::int64_t count_ = 0;
    std::uint64_t size_ = 0;
    bool grew_ = false;
    std::optional<std::pair<std::uint64_t, std::uint64_t>> hiddenByCtrlZ_;
    std::size_t readSize_ = BlockReader::kReadSize;
    std::string head_;
    LineEndRule lineEnds_ = LineEndRule::Cr;
    TextEncoding encoding_ = TextEncoding::Windows1252;
    std::size_t markSize_ = 0;
    // UTF-16: the file offsets of the indexed lines, and the file's bytes
    // read, as the lines' offsets count the UTF-8 made from them.
    std::deque<std::uint64_t> fileStarts_;
    std::uint64_t fileSize_ = 0;
    bool oddByte_ = false;
    bool loneSurrogate_ = false;
    // How the data's last line ends: a look reads it again when its end
    // may still grow.
    struct Tail {
        std::uint64_t Start = 0; // where the line starts in the data
        bool Open = false;       // no line end (yet)
        bool EndsInCr = false;   // the CR of a CR LF whose LF may still come
    };
    static constexpr std::size_t kHeadSize = 20; // of FirstLineHead
    static Tail TailOf(const LineBlock &block, std::uint64_t offset, LineEndRule rule);
    Tail tail_;
    bool endedByCtrlZ_ = false;
    // The file's size at the import or the last look.
    std::uint64_t followedSize_ = 0;
};

// What is said of a Ctrl+Z at file offset `at` with `after` bytes after it.
std::string CtrlZMessage(std::uint64_t at, std::uint64_t after);

extern const char *const kLogFileChanged;
// What counts are called that were taken from a log changed meanwhile.
extern const char *const kLogChangedWhileRead;
