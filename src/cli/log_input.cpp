#include "log_input.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "follow_input.h"
#include "store/io_error.h"
#include "store/line_end_rule.h"
#include "store/log_reader.h"
#include "store/prefixed_input.h"
#include "store/read_ahead.h"
#include "store/utf16_input.h"
#include "text/utf8_check.h"

const char *const kStandardInputName = "(standard input)";

namespace {

constexpr std::size_t kHeadBytes = 20;
constexpr std::size_t kMarkBytes = 3; // the longest byte order mark

// Opening a device may change it (a tape rewinds), so only a file or a pipe
// is opened by name; the open descriptor is checked again, as the name may
// have been replaced meanwhile.
void CheckKind(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        throw IoError(SystemErrorText(EISDIR));
    if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode))
        throw IoError("not a file or a pipe");
}

int OpenNamed(const std::string &name)
{
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0)
        throw IoError(SystemErrorText(errno));
    CheckKind(st);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        throw IoError(SystemErrorText(errno));
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        throw IoError(SystemErrorText(error));
    }
    try {
        CheckKind(st);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

bool IsRegularFile(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The first read, as large as a block's, taken further only until a byte
// order mark would show whole: on a pipe it is what the first block would
// hold.
std::string ReadFirst(ByteInput &input)
{
    std::string head(BlockReader::kReadSize, '\0');
    std::size_t got = 0;
    while (got < kMarkBytes) {
        const std::size_t more = input.Read(head.data() + got, head.size() - got);
        if (more == 0)
            break;
        got += more;
    }
    head.resize(got);
    return head;
}

// The part of `bytes` that a UTF-8 check can take now: up to a Ctrl+Z, where
// the log ends, and without a character cut off at the end. Sets `ended`
// when a Ctrl+Z was found.
std::size_t CheckableSize(std::string_view bytes, bool &ended)
{
    if (const void *z = std::memchr(bytes.data(), kCtrlZ, bytes.size())) {
        ended = true;
        return static_cast<std::size_t>(static_cast<const char *>(z) - bytes.data());
    }
    std::size_t start = bytes.size();
    while (start > 0 && bytes.size() - start < 3 &&
           (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80)
        --start;
    if (start == 0)
        return bytes.size();
    const auto lead = static_cast<unsigned char>(bytes[start - 1]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return start - 1 + length > bytes.size() ? start - 1 : bytes.size();
}

bool HeadIsUtf8(std::string_view head)
{
    bool ended = false;
    Utf8Check check;
    check.Scan(head.substr(0, CheckableSize(head, ended)));
    return check.IsUtf8();
}

// Reads the whole file beforehand, beside the stream's reads, as the window
// reads the whole log before it decides.
bool FileIsUtf8(int fd, off_t offset, const std::string &name)
{
    constexpr std::size_t kChunk = std::size_t{1} << 20;
    std::string buffer(kChunk + 4, '\0');
    std::size_t kept = 0;
    Utf8Check check;
    for (;;) {
        const ssize_t got = ::pread(fd, buffer.data() + kept, kChunk, offset);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(name + ": " + SystemErrorText(errno));
        }
        const std::size_t size = kept + static_cast<std::size_t>(got);
        bool ended = false;
        const std::size_t take =
            got == 0 ? size : CheckableSize(std::string_view(buffer.data(), size), ended);
        check.Scan(std::string_view(buffer.data(), std::min(take, size)));
        if (got == 0 || ended || check.FoundInvalid())
            return check.IsUtf8();
        offset += got;
        kept = size - take;
        std::memmove(buffer.data(), buffer.data() + take, kept);
    }
}

} // namespace

// A failed read comes up through the pass: it is told with the log's name.
class CommandInput::NamedInput : public ByteInput {
public:
    NamedInput(int fd, std::string name, std::function<void()> beforeWait)
        : fd_(fd), input_(DescriptorInput(fd)), name_(std::move(name)),
          beforeWait_(std::move(beforeWait))
    {
    }
    std::size_t Read(char *buffer, std::size_t count) override
    {
        pollfd ready{fd_, POLLIN, 0};
        if (beforeWait_ && ::poll(&ready, 1, 0) == 0)
            beforeWait_();
        try {
            return input_->Read(buffer, count);
        } catch (const IoError &e) {
            throw IoError(name_ + ": " + e.what());
        }
    }

private:
    int fd_;
    std::unique_ptr<ByteInput> input_;
    std::string name_;
    std::function<void()> beforeWait_;
};

CommandInput::CommandInput(const std::string &name, int in, EncodingChoice encoding,
                           std::function<void()> beforeWait, std::function<void()> truncated)
{
    const bool standardInput = name == "-";
    if (!standardInput)
        ownFd_ = OpenNamed(name);
    const int fd = standardInput ? in : ownFd_;
    fd_ = fd;
    chosen_ = encoding;
    follow_ = static_cast<bool>(truncated);
    name_ = standardInput ? kStandardInputName : name;
    try {
        if (follow_ && !IsRegularFile(fd))
            throw IoError("only a file that grows can be followed, not a pipe");
        input_ =
            std::make_unique<NamedInput>(fd, name_, follow_ ? std::function<void()>() : beforeWait);
        if (follow_)
            input_ = std::make_unique<FollowInput>(fd, std::move(input_), std::move(beforeWait),
                                                   std::move(truncated));
    } catch (...) {
        if (ownFd_ >= 0)
            ::close(ownFd_);
        throw;
    }
}

void CommandInput::Start()
{
    const int fd = fd_;
    const EncodingChoice encoding = chosen_;
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && !follow_)
        identity_.emplace(st);
    // Standard input may be a file read from elsewhere than its start.
    const off_t start = regular ? std::max<off_t>(::lseek(fd, 0, SEEK_CUR), 0) : 0;
    std::string head = ReadFirst(*input_);
    const std::optional<ByteOrderMark> mark = MarkAtStart(head);
    encoding_ = encoding ? *encoding : mark ? mark->Encoding : TextEncoding::Windows1252;
    const std::size_t markSize = mark && mark->Encoding == encoding_ ? mark->Size : 0;
    hadMark_ = markSize > 0;
    // A file is read through for it only when the encoding is asked for:
    // the lines are the same in UTF-8 and in Windows-1252.
    if (!encoding && !mark && regular)
        utf8From_ = start;
    else if (!encoding && !mark && HeadIsUtf8(head))
        encoding_ = TextEncoding::Utf8;

    dataStart_ = static_cast<std::uint64_t>(start) + markSize;
    prefixed_ = std::make_unique<PrefixInput>(std::move(head), markSize, *input_);
    constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();
    ByteInput *bytes = prefixed_.get();
    if (IsUtf16(encoding_)) {
        decoded_ =
            std::make_unique<Utf16Input>(*prefixed_, kNoLimit, encoding_ == TextEncoding::Utf16Be);
        bytes = decoded_.get();
    }
    // A pipe's first lines go out before more has come, as its lines do,
    // and so do a followed file's.
    const bool trickles = !regular || follow_;
    LineEndSample sample = ReadLineEndSample(*bytes, kNoLimit, trickles);
    sampled_ = std::make_unique<PrefixInput>(std::move(sample.Bytes), 0, *bytes);
    blocks_ =
        std::make_unique<BlockReader>(*sampled_, kNoLimit, 0, BlockReader::kReadSize, sample.Rule);
    // A file is read on a second core while the pass works on the first; a
    // pipe is not, as its reads may wait for ever and the thread must end.
    lines_ = blocks_.get();
    if (!trickles && readAhead_) {
        aheadLines_ = std::make_unique<ReadAheadLines>(*blocks_);
        lines_ = aheadLines_.get();
    }
}

CommandInput::~CommandInput()
{
    aheadLines_.reset();
    blocks_.reset();
    sampled_.reset();
    decoded_.reset();
    prefixed_.reset();
    input_.reset();
    if (ownFd_ >= 0)
        ::close(ownFd_);
}

TextEncoding CommandInput::Encoding()
{
    if (!blocks_)
        Start();
    if (utf8From_) {
        if (FileIsUtf8(fd_, *utf8From_, name_))
            encoding_ = TextEncoding::Utf8;
        utf8From_.reset();
    }
    return encoding_;
}

bool CommandInput::HadMark()
{
    if (!blocks_)
        Start();
    return hadMark_;
}

std::string CommandInput::FirstLineHead()
{
    if (!blocks_)
        Start();
    if (!started_) {
        started_ = firstPending_ = true;
        if (const LineBlock *first = lines_->NextBlock()) {
            first_ = first;
            head_ = first->Line(first->FirstLine()).substr(0, kHeadBytes);
        }
    }
    return head_;
}

const LineBlock *CommandInput::NextBlock()
{
    if (firstPending_) {
        firstPending_ = false;
        return first_;
    }
    if (!blocks_)
        Start();
    started_ = true;
    return lines_->NextBlock();
}

void CommandInput::CheckUnchanged()
{
    struct stat st {};
    if (identity_ && (::fstat(fd_, &st) != 0 || !identity_->Matches(st)))
        throw IoError(name_ + ": " + kLogChangedWhileRead);
}

std::optional<std::pair<std::uint64_t, std::uint64_t>> CommandInput::HiddenByCtrlZ() const
{
    if (!identity_ || decoded_ || !blocks_ || !blocks_->StoppedAtCtrlZ())
        return std::nullopt;
    const std::uint64_t at = dataStart_ + blocks_->Consumed();
    const auto size = static_cast<std::uint64_t>(identity_->Size);
    if (at + 1 >= size)
        return std::nullopt;
    return std::pair{at, size - at - 1};
}

namespace {

// The name under which standard input's file can be opened again, when it is
// a regular file read from its start that still has a name.
std::optional<std::string> NameOfStandardInput(int in)
{
    struct stat st {};
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || ::lseek(in, 0, SEEK_CUR) != 0)
        return std::nullopt;
    char name[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(in);
    const ssize_t size = ::readlink(link.c_str(), name, sizeof name);
    if (size <= 0 || static_cast<std::size_t>(size) == sizeof name)
        return std::nullopt;
    const std::string path(name, static_cast<std::size_t>(size));
    struct stat named {};
    if (!path.starts_with('/') || ::stat(path.c_str(), &named) != 0 ||
        !FileIdentity(st).SameFile(named))
        return std::nullopt;
    return path;
}

} // namespace

// A regular file is indexed and read again as the pass asks, so memory does
// not grow with it; a pipe cannot be read again and is kept in memory.
std::shared_ptr<LogLines> ReadCommandInput(const std::string &name, int in, EncodingChoice encoding)
{
    if (name == "-") {
        const std::optional<std::string> file = NameOfStandardInput(in);
        if (!file)
            return ReadLogStream(in, {}, encoding);
        try {
            return ReadLogFile(*file, {}, {}, encoding);
        } catch (const CannotOpenLog &e) {
            throw IoError(e.Reason());
        }
    }
    const int fd = OpenNamed(name);
    try {
        std::shared_ptr<LogLines> log;
        if (IsRegularFile(fd))
            log = ReadLogFile(name, {}, {}, encoding);
        else
            log = ReadLogStream(fd, {}, encoding);
        ::close(fd);
        return log;
    } catch (const CannotOpenLog &e) {
        ::close(fd);
        throw IoError(e.Reason());
    } catch (...) {
        ::close(fd);
        throw;
    }
}

bool OutputIsTheLog(const std::string &name, int in, int out)
{
    struct stat output {};
    struct stat log {};
    if (::fstat(out, &output) != 0 || !S_ISREG(output.st_mode))
        return false;
    const bool found = name == "-" ? ::fstat(in, &log) == 0 : ::stat(name.c_str(), &log) == 0;
    return found && FileIdentity(log).SameFile(output);
}
