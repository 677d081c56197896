#include "log_input.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_error.h"
#include "log_reader.h"
#include "read_ahead.h"

const char *const kStandardInputName = "(standard input)";

namespace {

constexpr std::size_t kHeadBytes = 20;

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

CommandInput::CommandInput(const std::string &name, int in, std::function<void()> beforeWait)
{
    const bool standardInput = name == "-";
    if (!standardInput)
        ownFd_ = OpenNamed(name);
    const int fd = standardInput ? in : ownFd_;
    input_ = std::make_unique<NamedInput>(fd, standardInput ? kStandardInputName : name,
                                          std::move(beforeWait));
    blocks_ = std::make_unique<BlockReader>(*input_, std::numeric_limits<std::uint64_t>::max());
    // A file is read on a second core while the pass works on the first; a
    // pipe is not, as its reads may wait for ever and the thread must end.
    struct stat st {};
    lines_ = blocks_.get();
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        readAhead_ = std::make_unique<ReadAheadLines>(*blocks_);
        lines_ = readAhead_.get();
    }
}

CommandInput::~CommandInput()
{
    readAhead_.reset();
    blocks_.reset();
    input_.reset();
    if (ownFd_ >= 0)
        ::close(ownFd_);
}

std::string CommandInput::FirstLineHead()
{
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
    started_ = true;
    return lines_->NextBlock();
}
