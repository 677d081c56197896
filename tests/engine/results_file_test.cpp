/*
 * Checks saving filtered lines to a file, in real temporary folders. The saving object is made for
 * a target name, refuses bad ones at once and creates nothing yet; `WriteAndCommit` then writes a
 * new file beside the target and renames it into place. The tests read back the target's bytes and
 * mode and list the folder, so that a leftover or a damaged old file shows. Failures are brought
 * about by a write function handed to the constructor, a file size limit, a log edited meanwhile,
 * links of other owners and child processes ended by a signal.
 */
#include "results/results_file.h"
#include "store/io_error.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Filtered lines holding every line of `data`.
struct AllLines {
    // The log is made in the initializer list, and `Clear` ties the filtered lines to it before
    // line numbers are added in rising order.
    explicit AllLines(std::string_view data) : log(LogLines::FromText(data))
    {
        filtered.Clear(log);
        for (std::int64_t i = 0; i < log->Count(); ++i)
            filtered.Add(i);
    }
    std::shared_ptr<LogLines> log;
    FilteredLines filtered;
};

// `stat` follows links, so this is the mode of the file behind one. The mask drops the file type
// but keeps the set-id and sticky bits, which one test depends on. If `stat` fails, the test is
// marked as failed and 0 comes back.
unsigned ModeOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::string CreateError(const std::string &target)
{
    try {
        ResultsFile file(target);
    } catch (const IoError &e) {
        return e.what();
    }
    return "no error";
}

std::string CannotCreateBecause(int error)
{
    return std::string("Cannot create output file: ") + std::strerror(error);
}

class ResultsFileTest : public testing::Test {
protected:
    TempDir dir_;
};

TEST_F(ResultsFileTest, WritesEachLineWithCrLf)
{
    const std::string target = dir_.File("out.txt");
    // The entries are the trimmed lines; bytes above 127 pass unchanged.
    const AllLines lines("  select \xE9\xFF \r\n\r\n-- c\x80\r\na\nb\r\n");
    ResultsFile(target).WriteAndCommit(lines.filtered);
    // Four entries: the empty line is written as a bare line end, and the lone "\n" between a and
    // b does not split a line but goes out as it is.
    EXPECT_EQ(ReadBytes(target), "select \xE9\xFF\r\n\r\n-- c\x80\r\na\nb\r\n");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    // The umask can be read only by setting it, so it is set to 0 and put back at once. With 022
    // the mode expected is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(target), 0666u & ~mask);
}

TEST_F(ResultsFileTest, LargeOutputAcrossWriteBuffers)
{
    std::string data, expected;
    // The source lines end in a bare "\r" and the output in "\r\n". The lengths vary, so line ends
    // do not fall at regular places in a buffer.
    for (int i = 0; i < 60000; ++i) {
        const std::string line =
            "line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 50), 'x');
        data += line + "\r";
        expected += line + "\r\n";
        if (i == 30000) {
            const std::string huge(1536u << 10, 'h');
            data += huge + "\r";
            expected += huge + "\r\n";
        }
    }
    const AllLines lines(data);
    const std::string target = dir_.File("out.txt");
    ResultsFile(target).WriteAndCommit(lines.filtered);
    EXPECT_EQ(ReadBytes(target), expected);
}

TEST_F(ResultsFileTest, ReplacesAnExistingFileKeepingItsPermissions)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old contents that are longer than the new\r\n");
    // 0604 is not what a usual umask gives a new file, so finding it afterwards means that it was
    // taken from the old one.
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    {
        const AllLines lines("new");
        ResultsFile(target).WriteAndCommit(lines.filtered);
    }
    EXPECT_EQ(ReadBytes(target), "new\r\n");
    EXPECT_EQ(ModeOf(target), 0604u);

    const AllLines none("");
    ResultsFile(target).WriteAndCommit(none.filtered);
    EXPECT_EQ(ReadBytes(target), "");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(ResultsFileTest, ReplacesTheFileALinkPointsTo)
{
    const std::string real = dir_.File("real.txt");
    const std::string link = dir_.File("link.txt");
    WriteBytes(real, "old");
    fs::create_symlink(real, link);
    const AllLines lines("new");
    // Renaming onto the link's own name would replace the link with a plain file, so both the link
    // and the file behind it are checked afterwards.
    ResultsFile(link).WriteAndCommit(lines.filtered);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "new\r\n");
}

TEST_F(ResultsFileTest, CannotCreateOutputFile)
{
    const std::string folder = dir_.File("folder");
    fs::create_directory(folder);
    const std::string readOnly = dir_.File("read-only.txt");
    WriteBytes(readOnly, "keep");
    // Renaming over a file needs write access to its folder and not to the file, and root passes
    // permission checks anyway, so the refusal has to come from looking at the file's mode.
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string plain = dir_.File("plain.txt");
    WriteBytes(plain, "x");

    const std::string plainRefusal = "Cannot create output file";
    const struct {
        std::string target, error, label;
    } kCases[] = {
        {folder, plainRefusal, "a folder of that name"},
        {folder + "/", plainRefusal, "a folder with a separator behind it"},
        {readOnly, plainRefusal, "a read-only file, even for root"},
        {"", plainRefusal, "an empty name"},
        {"/dev/null", plainRefusal, "a device"},
        // Where the system refuses, its reason follows.
        {dir_.File("missing/out.txt"), CannotCreateBecause(ENOENT), "a missing folder"},
        {plain + "/out.txt", CannotCreateBecause(ENOTDIR), "a file as the folder"},
        {dir_.File(std::string(300, 'n')), CannotCreateBecause(ENAMETOOLONG), "a name too long"},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(CreateError(c.target), c.error) << c.label;

    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    auto entries = dir_.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder", "plain.txt", "read-only.txt"}));
}

// A read-only file system: the reason is given for a file that exists as
// for a new one. Needs the right to mount.
TEST_F(ResultsFileTest, ReadOnlyFileSystemIsTheReason)
{
    const std::string mounted = dir_.File("ro");
    fs::create_directory(mounted);
    if (::mount("tmpfs", mounted.c_str(), "tmpfs", 0, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a file system here";
    // The old file has to be written before the remount, after which the system refuses writing
    // with EROFS.
    const std::string existing = mounted + "/old.txt";
    WriteBytes(existing, "old");
    ASSERT_EQ(::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    EXPECT_EQ(CreateError(existing), CannotCreateBecause(EROFS));
    EXPECT_EQ(CreateError(mounted + "/new.txt"), CannotCreateBecause(EROFS));
    ::umount(mounted.c_str());
}

// A save killed where no handler runs (SIGKILL) leaves its new file; the next
// save in that folder removes it, and only what is surely such a leftover:
// named after a process that has ended, and the user's own.
TEST_F(ResultsFileTest, NextSaveRemovesLeftoversOfEndedSaves)
{
    // The child does nothing but end, to get the number of a process that has ended. `_exit` keeps
    // it from running the parent's exit handlers, and `waitpid` is needed because an ended child
    // keeps its number until it is waited for.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    // Four names, of which only the first may go: the second bears the number of this running
    // process, the third that of the ended one but gets another owner below, and the last has no
    // number at all.
    const std::string ended = ".sifterra-" + std::to_string(child) + "-Ab12Cd";
    const std::string running = ".sifterra-" + std::to_string(::getpid()) + "-Ef34Gh";
    const std::string othersUser = ".sifterra-" + std::to_string(child) + "-Ij56Kl";
    const std::string unnamed = ".sifterra-Mn78Op";
    for (const std::string &name : {ended, running, othersUser, unnamed})
        WriteBytes(dir_.File(name), "part");
    ASSERT_EQ(::chown(dir_.File(othersUser).c_str(), 65534, 65534), 0);

    const std::string target = dir_.File("out.txt");
    std::vector<std::string> whileWriting;
    ResultsFile file(target, {[&](int fd, const char *data, std::size_t count) {
                         whileWriting = dir_.Entries();
                         return static_cast<long>(::write(fd, data, count));
                     }});
    const AllLines lines("new");
    file.WriteAndCommit(lines.filtered);
    // The new file itself bears this process's number.
    const std::string ours = ".sifterra-" + std::to_string(::getpid()) + "-";
    // Two names match: the `running` file planted above and the one being written.
    EXPECT_EQ(std::count_if(whileWriting.begin(), whileWriting.end(),
                            [&](const std::string &name) { return name.starts_with(ours); }),
              2);
    auto entries = dir_.Entries();
    std::sort(entries.begin(), entries.end());
    std::vector<std::string> kept = {othersUser, running, unnamed, "out.txt"};
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(entries, kept);
}

// A log edited in place while the save reads it, keeping its size: what was
// written is not the log's lines, so the target stays as it was.
TEST_F(ResultsFileTest, LogEditedInPlaceWhileSavedLeavesTheTarget)
{
    const std::string log = dir_.File("trace.log");
    const std::string before = "select 1\r\nselect 2\r\n";
    WriteBytes(log, before);
    const std::shared_ptr<LogLines> lines = ReadLogFile(log, {});
    FilteredLines filtered;
    filtered.Clear(lines);
    filtered.Add(0);
    filtered.Add(1);
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    // The edit happens inside the write, so after the lines were found and before the save can
    // commit. "update" is as long as "select", so the size does not give the change away.
    ResultsFile file(target, {[&](int fd, const char *data, std::size_t count) {
                         const int edit = ::open(log.c_str(), O_WRONLY);
                         EXPECT_EQ(::pwrite(edit, "update", 6, 0), 6);
                         // The access time is left alone and the modification time moved far
                         // ahead, so that the change shows even where file times are coarse.
                         const struct timespec later[2] = {{0, UTIME_OMIT}, {4000000000, 0}};
                         ::futimens(edit, later);
                         ::close(edit);
                         return static_cast<long>(::write(fd, data, count));
                     }});
    try {
        file.WriteAndCommit(filtered);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), kLogFileChanged);
    }
    EXPECT_EQ(ReadBytes(target), "old");
    auto entries = dir_.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"out.txt", "trace.log"}));
    // The log's own file is known under any name, a copy is not.
    const std::string link = dir_.File("link.log");
    fs::create_symlink(log, link);
    EXPECT_TRUE(lines->IsFile(log));
    // The edit changed contents and time but not which file it is, so the log is still recognised,
    // also through the link. A name that does not exist gives false and not an error.
    EXPECT_TRUE(lines->IsFile(link));
    EXPECT_FALSE(lines->IsFile(target));
    EXPECT_FALSE(lines->IsFile(dir_.File("missing.log")));
}

TEST_F(ResultsFileTest, GivenUpBeforeWritingLeavesTheOldFile)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    try {
        // The exception leaves the scope of `file`, so its destructor runs without
        // `WriteAndCommit` having been called.
        ResultsFile file(target);
        throw OperationCancelled();
    } catch (const OperationCancelled &) {
    }
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

// A write failure made real by a file size limit: writes past it fail with
// EFBIG (the signal that would end the process is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // Ignored before the limit is lowered: SIGXFSZ ends a process by default, and ignoring it
        // is what lets `write` return with EFBIG.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard one stays, so the destructor can raise it again
        // without special rights.
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back first, so that the signal is still ignored as long as writes can run
    // into it.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool Ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST_F(ResultsFileTest, WriteFailureKeepsTheOldFile)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    const AllLines lines(std::string(100000, 'x') + "\r\n" + std::string(10, 'y'));
    std::string message;
    {
        ResultsFile file(target);
        // Declared after `file`, so the limit is in force only around the writing and is lifted
        // before `file` is destroyed.
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        try {
            file.WriteAndCommit(lines.filtered);
        } catch (const IoError &e) {
            message = e.what();
        }
        // Gone at once, not only when the object goes.
        EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    }
    // A failed write carries the system's reason alone, without the "Cannot create output file"
    // that the constructor's errors begin with.
    EXPECT_EQ(message, std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

// A save given up while it writes leaves the old file and nothing else.
TEST_F(ResultsFileTest, GivenUpWhileWritingLeavesTheOldFile)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    std::string data;
    // About 3.5 million bytes, enough for the save to ask more than once whether to go on.
    for (int i = 0; i < 300000; ++i)
        data += "line " + std::to_string(i) + "\r";
    const AllLines lines(data);
    int asked = 0;
    ResultsFile file(target);
    // The callback says whether to go on: the first call returns 1 < 2, true, and the second 2 <
    // 2, false, which must end the save. At both calls the old and the new file lie side by side.
    EXPECT_THROW(file.WriteAndCommit(lines.filtered,
                                     [&] {
                                         EXPECT_EQ(dir_.Entries().size(), 2u);
                                         return ++asked < 2;
                                     }),
                 OperationCancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(ResultsFileTest, FailedRenameRemovesTheNewFile)
{
    const std::string target = dir_.File("out.txt");
    const AllLines lines("a");
    // The object has to be made before the folder appears, because the constructor refuses a
    // folder as the target and the rename would not be reached.
    ResultsFile file(target);
    // Something takes the name meanwhile: a folder that is not empty.
    fs::create_directories(target + "/inside");
    try {
        file.WriteAndCommit(lines.filtered);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_EQ(std::string(e.what()), std::strerror(EISDIR));
    }
    // Gone at once, not only when the object goes.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    EXPECT_TRUE(fs::is_directory(target));
}

// A write that looks at the folder and then writes, to see what exists while
// the lines go out.
TEST_F(ResultsFileTest, NewFileExistsOnlyWhileWriting)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    std::vector<std::string> whileWriting;
    ResultsFile file(target, {[&](int fd, const char *data, std::size_t count) {
                         whileWriting = dir_.Entries();
                         return static_cast<long>(::write(fd, data, count));
                     }});
    // Nothing is created before the writing: a pass may run meanwhile.
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    const AllLines lines("new");
    file.WriteAndCommit(lines.filtered);
    std::sort(whileWriting.begin(), whileWriting.end());
    ASSERT_EQ(whileWriting.size(), 2u);
    EXPECT_TRUE(whileWriting[0].starts_with(".sifterra-")) << whileWriting[0];
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(ReadBytes(target), "new\r\n");
}

TEST_F(ResultsFileTest, WriteThatWritesNothingIsAnError)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    int calls = 0;
    // Gives up by itself after a while, so that the fault cannot hang the test.
    ResultsFile file(target, {[&](int, const char *, std::size_t) -> long {
                         // Zero bytes written is no progress, yet no error either; a loop that
                         // just tried again would not end. From the 100th call on this fails with
                         // ENOSPC, whose text differs from the EIO expected below.
                         if (++calls < 100)
                             return 0;
                         errno = ENOSPC;
                         return -1;
                     }});
    const AllLines lines("new");
    try {
        file.WriteAndCommit(lines.filtered);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_EQ(std::string(e.what()), std::strerror(EIO));
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(ResultsFileTest, NewFileModeFollowsTheUmask)
{
    const mode_t old = ::umask(022);
    for (const mode_t mask : {022, 077, 002, 0}) {
        ::umask(mask);
        // The number in the name is the mask in decimal, 18 for 022. Each mask gets a new name
        // because a file that exists would pass on its own mode.
        const std::string target = dir_.File("new-" + std::to_string(mask) + ".txt");
        const AllLines lines("a");
        ResultsFile(target).WriteAndCommit(lines.filtered);
        // 022 gives 0644, 077 gives 0600, 002 gives 0664 and 0 leaves 0666.
        EXPECT_EQ(ModeOf(target), 0666u & ~mask) << "umask " << std::oct << mask;
    }
    ::umask(old);
}

TEST_F(ResultsFileTest, SetIdAndStickyBitsAreNotCarriedOver)
{
    // `after` is `before` without its set-id and sticky bits: 04755 & 0777 = 0755.
    const struct {
        unsigned before, after;
    } kCases[] = {{04755, 0755}, {02750, 0750}, {01644, 0644}, {07777, 0777}};
    const std::string target = dir_.File("out.txt");
    for (const auto &c : kCases) {
        WriteBytes(target, "old");
        // Set after the writing, since writing to a file can clear its set-id bits; the next line
        // makes sure that the system accepted all of them.
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        ASSERT_EQ(ModeOf(target), c.before);
        const AllLines lines("new");
        ResultsFile(target).WriteAndCommit(lines.filtered);
        EXPECT_EQ(ModeOf(target), c.after) << std::oct << c.before;
    }
}

// A save in a child process, stalled in its first write until a signal ends
// the child: the new file must go with it.
TEST_F(ResultsFileTest, EndingSignalRemovesTheNewFile)
{
    const AllLines lines("new");
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const TempDir scratch;
        const std::string target = scratch.File("out.txt");
        WriteBytes(target, "old");
        // The child sends one byte through this pipe from inside its first write, so the parent
        // knows without a timed wait that the save has got as far as writing.
        int writing[2];
        ASSERT_EQ(::pipe(writing), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(writing[0]);
            // Dispositions are inherited, and a signal left ignored would not end the child. This
            // comes before the object is made, so that nothing the save sets up is undone.
            for (const int s : {SIGTERM, SIGINT, SIGHUP})
                std::signal(s, SIG_DFL);
            try {
                ResultsFile file(target, {[&](int, const char *, std::size_t) -> long {
                                     const char byte = 1;
                                     (void)::write(writing[1], &byte, 1);
                                     // `pause` returns once a handler has run, so the loop is
                                     // needed to keep this write from returning.
                                     for (;;)
                                         ::pause();
                                 }});
                file.WriteAndCommit(lines.filtered);
            } catch (...) {
            }
            ::_exit(1);
        }
        ::close(writing[1]);
        char byte = 0;
        // The parent has closed its own writing end above, so if the child ends early this read
        // returns 0 instead of waiting.
        ASSERT_EQ(::read(writing[0], &byte, 1), 1) << "the child never wrote";
        ::close(writing[0]);
        EXPECT_EQ(scratch.Entries().size(), 2u) << "no new file while writing";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Removing the file is not enough: the process must still end by that very signal, and not
        // by an exit of its own.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
        EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"out.txt"}) << strsignal(signal);
        EXPECT_EQ(ReadBytes(target), "old");
    }
}

// The owners that the link rule compares; changing them needs root.
constexpr uid_t kMe = static_cast<uid_t>(-1);
constexpr uid_t kOther = 4321;
constexpr uid_t kThird = 4322;

// One row of the link test. `kMe` as an owner leaves what the test created as it is, so rows that
// have it for both folder and link need no root.
struct LinkCase {
    const char *label;
    mode_t folderMode;
    uid_t folderOwner;
    uid_t linkOwner;
    bool dangling;
    bool throughSafeLink; // reached through a link of our own elsewhere
    const char *error;    // empty when the link is followed
    // The link is a folder of the path (shared/dirlink/out.txt), not its
    // last name.
    bool folderLink = false;
};

constexpr const char *kFollowed = "";
constexpr const char *kPlanted =
    "Cannot create output file: the name is another user's link in a shared folder";

// A link as the results file is followed only where the system's protection
// against planted links would follow it too.
TEST_F(ResultsFileTest, LinksInSharedFoldersFollowTheSystemsRule)
{
    // A link is refused where three things meet: its folder has the sticky bit, all can write to
    // that folder, and the link belongs neither to us nor to the folder's owner. 01775 lacks the
    // second and 0777 the first, so there another user's link is followed.
    const LinkCase kCases[] = {
        {"sticky shared folder, our link", 01777, kMe, kMe, false, false, kFollowed},
        {"sticky shared folder, another user's link", 01777, kMe, kOther, false, false, kPlanted},
        {"sticky shared folder, its owner's link", 01777, kOther, kOther, false, false, kFollowed},
        {"sticky shared folder of another, a third's link", 01777, kOther, kThird, false, false,
         kPlanted},
        {"planted link reached through our own link", 01777, kMe, kOther, false, true, kPlanted},
        {"shared folder without the sticky bit", 0777, kMe, kOther, false, false, kFollowed},
        {"sticky folder not writable by all", 01775, kMe, kOther, false, false, kFollowed},
        {"our link to nothing", 01777, kMe, kMe, true, false,
         "Cannot create output file: No such file or directory"},
        {"another user's folder link", 01777, kMe, kOther, false, false, kPlanted, true},
        {"our folder link", 01777, kMe, kMe, false, false, kFollowed, true},
        {"the folder owner's folder link", 01777, kOther, kOther, false, false, kFollowed, true},
        {"another user's folder link reached through ours", 01777, kMe, kOther, false, true,
         kPlanted, true},
    };
    const bool root = ::geteuid() == 0;
    for (const LinkCase &c : kCases) {
        const bool changesOwners = c.folderOwner != kMe || c.linkOwner != kMe;
        if (changesOwners && !root) {
            std::cout << "skipped, needs root to change owners: " << c.label << "\n";
            continue;
        }
        const TempDir scratch;
        const std::string realFolder = scratch.File("real");
        fs::create_directory(realFolder);
        const std::string real = realFolder + "/out.txt";
        if (!c.dangling)
            WriteBytes(real, "old");
        const std::string shared = scratch.File("shared");
        fs::create_directory(shared);
        const std::string link = shared + (c.folderLink ? "/dirlink" : "/out.txt");
        fs::create_symlink(c.folderLink ? realFolder : real, link);
        if (c.linkOwner != kMe) {
            // `lchown` changes the link itself; `chown` would follow it to the file or folder
            // behind it.
            ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
        }
        if (c.folderOwner != kMe) {
            ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, c.folderOwner), 0);
        }
        // `create_directory` is subject to the umask, so the exact mode, sticky bit included, is
        // set here, after the link is in place and the owners are changed.
        ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
        std::string target = link;
        // Our own link outside the shared folder may be followed, but it leads to the one inside,
        // so each link on the way has to be judged by itself.
        if (c.throughSafeLink) {
            target = scratch.File("mine");
            fs::create_symlink(link, target);
        }
        if (c.folderLink)
            target += "/out.txt";

        const AllLines lines("new");
        std::string error;
        try {
            ResultsFile(target).WriteAndCommit(lines.filtered);
        } catch (const IoError &e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.label;
        if (c.dangling) {
            EXPECT_FALSE(fs::exists(real)) << c.label;
        } else {
            // Read by its real path and not through the link, this shows whether the save got to
            // the file behind it; a refused one must have left "old".
            EXPECT_EQ(ReadBytes(real), error.empty() ? "new\r\n" : "old") << c.label;
        }
        EXPECT_TRUE(fs::is_symlink(link)) << c.label;
        // No new file left behind, in either folder.
        for (const fs::path &folder : {scratch.Path(), fs::path(shared), fs::path(realFolder)})
            for (const auto &entry : fs::directory_iterator(folder))
                EXPECT_FALSE(entry.path().filename().string().starts_with(".sifterra-")) << c.label;
    }
}

} // namespace
