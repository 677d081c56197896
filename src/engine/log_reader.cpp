#include "log_reader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io_error.h"

const char *const kCannotOpenLogFile = "Cannot open log file";

CannotOpenLog::CannotOpenLog(std::string reason)
    : IoError(kCannotOpenLogFile), reason_(std::move(reason))
{
}

namespace {

void RequireRegularFile(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        throw CannotOpenLog(SystemErrorText(EISDIR));
    if (!S_ISREG(st.st_mode))
        throw CannotOpenLog("Not a regular file");
}

constexpr std::size_t kBlockSize = 8u << 20;

// Closes the descriptor on every way out.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

long SystemRead(int fd, char *buffer, std::size_t count)
{
    return static_cast<long>(::read(fd, buffer, count));
}

// A descriptor left non-blocking by whoever handed it over (a shell may
// pass standard input so) has to be waited for.
bool WaitForInput(int fd)
{
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

std::shared_ptr<LogLines> ReadToEnd(int fd, std::size_t capacity, const ReadProgress &progress,
                                    const FileCalls &calls)
{
    try {
        LogLines::Builder builder(capacity);
        for (;;) {
            const std::span<char> space = builder.FreeSpace();
            const long got = calls.Read(fd, space.data(), std::min(space.size(), kBlockSize));
            if (got < 0) {
                if (errno == EINTR ||
                    ((errno == EAGAIN || errno == EWOULDBLOCK) && WaitForInput(fd)))
                    continue;
                throw IoError(SystemErrorText(errno));
            }
            if (got == 0 || !builder.Commit(static_cast<std::size_t>(got)))
                break;
            if (progress && !progress(builder.Size()))
                throw OperationCancelled();
        }
        return builder.Finish();
    } catch (const std::bad_alloc &) {
        throw IoError("Not enough memory to read the log file");
    }
}

} // namespace

std::uint64_t FileSizeOf(const std::string &path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress)
{
    return ReadLogFile(path, progress, FileCalls{SystemRead});
}

std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress,
                                      const FileCalls &calls)
{
    if (path.empty())
        throw CannotOpenLog("No file name given");
    // Opening some devices changes them, so only what is a regular file by
    // name is opened; the open descriptor is checked again, as the name may
    // have been replaced meanwhile.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        throw CannotOpenLog(SystemErrorText(errno));
    RequireRegularFile(st);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0)
        throw CannotOpenLog(SystemErrorText(errno));
    RequireRegularFile(st);
    // One byte more than the size, so that a file that has not grown is read
    // to its end without enlarging the buffer.
    return ReadToEnd(file.Get(), static_cast<std::size_t>(st.st_size) + 1, progress, calls);
}

std::shared_ptr<LogLines> ReadLogStream(int fd, const ReadProgress &progress)
{
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const std::size_t start = regular ? static_cast<std::size_t>(st.st_size) + 1 : kBlockSize;
    return ReadToEnd(fd, start, progress, FileCalls{SystemRead});
}
