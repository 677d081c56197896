#include "io_error.h"
#include "log_lines.h"
#include "results_file.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Filtered lines holding every line of `data`.
struct AllLines {
    explicit AllLines(std::string_view data) : log(LogLines::FromText(data))
    {
        filtered.Clear(log);
        for (std::int64_t i = 0; i < log->Count(); ++i)
            filtered.Add(i);
    }
    std::shared_ptr<LogLines> log;
    FilteredLines filtered;
};

unsigned ModeOf(const std::string &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

void ExpectCannotCreate(const std::string &target, const std::string &label)
{
    try {
        ResultsFile file(target);
        ADD_FAILURE() << "no error for " << label;
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), "Cannot create output file") << label;
    }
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
    {
        ResultsFile file(target);
        EXPECT_EQ(fs::path(file.TempName()).parent_path(), dir_.Path());
        file.WriteAndCommit(lines.filtered);
    }
    EXPECT_EQ(ReadBytes(target), "select \xE9\xFF\r\n\r\n-- c\x80\r\na\nb\r\n");
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
    const mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(ModeOf(target), 0666u & ~mask);
}

TEST_F(ResultsFileTest, LargeOutputAcrossWriteBuffers)
{
    std::string data, expected;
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
    ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
    const std::string plain = dir_.File("plain.txt");
    WriteBytes(plain, "x");

    ExpectCannotCreate(folder, "a folder of that name");
    ExpectCannotCreate(folder + "/", "a folder with a separator behind it");
    ExpectCannotCreate(dir_.File("missing/out.txt"), "a missing folder");
    ExpectCannotCreate(plain + "/out.txt", "a file as the folder");
    ExpectCannotCreate(readOnly, "a read-only file, even for root");
    ExpectCannotCreate("", "an empty name");
    ExpectCannotCreate("/dev/null", "a device");

    EXPECT_EQ(ReadBytes(readOnly), "keep");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    auto entries = dir_.Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"folder", "plain.txt", "read-only.txt"}));
}

TEST_F(ResultsFileTest, GivenUpBeforeWritingLeavesTheOldFile)
{
    const std::string target = dir_.File("out.txt");
    WriteBytes(target, "old");
    try {
        ResultsFile file(target);
        ASSERT_TRUE(fs::exists(file.TempName()));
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
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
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
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.Ok());
        try {
            file.WriteAndCommit(lines.filtered);
        } catch (const IoError &e) {
            message = e.what();
        }
        EXPECT_FALSE(fs::exists(file.TempName()));
    }
    EXPECT_EQ(message, std::strerror(EFBIG));
    EXPECT_EQ(ReadBytes(target), "old");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(dir_.Entries(), std::vector<std::string>{"out.txt"});
}

TEST_F(ResultsFileTest, FailedRenameRemovesTheNewFile)
{
    const std::string target = dir_.File("out.txt");
    const AllLines lines("a");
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
    EXPECT_FALSE(fs::exists(file.TempName()));
    EXPECT_TRUE(fs::is_directory(target));
}

} // namespace
