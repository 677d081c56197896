#include "results/results_file.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "results/saved_encoding.h"
#include "results/unfinished_files.h"
#include "store/io_error.h"

const char *const kCannotCreateOutputFile = "Cannot create output file";

namespace {

constexpr std::size_t kWriteBuffer = 1u << 20;
// As many links in a row as the system follows before it gives up.
constexpr int kMaxLinks = 40;

IoError CannotCreate(const std::string &reason)
{
    return IoError(std::string(kCannotCreateOutputFile) + ": " + reason);
}

IoError CannotCreate(int error)
{
    return CannotCreate(SystemErrorText(error));
}

long SystemWrite(int fd, const char *data, std::size_t count)
{
    return static_cast<long>(::write(fd, data, count));
}

// umask() can only be read by setting it, which would change it for every
// thread for a moment; the system reports it here instead.
mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:"))
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8) & 0777);
    return 022; // a system too old to say: the usual mask
}

std::string FolderOf(const std::string &path)
{
    const auto parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

void SyncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::string ReadLink(const std::string &link)
{
    char buffer[PATH_MAX];
    const ssize_t size = ::readlink(link.c_str(), buffer, sizeof buffer);
    if (size < 0)
        throw CannotCreate(errno);
    if (static_cast<std::size_t>(size) == sizeof buffer)
        throw CannotCreate(ENAMETOOLONG);
    return std::string(buffer, static_cast<std::size_t>(size));
}

// The rule by which the system refuses to follow a link planted by someone
// else: in a sticky folder that everyone may write (/tmp), only a link of the
// user or of the folder's owner is followed.
void CheckLinkMayBeFollowed(const struct stat &link, const std::string &folder)
{
    struct stat dir {};
    if (::stat(folder.c_str(), &dir) != 0)
        throw CannotCreate(errno);
    const bool shared = (dir.st_mode & S_ISVTX) && (dir.st_mode & S_IWOTH);
    if (shared && link.st_uid != ::geteuid() && link.st_uid != dir.st_uid)
        throw CannotCreate("the name is another user's link in a shared folder");
}

// The file that `path` names once its links are followed, one at a time, so
// that each is checked where it lies. A link to nothing is refused.
std::string FollowLinks(std::string path)
{
    for (int followed = 0;; ++followed) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) {
            if (followed > 0)
                throw CannotCreate(errno);
            return path;
        }
        if (!S_ISLNK(st.st_mode))
            return path;
        if (followed == kMaxLinks)
            throw CannotCreate(ELOOP);
        const std::string folder = FolderOf(path);
        CheckLinkMayBeFollowed(st, folder);
        const std::string to = ReadLink(path);
        path = to.starts_with('/') ? to : folder + "/" + to;
    }
}

} // namespace

ResultsFile::ResultsFile(std::string target) : ResultsFile(std::move(target), {SystemWrite}) {}

ResultsFile::ResultsFile(std::string target, WriteCalls calls)
    : target_(std::move(target)), calls_(std::move(calls))
{
    // An empty name would otherwise pass for a new file in the current folder.
    if (target_.empty())
        throw IoError(kCannotCreateOutputFile);
    // The file a link points to is replaced, not the link.
    target_ = FollowLinks(target_);

    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0) {
        // A read-only file is refused even where the system would let us
        // write it (as root).
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
            ::access(target_.c_str(), W_OK) != 0)
            throw IoError(kCannotCreateOutputFile);
        targetExists_ = true;
        targetUid_ = st.st_uid;
        targetGid_ = st.st_gid;
        // The set-ID and sticky bits are not carried over to new content.
        targetMode_ = st.st_mode & 0777;
        return;
    }
    if (errno != ENOENT)
        throw CannotCreate(errno);
    // The new file is made only after the pass; the folder is checked now so
    // that a save that cannot succeed fails before the pass.
    if (::access(FolderOf(target_).c_str(), W_OK | X_OK) != 0)
        throw CannotCreate(errno);
    targetMode_ = 0666 & ~CurrentUmask();
}

ResultsFile::~ResultsFile()
{
    Discard();
}

void ResultsFile::CreateTemp()
{
    std::string name = FolderOf(target_) + "/.sifterra-XXXXXX";
    fd_ = pending_files::Create(name);
    if (fd_ < 0)
        throw CannotCreate(errno);
    tempName_ = std::move(name);
    if (targetExists_)
        (void)::fchown(fd_, targetUid_, targetGid_);
}

void ResultsFile::Discard()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!tempName_.empty())
        pending_files::Remove(tempName_);
    tempName_.clear();
}

void ResultsFile::WriteAll(const char *data, std::size_t size)
{
    while (size > 0) {
        const long done = calls_.Write(fd_, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        // Nothing written and no error would repeat for ever.
        if (done <= 0)
            throw IoError(SystemErrorText(done < 0 ? errno : EIO));
        data += done;
        size -= static_cast<std::size_t>(done);
    }
}

void ResultsFile::WriteAndCommit(const FilteredLines &lines, const KeepGoing &keepGoing)
{
    // The new file goes as soon as anything fails, not only when this object
    // does: the caller may keep it while the error is shown.
    try {
        CreateTemp();
        const SavedForm form(lines.Log());
        std::string buffer(form.Mark());
        buffer.reserve(kWriteBuffer);
        lines.ForEachText([&](std::string_view line) {
            const std::size_t most = form.MostBytes(line.size());
            if (buffer.size() + most > kWriteBuffer && !buffer.empty()) {
                WriteAll(buffer.data(), buffer.size());
                buffer.clear();
                if (keepGoing && !keepGoing())
                    throw OperationCancelled();
            }
            // A huge line goes out on its own rather than growing the buffer.
            if (most > kWriteBuffer && !form.Transcodes()) {
                WriteAll(line.data(), line.size());
                WriteAll("\r\n", 2);
                return;
            }
            if (most > kWriteBuffer) {
                std::string huge;
                form.Append(line, "\r\n", huge);
                WriteAll(huge.data(), huge.size());
                return;
            }
            form.Append(line, "\r\n", buffer);
        });
        WriteAll(buffer.data(), buffer.size());

        if (::fchmod(fd_, targetMode_) != 0 || ::fsync(fd_) != 0)
            throw IoError(SystemErrorText(errno));
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0)
            throw IoError(SystemErrorText(errno));
        if (::rename(tempName_.c_str(), target_.c_str()) != 0)
            throw IoError(SystemErrorText(errno));
    } catch (...) {
        Discard();
        throw;
    }
    pending_files::Release(tempName_);
    tempName_.clear();
    SyncFolder(FolderOf(target_));
}
