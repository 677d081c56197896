#include "io_error.h"
#include "log_lines.h"
#include "log_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines Entries(const LogLines &log)
{
    Lines out;
    for (std::int64_t i = 0; i < log.Count(); ++i)
        out.emplace_back(log[i]);
    return out;
}

// The line rules, byte by byte, as plainly as they can be written.
Lines ReferenceLines(std::string_view data)
{
    Lines out;
    std::string line;
    bool pending = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == 26)
            break;
        if (c == '\r') {
            out.push_back(line);
            line.clear();
            pending = false;
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
            continue;
        }
        line += c;
        pending = true;
    }
    if (pending)
        out.push_back(line);
    return out;
}

struct LineCase {
    const char *name;
    std::string data;
    Lines expected;
};

const std::vector<LineCase> &LineCases()
{
    static const std::vector<LineCase> cases = {
        {"empty", "", {}},
        {"one line without a line end", "abc", {"abc"}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"CR alone", "a\rb", {"a", "b"}},
        {"LF alone stays in the line", "a\nb", {"a\nb"}},
        {"LF alone, then CR", "a\n\rb", {"a\n", "b"}},
        {"only a line end", "\r\n", {""}},
        {"only a CR", "\r", {""}},
        {"two CRs", "\r\r", {"", ""}},
        {"only an LF", "\n", {"\n"}},
        {"CR LF LF", "\r\n\n", {"", "\n"}},
        {"LF CR LF", "\n\r\n", {"\n"}},
        {"empty line between two", "a\r\n\r\nb", {"a", "", "b"}},
        {"CR then CR LF", "a\r\r\nb\r\n", {"a", "", "b"}},
        {"second LF is a line of its own", "a\r\n\n\r\nb", {"a", "\n", "b"}},
        {"blanks kept", " a \t\r\n", {" a \t"}},
        {"Ctrl+Z mid-line",
         "a\x1A"
         "b\r\nc",
         {"a"}},
        {"Ctrl+Z first",
         "\x1A"
         "abc\r\n",
         {}},
        {"Ctrl+Z between CR and LF", "a\r\x1A\nb", {"a"}},
        {"Ctrl+Z after a line end", "a\r\n\x1A", {"a"}},
        {"Ctrl+Z at the end", "ab\x1A", {"ab"}},
        {"bytes above 127 and NUL", "\xE9\xFF\x80\r\n\0x"s, {"\xE9\xFF\x80", "\0x"s}},
    };
    return cases;
}

TEST(LogLines, FromTextFollowsTheLineRules)
{
    for (const auto &c : LineCases()) {
        const auto log = LogLines::FromText(c.data);
        EXPECT_EQ(Entries(*log), c.expected) << c.name;
        EXPECT_EQ(log->Empty(), c.expected.empty()) << c.name;
        EXPECT_EQ(ReferenceLines(c.data), c.expected) << "reference: " << c.name;
    }
}

TEST(LogLines, FromTextLongLine)
{
    const std::string big(5u << 20, 'x');
    const auto log = LogLines::FromText(big + "\r\ny\r\n" + big);
    ASSERT_EQ(log->Count(), 3);
    EXPECT_EQ((*log)[0], big);
    EXPECT_EQ((*log)[1], "y");
    EXPECT_EQ((*log)[2], big);
}

// Short and long texts, sparse and dense in line ends, so that line ends fall
// everywhere within the chunks that the scan takes at a time.
TEST(LogLines, FromTextAgreesWithReferenceOnRandomBytes)
{
    std::mt19937 random(7);
    const char alphabet[] = {'a', ' ', '\r', '\n', '\x1A', '\xE9', '\t'};
    std::discrete_distribution<int> sparse({30, 5, 3, 3, 0.2, 2, 2});
    std::discrete_distribution<int> dense({5, 1, 30, 10, 0.1, 1, 1});
    for (int round = 0; round < 2000; ++round) {
        auto &pick = round % 2 ? dense : sparse;
        std::string data;
        const int length = static_cast<int>(random() % (round % 3 ? 40 : 600));
        for (int i = 0; i < length; ++i)
            data += alphabet[pick(random)];
        EXPECT_EQ(Entries(*LogLines::FromText(data)), ReferenceLines(data))
            << testing::PrintToString(data);
    }
}

TEST(LogLines, ManyShortLines)
{
    std::mt19937 random(3);
    std::string data;
    for (int i = 0; i < 300000; ++i) {
        data.append(random() % 4, 'x');
        data += random() % 3 ? "\r" : "\r\n";
    }
    data += "last";
    EXPECT_EQ(Entries(*LogLines::FromText(data)), ReferenceLines(data));
}

class LogReader : public testing::Test {
protected:
    TempDir dir_;
};

TEST_F(LogReader, ReadsAFileByTheLineRules)
{
    for (const auto &c : LineCases()) {
        const std::string path = dir_.File("trace.log");
        WriteBytes(path, c.data);
        EXPECT_EQ(Entries(*ReadLogFile(path, nullptr)), c.expected) << c.name;
    }
}

// Reads in tiny pieces, so that line ends, LFs and Ctrl+Z fall on every
// possible boundary between two reads.
TEST_F(LogReader, ShortReadsSplitNothing)
{
    const std::string path = dir_.File("trace.log");
    for (std::size_t piece : {1u, 2u, 3u, 5u}) {
        const FileCalls calls{[piece](int fd, char *buffer, std::size_t count) {
            return static_cast<long>(::read(fd, buffer, std::min(count, piece)));
        }};
        for (const auto &c : LineCases()) {
            WriteBytes(path, c.data);
            EXPECT_EQ(Entries(*ReadLogFile(path, nullptr, calls)), c.expected)
                << c.name << ", pieces of " << piece;
        }
    }
}

// Standard input or a pipe, fed in pieces by a writer that is slower than the
// reader, through a descriptor left non-blocking: the reader waits for the
// data rather than failing.
TEST(LogStream, ReadsAPipeByTheLineRules)
{
    for (const auto &c : LineCases()) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        ASSERT_EQ(::fcntl(fds[0], F_SETFL, O_NONBLOCK), 0);
        std::thread writer([&] {
            for (std::size_t at = 0; at < c.data.size(); at += 3) {
                const std::string_view piece = std::string_view(c.data).substr(at, 3);
                (void)!::write(fds[1], piece.data(), piece.size());
                std::this_thread::yield();
            }
            ::close(fds[1]);
        });
        const auto log = ReadLogStream(fds[0], nullptr);
        writer.join();
        ::close(fds[0]);
        EXPECT_EQ(Entries(*log), c.expected) << c.name;
    }
}

TEST_F(LogReader, CannotOpenWhatIsNoRegularFile)
{
    const std::string folder = dir_.File("folder");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir_.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &name :
         {dir_.File("missing.log"), folder, std::string(), std::string("/dev/null"), fifo}) {
        try {
            ReadLogFile(name, nullptr);
            ADD_FAILURE() << "no error for '" << name << "'";
        } catch (const IoError &e) {
            EXPECT_STREQ(e.what(), "Cannot open log file") << name;
        }
    }
}

TEST_F(LogReader, ReadFailureReportsTheSystemText)
{
    const std::string path = dir_.File("trace.log");
    WriteBytes(path, "line 1\r\nline 2\r\n");
    int calls = 0;
    const FileCalls failing{[&calls](int fd, char *buffer, std::size_t) -> long {
        if (++calls == 1)
            return static_cast<long>(::read(fd, buffer, 4));
        errno = EIO;
        return -1;
    }};
    try {
        ReadLogFile(path, nullptr, failing);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_EQ(std::string(e.what()), std::strerror(EIO));
    }
}

TEST_F(LogReader, InterruptedReadIsRetried)
{
    const std::string path = dir_.File("trace.log");
    WriteBytes(path, "a\r\nb");
    bool interrupted = false;
    const FileCalls calls{[&interrupted](int fd, char *buffer, std::size_t count) -> long {
        if (!interrupted) {
            interrupted = true;
            errno = EINTR;
            return -1;
        }
        return static_cast<long>(::read(fd, buffer, count));
    }};
    EXPECT_EQ(Entries(*ReadLogFile(path, nullptr, calls)), (Lines{"a", "b"}));
}

TEST_F(LogReader, ProgressSeesTheBytesAndCanCancel)
{
    const std::string path = dir_.File("trace.log");
    const std::string data(10000, 'x');
    WriteBytes(path, data);
    const FileCalls small{[](int fd, char *buffer, std::size_t count) {
        return static_cast<long>(::read(fd, buffer, std::min<std::size_t>(count, 4096)));
    }};

    std::vector<std::uint64_t> seen;
    ReadLogFile(
        path,
        [&seen](std::uint64_t n) {
            seen.push_back(n);
            return true;
        },
        small);
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{4096, 8192, 10000}));

    int asked = 0;
    EXPECT_THROW(ReadLogFile(
                     path, [&asked](std::uint64_t) { return ++asked < 2; }, small),
                 OperationCancelled);
    EXPECT_EQ(asked, 2);
}

// A file of several 8 MB blocks, with a CR LF and a Ctrl+Z placed on block
// boundaries.
TEST_F(LogReader, FileLargerThanOneBlock)
{
    constexpr std::size_t kBlock = 8u << 20;
    std::string data;
    data.reserve(2 * kBlock + 100);
    for (int n = 0; data.size() < kBlock - 40; ++n)
        data += "select " + std::to_string(n) + (n % 3 ? "\r\n" : "\r");
    data.resize(kBlock - 1, 'y');
    data += "\r\n";
    while (data.size() + 19 < 2 * kBlock - 1)
        data += "second block line\r\n";
    data.resize(2 * kBlock - 1, 'z');
    data += "\r";
    data += "\n\x1A"
            "after the end\r\n";

    const std::string path = dir_.File("big.log");
    WriteBytes(path, data);
    const auto log = ReadLogFile(path, nullptr);
    const Lines expected = ReferenceLines(data);
    ASSERT_EQ(log->Count(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(Entries(*log), expected);
    EXPECT_EQ((*log)[log->Count() - 1].back(), 'z');
}

// The file grows after its size was taken: the store grows with it.
TEST_F(LogReader, FileThatGrowsWhileRead)
{
    const std::string path = dir_.File("trace.log");
    WriteBytes(path, "tiny");
    std::string served;
    for (int n = 0; served.size() < (3u << 20); ++n)
        served += "line " + std::to_string(n) + "\r\n";
    std::size_t at = 0;
    const FileCalls growing{[&](int, char *buffer, std::size_t count) -> long {
        const std::size_t n = std::min({count, served.size() - at, std::size_t{300000}});
        std::memcpy(buffer, served.data() + at, n);
        at += n;
        return static_cast<long>(n);
    }};
    EXPECT_EQ(Entries(*ReadLogFile(path, nullptr, growing)), ReferenceLines(served));
}

TEST_F(LogReader, FileSizeOfAnyEntry)
{
    const std::string path = dir_.File("trace.log");
    WriteBytes(path, std::string(1500, 'x'));
    EXPECT_EQ(FileSizeOf(path), 1500u);
    EXPECT_EQ(FileSizeOf(dir_.File("missing")), 0u);
    EXPECT_EQ(FileSizeOf(""), 0u);
    EXPECT_GT(FileSizeOf(dir_.Path().string()), 0u);
}

} // namespace
