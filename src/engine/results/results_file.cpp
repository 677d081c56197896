#include "results/results_file.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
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

// The names of `path` between its separators, in order; "." is left out.
std::deque<std::string> NamesOf(const std::string &path)
{
    std::deque<std::string> names;
    for (std::size_t at = 0; at <= path.size();) {
        const std::size_t end = std::min(path.find('/', at), path.size());
        if (end > at && path.compare(at, end - at, ".") != 0)
            names.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    return names;
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        throw CannotCreate(errno);
    return buffer;
}

// The file that `path` names once its links are followed, walked one name at
// a time, so that every link met, of a folder or of the file, is checked
// where it lies. A link to nothing is refused.
std::string FollowLinks(const std::string &path)
{
    // `walked` never holds a link: ".." takes away its last name.
    std::string walked = path.starts_with('/') ? "" : CurrentFolder();
    std::deque<std::string> names = NamesOf(path);
    int followed = 0;
    bool lastIsLinked = false;
    while (!names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == "..") {
            walked.erase(std::min(walked.rfind('/'), walked.size()));
            continue;
        }
        const std::string next = walked + "/" + name;
        struct stat st {};
        if (::lstat(next.c_str(), &st) != 0) {
            if (errno == ENOENT && names.empty() && !lastIsLinked)
                return next;
            throw CannotCreate(errno);
        }
        if (!S_ISLNK(st.st_mode)) {
            walked = next;
            continue;
        }
        if (++followed > kMaxLinks)
            throw CannotCreate(ELOOP);
        CheckLinkMayBeFollowed(st, walked.empty() ? "/" : walked);
        const std::string to = ReadLink(next);
        if (to.starts_with('/'))
            walked.clear();
        lastIsLinked = names.empty();
        std::deque<std::string> linked = NamesOf(to);
        names.insert(names.begin(), linked.begin(), linked.end());
    }
    // A path that ends in a folder ("/", "a/.."): what the system says of it.
    return walked.empty() ? "/" : walked;
}

// New files are named after the process that writes them, so that one left
// by a process that was killed can be told from one still being written.
constexpr std::string_view kTempPrefix = ".sifterra-";

// The process that wrote a new file of ours, from its name.
std::optional<pid_t> WriterOf(std::string_view name)
{
    if (!name.starts_with(kTempPrefix))
        return std::nullopt;
    name.remove_prefix(kTempPrefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || pid <= 0 || end == name.data() + name.size() || *end != '-')
        return std::nullopt;
    return pid;
}

// Removes the new files of saves whose process ended without finishing them
// (killed by a signal that cannot be caught): ours, in `folder`, of a process
// that no longer runs.
void RemoveLeftovers(const std::string &folder)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const std::optional<pid_t> writer = WriterOf(entry->d_name);
        if (!writer || ::kill(*writer, 0) == 0 || errno != ESRCH)
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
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
        if (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0)
            throw IoError(kCannotCreateOutputFile);
        if (::access(target_.c_str(), W_OK) != 0)
            throw CannotCreate(errno);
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
    const std::string folder = FolderOf(target_);
    RemoveLeftovers(folder);
    std::string name =
        folder + "/" + std::string(kTempPrefix) + std::to_string(::getpid()) + "-XXXXXX";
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

        // Lines read after an edit in place are not the log's: the target stays.
        if (lines.Log())
            lines.Log()->CheckUnchanged();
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
