#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>

#include "store/file_identity.h"
#include "store/line_block.h"
#include "store/log_lines.h"
#include "text/text_encoding.h"

// The name the command gives standard input in its messages.
extern const char *const kStandardInputName;

// The log the command filters, read once from the front, block by block, as
// the pass asks for its lines: memory holds a block and the longest line
// whatever the log's size, and results are written while the rest of the
// log is still coming. A name may be a file or a pipe (`<(zcat log.gz)`),
// nothing else; "-" is the descriptor `in`, which stays open. A failed read
// throws IoError naming the log and the reason.
//
// The encoding is the one chosen, else the byte order mark's; without a mark
// a named regular file is read through once when the encoding is first
// asked for (the lines do not depend on it), and is UTF-8 when all its bytes
// are valid UTF-8 and some are beyond ASCII, as the window decides; a pipe
// cannot be read twice, so its first block decides. UTF-16 is handed
// out as UTF-8, and a mark is never part of the lines. The line ends are
// decided from the first bytes, as the window decides them
// (ReadLineEndSample).
class CommandInput : public LineSource {
public:
    // Throws IoError with the reason when the named log cannot be opened.
    // `beforeWait` runs whenever the next read would have to wait for the
    // input (a pipe whose writer is slower): the output written so far can go
    // out meanwhile.
    // With `truncated`, the named file is followed as it grows (see
    // FollowInput), and `truncated` is called when it is cut short.
    CommandInput(const std::string &name, int in, EncodingChoice encoding = {},
                 std::function<void()> beforeWait = {}, std::function<void()> truncated = {});
    ~CommandInput() override;
    CommandInput(const CommandInput &) = delete;
    CommandInput &operator=(const CommandInput &) = delete;

    // Reads no block ahead on a second thread: a block then stays valid until
    // the second call after the one that gave it, so that a BlockObserver
    // can work on it meanwhile. Before the first read.
    void ReadWithoutReadAhead() { readAhead_ = false; }

    // The first calls read the first block, so a failed read throws here.
    TextEncoding Encoding();
    // True when the log started with the byte order mark of its encoding.
    bool HadMark();

    // Up to the first 20 bytes of the first line, which tell the log's form.
    // Reads the first block, which NextBlock then hands out first.
    std::string FirstLineHead();

    const LineBlock *NextBlock() override;

    // Throws IoError naming the log when its file has changed since the
    // first read (size, time of change, file): what was read is no longer
    // the log's. A pipe cannot tell, nor a followed file, which changes.
    void CheckUnchanged();
    // Once the log is read: when a Ctrl+Z ended a file before its last
    // byte, the Ctrl+Z's offset and the count of bytes after it. A pipe
    // cannot tell what follows, nor UTF-16, which is decoded ahead.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> HiddenByCtrlZ() const;

private:
    class NamedInput;

    // Decides the encoding and sets up the reading, at the first call that
    // needs it: its reads fail with the log's name, as the pass's do.
    void Start();

    int ownFd_ = -1;
    int fd_ = -1;
    bool follow_ = false;
    std::string name_; // as messages give it
    // The file as the first read found it; unset for a pipe.
    std::optional<FileIdentity> identity_;
    // Where the lines' bytes start in the file: after a byte order mark.
    std::uint64_t dataStart_ = 0;
    EncodingChoice chosen_;
    TextEncoding encoding_ = TextEncoding::Windows1252;
    // Where the file's bytes start, while it is still to be read through
    // for whether it is UTF-8.
    std::optional<off_t> utf8From_;
    bool hadMark_ = false;
    std::unique_ptr<ByteInput> input_;
    std::unique_ptr<ByteInput> prefixed_;
    std::unique_ptr<ByteInput> decoded_;
    // The first bytes, read to decide the line ends, then the rest.
    std::unique_ptr<ByteInput> sampled_;
    std::unique_ptr<BlockReader> blocks_;
    bool readAhead_ = true;
    std::unique_ptr<LineSource> aheadLines_;
    LineSource *lines_ = nullptr;
    // The first block, read for the head before the pass asks for it.
    bool started_ = false;
    bool firstPending_ = false;
    const LineBlock *first_ = nullptr;
    std::string head_;
};

// The log in a store, from the named file or, for "-", from `in`, for a pass
// that reads lines again (whole statements). A name may be a file or a pipe,
// nothing else; a file, also one on standard input, is read again when lines
// are needed, a pipe is kept whole in memory. Throws IoError with the reason.
// The encoding is detected unless one is chosen.
std::shared_ptr<LogLines> ReadCommandInput(const std::string &name, int in,
                                           EncodingChoice encoding = {});

// True when `out` is the log itself (the named file, or `in` for "-"): a
// regular file that the output would grow without end or overwrite while it
// is read.
bool OutputIsTheLog(const std::string &name, int in, int out);
