// The command reading a log that streams in through a pipe: results come
// out while the log is still coming, and memory does not grow with it.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "../engine/temp_dir.h"

namespace {

// How long a test waits for the program before it gives up on it.
constexpr int kPatienceMs = 60'000;

// The program run with a pipe on its standard input and one on its standard
// output, optionally under a limit on its address space.
class PipedProgram {
public:
    PipedProgram(const std::vector<std::string> &args, rlim_t addressLimit = RLIM_INFINITY)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        std::vector<char *> argv{const_cast<char *>(SIFTERRA_FILTER)};
        for (const std::string &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        // A program that dies early makes a write fail rather than end the test.
        std::signal(SIGPIPE, SIG_IGN);
        pid_ = ::fork();
        if (pid_ == 0) {
            std::signal(SIGPIPE, SIG_DFL);
            const rlimit limit{addressLimit, addressLimit};
            if (::setrlimit(RLIMIT_AS, &limit) != 0 || ::dup2(in[0], 0) < 0 ||
                ::dup2(out[1], 1) < 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
        if (pid_ < 0)
            throw std::runtime_error("fork failed");
    }
    ~PipedProgram()
    {
        CloseInput();
        ::close(out_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PipedProgram(const PipedProgram &) = delete;
    PipedProgram &operator=(const PipedProgram &) = delete;

    void Write(std::string_view bytes)
    {
        while (!bytes.empty()) {
            const ssize_t wrote = ::write(in_, bytes.data(), bytes.size());
            if (wrote < 0 && errno == EINTR)
                continue;
            if (wrote < 0)
                throw std::runtime_error("write to the program failed");
            bytes.remove_prefix(static_cast<std::size_t>(wrote));
        }
    }
    void CloseInput()
    {
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
    }

    // Reads the output until it holds `size` bytes or ends; false when the
    // program kept it waiting too long.
    bool ReadOutput(std::size_t size = std::string::npos)
    {
        char buffer[65536];
        while (output_.size() < size) {
            pollfd ready{out_, POLLIN, 0};
            if (::poll(&ready, 1, kPatienceMs) <= 0)
                return false;
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return size == std::string::npos;
            output_.append(buffer, static_cast<std::size_t>(got));
        }
        return true;
    }
    const std::string &Output() const { return output_; }

    void Interrupt() { ::kill(pid_, SIGINT); }
    // True once the program catches `signal`, as the system tells.
    bool Catches(int signal) const
    {
        for (int waited = 0; waited < kPatienceMs; waited += 10) {
            std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
            for (std::string line; std::getline(status, line);)
                if (line.starts_with("SigCgt:") &&
                    (std::stoull(line.substr(7), nullptr, 16) >> (signal - 1) & 1))
                    return true;
            ::usleep(10'000);
        }
        return false;
    }

    // The exit status, once the output has ended.
    int Wait()
    {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string output_;
};

TEST(CommandStream, WritesResultsWhileTheLogIsStillComing)
{
    PipedProgram program({"--select", "--lf", "-"});
    program.Write("-- 2001-02-03 10:00:00.000 note\r\nselect 1\r\n");
    ASSERT_TRUE(program.ReadOutput(9));
    EXPECT_EQ(program.Output(), "select 1\n");
    program.Write("update t set a=1\r\nselect 2\r\n");
    ASSERT_TRUE(program.ReadOutput(18));
    EXPECT_EQ(program.Output(), "select 1\nselect 2\n");
    program.CloseInput();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "select 1\nselect 2\n");
    EXPECT_EQ(program.Wait(), 0);
}

// A log whose lines end with LF alone: its first lines tell so, and go out
// before more has come. A CR that comes later stays in its line.
TEST(CommandStream, LfLogWhileItIsStillComing)
{
    PipedProgram program({"--all", "--lf", "-"});
    program.Write("-- 2001-02-03 10:00:00.000 note\nselect 1\n");
    ASSERT_TRUE(program.ReadOutput(41));
    EXPECT_EQ(program.Output(), "-- 2001-02-03 10:00:00.000 note\nselect 1\n");
    program.Write("select 2\r-- x\n");
    program.CloseInput();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "-- 2001-02-03 10:00:00.000 note\nselect 1\nselect 2\r-- x\n");
    EXPECT_EQ(program.Wait(), 0);
}

void AppendTo(const std::string &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A log still being written: the lines that pass go out as each is
// finished, a line written in two pieces once, whole; Ctrl+C ends the
// program with its usual status.
TEST(CommandStream, FollowsALogFileAsItGrowsUntilCtrlC)
{
    TempDir dir;
    const std::string log = dir.File("live.log");
    WriteBytes(log, "select 1\r\nupdate t set a=1\r\n");
    PipedProgram program({"--select", "--lf", "--follow", log});
    ASSERT_TRUE(program.ReadOutput(9));
    EXPECT_EQ(program.Output(), "select 1\n");
    AppendTo(log, "select 2\r\n");
    ASSERT_TRUE(program.ReadOutput(18));
    AppendTo(log, "sel");
    AppendTo(log, "ect 3\r\ndelete t\r\nselect 4\r\n");
    ASSERT_TRUE(program.ReadOutput(36));
    EXPECT_EQ(program.Output(), "select 1\nselect 2\nselect 3\nselect 4\n");
    // Cut short, the log is read again from its start.
    WriteBytes(log, "select 5\r\n");
    ASSERT_TRUE(program.ReadOutput(45));
    program.Interrupt();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "select 1\nselect 2\nselect 3\nselect 4\nselect 5\n");
    EXPECT_EQ(program.Wait(), 0);
}

TEST(CommandStream, FollowEndsOnCtrlCWithNothingFound)
{
    TempDir dir;
    const std::string log = dir.File("live.log");
    WriteBytes(log, "update t set a=1\r\n");
    PipedProgram program({"--select", "--count", "--follow", log});
    AppendTo(log, "delete t\r\n");
    ASSERT_TRUE(program.Catches(SIGINT));
    program.Interrupt();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "0\n");
    EXPECT_EQ(program.Wait(), 1);
}

TEST(CommandStream, LimitEndsTheProgramBeforeTheLogEnds)
{
    PipedProgram program({"--select", "--limit", "1", "--lf", "-"});
    program.Write("select 1\r\n");
    // The output ends, and the program with it, while the input stays open.
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "select 1\n");
    EXPECT_EQ(program.Wait(), 0);
}

// A pipe cannot be read twice: its first block decides that the log is
// UTF-8, and a later byte that is no UTF-8 does not change it.
TEST(CommandStream, FirstBlockOfAPipeDecidesUtf8)
{
    PipedProgram program({"--all", "--include", "\xD0\xB8\xD0\xB2", "--lf", "-"});
    program.Write("-- N'\xD0\x98\xD0\xB2'\r\nselect 1\r\n");
    ASSERT_TRUE(program.ReadOutput(11));
    program.Write("select '\xFF'\r\nselect N'\xD0\x98\xD0\xB2'\r\n");
    program.CloseInput();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), "-- N'\xD0\x98\xD0\xB2'\nselect N'\xD0\x98\xD0\xB2'\n");
    EXPECT_EQ(program.Wait(), 0);
}

// A UTF-16 log with its mark streams in as UTF-8 text and goes out as
// UTF-16 with its mark, line by line as it comes.
TEST(CommandStream, Utf16LogWithItsMark)
{
    const auto utf16 = [](std::u16string_view text) {
        std::string bytes;
        for (const char16_t c : text) {
            bytes += static_cast<char>(c & 0xFF);
            bytes += static_cast<char>(c >> 8);
        }
        return bytes;
    };
    PipedProgram program({"--select", "--include", "\xD0\xB8", "-"});
    program.Write("\xFF\xFE" + utf16(u"-- note\r\nselect N'\u0418'\r\n"));
    const std::string first = "\xFF\xFE" + utf16(u"select N'\u0418'\r\n");
    ASSERT_TRUE(program.ReadOutput(first.size()));
    program.Write(utf16(u"select 2\r\nSELECT N'\u0438\U0001F600'\r\n"));
    program.CloseInput();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(), first + utf16(u"SELECT N'\u0438\U0001F600'\r\n"));
    EXPECT_EQ(program.Wait(), 0);
}

// A log bigger than the memory the program may use: it is read through,
// block by block, and every line is counted. Whole statements read a named
// file again rather than hold it.
struct BigLogCase {
    const char *Name;
    std::vector<std::string> Options;
    bool NamedFile;
    // Lines counted for each select: a whole statement takes the update
    // line after it too.
    std::size_t LinesPerSelect;
};

void PrintTo(const BigLogCase &c, std::ostream *out)
{
    *out << c.Name;
}

class BigLog : public testing::TestWithParam<BigLogCase> {};

TEST_P(BigLog, FiltersALogBiggerThanItsMemory)
{
#if defined(SIFTERRA_FILTER_SANITIZED)
    GTEST_SKIP() << "the sanitizers need more address space than the limit";
#else
    constexpr rlim_t kLimit = rlim_t{192} << 20;
    std::string chunk;
    std::size_t selects = 0;
    while (chunk.size() < (1u << 20)) {
        chunk += "-- 2001-02-03 10:00:00.000 note USER=JOE(D/L) SPID=12,\r\n"
                 "select * from customers where id = 12\r\n"
                 "update orders set a = 1\r\n";
        ++selects;
    }
    const std::size_t chunks = kLimit / chunk.size() + 32;
    std::vector<std::string> args = GetParam().Options;
    args.insert(args.end(), {"--select", "--count"});
    TempDir dir;
    if (GetParam().NamedFile) {
        const std::string name = dir.File("big.log");
        std::ofstream file(name, std::ios::binary);
        for (std::size_t i = 0; i < chunks; ++i)
            file << chunk;
        file.close();
        ASSERT_TRUE(file) << "cannot write " << name;
        args.push_back(name);
    } else {
        args.push_back("-");
    }
    PipedProgram program(args, kLimit);
    if (!GetParam().NamedFile)
        for (std::size_t i = 0; i < chunks; ++i)
            program.Write(chunk);
    program.CloseInput();
    ASSERT_TRUE(program.ReadOutput());
    EXPECT_EQ(program.Output(),
              std::to_string(selects * chunks * GetParam().LinesPerSelect) + "\n");
    EXPECT_EQ(program.Wait(), 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    CommandStream, BigLog,
    testing::Values(BigLogCase{"LinesFromAPipe", {}, false, 1},
                    BigLogCase{"WholeStatementsFromAFile", {"--whole"}, true, 2}),
    [](const testing::TestParamInfo<BigLogCase> &c) { return std::string(c.param.Name); });

} // namespace
