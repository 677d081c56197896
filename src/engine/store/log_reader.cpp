/*
 * Turns a named file or an open descriptor into a LogLines store. For a file, OpenLog checks what
 * the name stands for, a FileInput wrapped in a ProgressInput feeds LogLines::Import, and a
 * LogFileOrigin stays with the store. That origin holds no descriptor: it opens the path anew for
 * each check or later reading and compares the result with the identity taken at the import. A
 * stream is gathered whole in memory instead, so its store needs no origin on disk.
 */
#include "store/log_reader.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "store/file_identity.h"
#include "store/io_error.h"

const char *const kCannotOpenLogFile = "Cannot open log file";

CannotOpenLog::CannotOpenLog(std::string reason)
    : IoError(kCannotOpenLogFile), reason_(std::move(reason))
{
}

namespace {

void RequireRegularFile(const struct stat &st)
{
    // A folder is told apart first to get the system's own text: open() with O_RDONLY succeeds on
    // a folder, so no errno would ever supply it.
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
    // The source is left with -1, which the destructor skips, so a descriptor that changes hands
    // is closed once.
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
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

// Opens the log file to import it: only a regular file, for the reason in
// OpenRegular; else CannotOpenLog says why.
FileDescriptor OpenLog(const std::string &path, struct stat &st)
{
    if (path.empty())
        throw CannotOpenLog("No file name given");
    if (::stat(path.c_str(), &st) != 0)
        throw CannotOpenLog(SystemErrorText(errno));
    RequireRegularFile(st);
    // O_NONBLOCK keeps open() from hanging until a writer comes if the name has become a FIFO
    // since the stat; O_NOCTTY keeps a terminal from becoming the controlling one.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // The fstat overwrites what stat found by name, so the caller's `st` describes the very file
    // that is read. The errno is turned into text before `file` goes out of scope, as its close()
    // could change it.
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0)
        throw CannotOpenLog(SystemErrorText(errno));
    RequireRegularFile(st);
    return file;
}

// Opens a regular file for reading, or returns a closed descriptor. Opening
// some devices changes them, so only what is a regular file by name is
// opened; the open descriptor is checked again, as the name may have been
// replaced meanwhile.
FileDescriptor OpenRegular(const std::string &path, struct stat &st)
{
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileDescriptor(-1);
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return FileDescriptor(-1);
    return file;
}

// A descriptor left non-blocking by whoever handed it over (a shell may
// pass standard input so) has to be waited for.
bool WaitForInput(int fd)
{
    // The timeout of -1 waits without limit. A wait broken by a signal counts as success: the
    // caller tries its read again and comes back here if there is still nothing.
    pollfd ready{fd, POLLIN, 0};
    return ::poll(&ready, 1, -1) >= 0 || errno == EINTR;
}

class FileInput : public ByteInput {
public:
    FileInput(FileDescriptor file, const FileCalls &calls) : file_(std::move(file)), calls_(calls)
    {
    }
    // Borrows `fd`: file_ stays at -1, so destroying this input leaves the descriptor open.
    FileInput(int fd, const FileCalls &calls) : file_(-1), fd_(fd), calls_(calls) {}

    std::size_t Read(char *buffer, std::size_t count) override
    {
        for (;;) {
            const long got = calls_.Read(Fd(), buffer, count);
            if (got >= 0)
                return static_cast<std::size_t>(got);
            // An interrupted read is simply repeated, and one that found nothing yet is repeated
            // after the wait. If the wait itself fails, errno is by then that of poll, and its
            // text is the one thrown.
            if (errno != EINTR &&
                !((errno == EAGAIN || errno == EWOULDBLOCK) && WaitForInput(Fd())))
                throw IoError(SystemErrorText(errno));
        }
    }

private:
    int Fd() const { return fd_ >= 0 ? fd_ : file_.Get(); }
    FileDescriptor file_;
    int fd_ = -1;
    FileCalls calls_;
};

// Tells the progress of an import after every read.
class ProgressInput : public ByteInput {
public:
    ProgressInput(ByteInput &input, const ReadProgress &progress)
        : input_(input), progress_(progress)
    {
    }
    std::size_t Read(char *buffer, std::size_t count) override
    {
        const std::size_t got = input_.Read(buffer, count);
        read_ += got;
        // A read of 0 bytes is the end and is not reported. An empty `progress_` is passed over,
        // as calling an empty std::function throws.
        if (got > 0 && progress_ && !progress_(read_))
            throw OperationCancelled();
        return got;
    }

private:
    ByteInput &input_;
    const ReadProgress &progress_;
    std::uint64_t read_ = 0;
};

class LogFileOrigin : public LogOrigin {
public:
    LogFileOrigin(std::string path, const struct stat &st, const FileCalls &calls)
        : path_(std::move(path)), identity_(st), calls_(calls)
    {
    }
    void SetGrowing(bool growing) { growing_ = growing; }

    std::optional<std::uint64_t> FollowedSize() const override
    {
        struct stat st {};
        if (::stat(path_.c_str(), &st) != 0 || !identity_.SameFile(st) ||
            st.st_size < identity_.Size)
            return std::nullopt;
        // Set before the caller opens the file at its new size: LogLines::Follow asks for the size
        // first and calls Open after it, and Reopen passes this flag to the identity check.
        growing_ = true;
        return static_cast<std::uint64_t>(st.st_size);
    }

    void CheckUnchanged() const override { Reopen(); }

    bool IsFile(const std::string &path) const override
    {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 && identity_.SameFile(st);
    }

    std::unique_ptr<ByteInput> Open(std::uint64_t offset) const override
    {
        FileDescriptor file = Reopen();
        // Each call has its own descriptor and so its own file position: several readers of one
        // store do not move each other.
        if (::lseek(file.Get(), static_cast<off_t>(offset), SEEK_SET) < 0)
            throw IoError(SystemErrorText(errno));
        return std::make_unique<FileInput>(std::move(file), calls_);
    }

private:
    FileDescriptor Reopen() const
    {
        struct stat st {};
        FileDescriptor file = OpenRegular(path_, st);
        // A name that no longer opens as a regular file and one that fails the identity check give
        // the same error.
        if (file.Get() < 0 || !identity_.Matches(st, growing_))
            throw IoError(kLogFileChanged);
        return file;
    }

    std::string path_;
    FileIdentity identity_;
    FileCalls calls_;
    // Set by a look at a followed file, which then reads past the import's
    // size.
    mutable bool growing_ = false;
};

} // namespace

std::uint64_t FileSizeOf(const std::string &path)
{
    struct stat st {};
    // An empty file gives 0 as well, so the result alone does not tell it from a missing one.
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::shared_ptr<LogLines> ReadLogFile(const std::string &path, const ReadProgress &progress,
                                      const FileCalls &calls, EncodingChoice encoding,
                                      BlockObserver *observer)
{
    const FileCalls used = calls.Read ? calls : FileCalls{SystemRead};
    struct stat st {};
    const FileDescriptor file = OpenLog(path, st);

    // Borrows the descriptor that `file` closes on return; the store's later reads go through
    // `origin`.
    FileInput input(file.Get(), used);
    ProgressInput reported(input, progress);
    auto origin = std::make_shared<LogFileOrigin>(path, st, used);
    // The size at opening is the limit: of a file of 1000 bytes that grows to 1200 meanwhile, 1000
    // are read. The probe for growth goes to `input` itself, so its byte is not counted in the
    // progress.
    auto lines = LogLines::Import(origin, reported, static_cast<std::uint64_t>(st.st_size), &input,
                                  BlockReader::kReadSize, encoding, observer);
    // A file changed in any other way while read is told by its size or its
    // time at the first later check.
    origin->SetGrowing(lines->Grew());
    return lines;
}

std::unique_ptr<ByteInput> DescriptorInput(int fd)
{
    return std::make_unique<FileInput>(fd, FileCalls{SystemRead});
}

std::shared_ptr<LogLines> ReadLogStream(int fd, const ReadProgress &progress,
                                        EncodingChoice encoding)
{
    FileInput input(fd, FileCalls{SystemRead});
    ProgressInput reported(input, progress);
    try {
        std::string data;
        for (;;) {
            const std::size_t held = data.size();
            // Room for a whole block is added, then cut back to what came: a first read of 4096
            // bytes takes the size from 0 to 8388608 and back to 4096. Short reads from a pipe
            // thus leave no gap, and only a read of 0 bytes ends the loop.
            data.resize(held + kBlockSize);
            const std::size_t got = reported.Read(data.data() + held, kBlockSize);
            data.resize(held + got);
            if (got == 0)
                break;
        }
        return LogLines::FromOwnedText(std::move(data), BlockReader::kReadSize, encoding);
    } catch (const std::bad_alloc &) {
        throw IoError("Not enough memory to read the log file");
    }
}
