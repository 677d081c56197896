/*
 * Saves filtered lines by filling a temporary file in the target's folder and renaming it over the
 * target. The constructor checks the target, creates that file and settles the mode that
 * WriteAndCommit applies at the end. Until the rename has succeeded, committed_ stays false and
 * the destructor discards the file.
 */
#include "results_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "io_error.h"

const char *const kCannotCreateOutputFile = "Cannot create output file";

namespace {

constexpr std::size_t kWriteBuffer = 1u << 20;

mode_t NewFileMode()
{
    // umask() can be read just by setting it, so the second call puts the old value back. A mask
    // of 022 gives mode 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string &path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    // A bare "results.txt" has no parent, so its folder is ".".
    return parent.empty() ? std::string(".") : parent.string();
}

void SyncFolder(const std::string &folder)
{
    // A rename lasts through a crash once its folder is synced. Failure is ignored, as the file is
    // already in place.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

ResultsFile::ResultsFile(std::string target) : target_(std::move(target))
{
    // An empty name would otherwise pass for a new file in the current folder.
    if (target_.empty())
        throw IoError(kCannotCreateOutputFile);
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Replace the file the link points to, not the link.
        char resolved[PATH_MAX];
        // Fails for a link whose target is missing, so such a link is refused.
        if (!::realpath(target_.c_str(), resolved))
            throw IoError(kCannotCreateOutputFile);
        target_ = resolved;
    }

    bool exists = false;
    if (::stat(target_.c_str(), &st) == 0) {
        // A read-only file is refused even where the system would let us
        // write it (as root).
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
            ::access(target_.c_str(), W_OK) != 0)
            throw IoError(kCannotCreateOutputFile);
        exists = true;
        targetMode_ = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        // Only a missing name counts as a new file.
        throw IoError(kCannotCreateOutputFile);
    }
    if (!exists)
        targetMode_ = NewFileMode();

    // Same folder as the target, because rename() cannot cross file systems.
    std::string pattern = FolderOf(target_) + "/.sifterra-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0)
        throw IoError(kCannotCreateOutputFile);
    tempName_ = name.data();
    if (exists)
        (void)::fchown(fd_, st.st_uid, st.st_gid);
}

ResultsFile::~ResultsFile()
{
    if (!committed_)
        Discard();
}

void ResultsFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty())
        ::unlink(tempName_.c_str());
}

void ResultsFile::WriteAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd_, data, size);
        if (done < 0) {
            if (errno == EINTR)
                continue;
            throw IoError(SystemErrorText(errno));
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void ResultsFile::WriteAndCommit(const FilteredLines &lines)
{
    // The new file goes as soon as anything fails, not only when this object
    // does: the caller may keep it while the error is shown.
    try {
        std::string buffer;
        buffer.reserve(kWriteBuffer);
        for (std::int64_t i = 0; i < lines.Count(); ++i) {
            const std::string_view line = lines[i];
            // Keeps the buffer within its reserve: with 1048570 bytes held, a line of 5 needs
            // 1048577, over 1048576, so the buffer is written first.
            if (buffer.size() + line.size() + 2 > kWriteBuffer && !buffer.empty()) {
                WriteAll(buffer.data(), buffer.size());
                buffer.clear();
            }
            // The test above has emptied the buffer by now, so writing directly keeps the lines in
            // order.
            if (line.size() + 2 > kWriteBuffer) {
                WriteAll(line.data(), line.size());
                WriteAll("\r\n", 2);
                continue;
            }
            buffer += line;
            buffer += "\r\n";
        }
        WriteAll(buffer.data(), buffer.size());

        // mkstemp() made the file with mode 0600, and fchown() may clear set-id bits, so the mode
        // comes last.
        if (::fchmod(fd_, targetMode_) != 0 || ::fsync(fd_) != 0)
            throw IoError(SystemErrorText(errno));
        const int fd = fd_;
        // Cleared before close(), so that Discard does not close the descriptor a second time if
        // this fails.
        fd_ = -1;
        if (::close(fd) != 0)
            throw IoError(SystemErrorText(errno));
        if (::rename(tempName_.c_str(), target_.c_str()) != 0)
            throw IoError(SystemErrorText(errno));
        committed_ = true;
    } catch (...) {
        Discard();
        throw;
    }
    SyncFolder(FolderOf(target_));
}
