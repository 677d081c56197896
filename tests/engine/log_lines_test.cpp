#include "memory_input.h"
#include "reference.h"
#include "store/io_error.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines Entries(const LogLines &log)
{
    Lines out = reference::AllLines(log);
    EXPECT_EQ(static_cast<std::int64_t>(out.size()), log.Count());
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
        {"LF alone stays in the line of a log with CRs", "a\nb\r", {"a\nb"}},
        {"no CR: lines end at LF", "a\nb\n", {"a", "b"}},
        {"LF ends, an empty line, a last line without one", "a\n\nb", {"a", "", "b"}},
        {"two LFs", "\n\n", {"", ""}},
        {"LF alone, then CR", "a\n\rb", {"a\n", "b"}},
        {"only a line end", "\r\n", {""}},
        {"only a CR", "\r", {""}},
        {"two CRs", "\r\r", {"", ""}},
        {"only an LF", "\n", {""}},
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
        {"a CR after the Ctrl+Z is no part of the log",
         "a\nb\x1A"
         "\r\nc",
         {"a", "b"}},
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
        EXPECT_EQ(reference::LinesOf(c.data), c.expected) << "reference: " << c.name;
    }
}

// A Ctrl+Z before the last byte hides what follows it: where it lies and how
// much it hides is told. As the last byte it is the old end-of-file mark.
TEST(LogLines, TellsACtrlZThatHidesBytes)
{
    const struct {
        const char *name;
        std::string data;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> hidden;
    } cases[] = {
        {"none", "a\r\nb\r\n", std::nullopt},
        {"the last byte", "a\r\n\x1A", std::nullopt},
        {"before the end",
         "a\r\n\x1A"
         "bc\r\n",
         std::pair<std::uint64_t, std::uint64_t>{3, 4}},
        {"after a mark",
         "\xEF\xBB\xBF"
         "a\x1A\x1A",
         std::pair<std::uint64_t, std::uint64_t>{4, 1}},
        {"LF line ends",
         "a\n\x1A"
         "bc\n",
         std::pair<std::uint64_t, std::uint64_t>{2, 3}},
    };
    for (const auto &c : cases) {
        const auto log = LogLines::FromText(c.data, 2);
        EXPECT_EQ(log->HiddenByCtrlZ(), c.hidden) << c.name;
    }
    EXPECT_EQ(CtrlZMessage(3, 4),
              "the log ends at a Ctrl+Z at byte 3; 4 bytes after it are not read");
}

// `size` bytes of lines ended by LF alone, the last byte an LF.
std::string LfLines(std::size_t size)
{
    std::string data;
    for (int n = 0; data.size() < size; ++n)
        data += "select " + std::to_string(n) + "\n";
    data.resize(size - 1);
    return data + "\n";
}

// The first 64 KiB of the log's text decide its line ends once: LF when they
// hold an LF and no CR. A CR further on then stays in its line. The text is
// what follows a byte order mark, UTF-16 made UTF-8: its bytes are not
// looked at.
TEST(LogLines, FirstBytesDecideTheLineEnds)
{
    const std::size_t sample = kLineEndSampleSize;
    const struct {
        const char *name;
        std::string data;
        LineEndRule rule;
        // The text after a byte order mark, when there is one.
        std::string text;
    } cases[] = {
        {"LF lines, a CR after the first 64 KiB", LfLines(sample) + "a\rb\n", LineEndRule::Lf, ""},
        {"a CR as the last of the first 64 KiB", LfLines(sample - 1) + "\rc\nd\n", LineEndRule::Cr,
         ""},
        {"CR LF lines", "a\r\nb\r\n", LineEndRule::Cr, ""},
        {"no line end at all", "abc", LineEndRule::Cr, ""},
        {"an empty log", "", LineEndRule::Cr, ""},
        {"LF after a UTF-8 mark",
         "\xEF\xBB\xBF"
         "a\nb\n",
         LineEndRule::Lf, "a\nb\n"},
        // U+0D41 is the bytes 41 0D in UTF-16 LE.
        {"UTF-16 whose bytes hold 0D",
         "\xFF\xFE"
         "a\0\n\0\x41\x0D\n\0"s,
         LineEndRule::Lf, "a\n\xE0\xB5\x81\n"},
    };
    TempDir dir;
    const std::string path = dir.File("trace.log");
    // Reads that bring less than they ask for do not end the first bytes.
    const FileCalls pieces{[](int fd, char *buffer, std::size_t count) {
        return static_cast<long>(::read(fd, buffer, std::min<std::size_t>(count, 1000)));
    }};
    for (const auto &c : cases) {
        const Lines expected = reference::LinesOf(c.text.empty() ? c.data : c.text);
        for (const std::size_t readSize :
             {std::size_t{1}, std::size_t{7}, BlockReader::kReadSize}) {
            const auto log = LogLines::FromText(c.data, readSize);
            EXPECT_EQ(log->LineEnds(), c.rule) << c.name << ", reads of " << readSize;
            EXPECT_EQ(Entries(*log), expected) << c.name << ", reads of " << readSize;
        }
        WriteBytes(path, c.data);
        const auto file = ReadLogFile(path, nullptr, pieces);
        EXPECT_EQ(file->LineEnds(), c.rule) << c.name;
        EXPECT_EQ(Entries(*file), expected) << c.name;
    }
    EXPECT_EQ(reference::LinesOf(cases[0].data).back(), "a\rb");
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
        EXPECT_EQ(Entries(*LogLines::FromText(data)), reference::LinesOf(data))
            << testing::PrintToString(data);
    }
}

// `count` lines of fewer than `longest` bytes, each from `fill`, ended by CR
// or CR LF, then a last line without a line end.
std::string RandomLines(std::uint32_t seed, int count, unsigned longest, std::string_view fill)
{
    std::mt19937 random(seed);
    std::string data;
    for (int i = 0; i < count; ++i) {
        for (unsigned length = random() % longest; length > 0; --length)
            data += fill.size() == 1 ? fill[0] : fill[random() % fill.size()];
        data += random() % 3 ? "\r" : "\r\n";
    }
    return data + "last";
}

TEST(LogLines, ManyShortLines)
{
    const std::string data = RandomLines(3, 300000, 4, "x");
    EXPECT_EQ(Entries(*LogLines::FromText(data)), reference::LinesOf(data));
}

// The line that holds a byte, looked for from any line at or before it:
// next to it, a few lines on, and across the whole block.
TEST(LineBlock, LineAtFromAnEarlierLine)
{
    const std::string data = RandomLines(9, 3000, 6, "x");
    MemoryInput input(data);
    BlockReader reader(input, data.size());
    const LineBlock *block = reader.NextBlock();
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->Bytes().size(), data.size());
    // The line of `offset`, walked byte by byte: the first whose CR is not
    // before it.
    std::int64_t holder = 0;
    for (std::size_t offset = 0; offset < data.size(); ++offset) {
        while (block->OffsetOf(holder) + block->Line(holder).size() < offset)
            ++holder;
        for (std::int64_t from : {holder, holder - 1, holder - 5, holder - 37, std::int64_t{0}}) {
            if (from < 0 || block->OffsetOf(from) > offset)
                continue;
            ASSERT_EQ(block->LineAt(offset, from), holder) << offset << " from " << from;
        }
    }
}

// Whatever part of a block's line ends its read finds, the rest found after
// it gives the same lines, and the same pieces beyond ASCII, by either rule.
TEST(BlockReader, LineEndsSplitBetweenTheStepsAnywhere)
{
    // About one 64-byte piece in five without a byte beyond ASCII.
    const std::string data = RandomLines(4, 4000, 90, std::string(40, 'x') + "\xE9");
    struct Cut {
        std::vector<std::string> Lines;
        std::vector<std::size_t> HighPieces;
        bool operator==(const Cut &) const = default;
    };
    auto cutWith = [&](int shares, std::size_t readSize, LineEndRule rule) {
        MemoryInput input(data);
        BlockReader reader(input, data.size(), 0, readSize, rule);
        std::vector<Cut> cuts;
        while (const LineBlock *block = reader.FindLines(reader.ReadBytes(shares))) {
            Cut &cut = cuts.emplace_back();
            for (std::int64_t line = block->FirstLine(); line < block->EndLine(); ++line)
                cut.Lines.emplace_back(block->Line(line));
            cut.HighPieces.assign(block->HighPieces().begin(), block->HighPieces().end());
        }
        return cuts;
    };
    for (const LineEndRule rule : {LineEndRule::Cr, LineEndRule::Lf}) {
        for (const std::size_t readSize :
             {std::size_t{100}, std::size_t{4096}, BlockReader::kReadSize}) {
            const std::vector<Cut> whole = cutWith(TwoStepLineSource::kShares, readSize, rule);
            for (const int shares : {0, 1, 7, 15})
                EXPECT_EQ(cutWith(shares, readSize, rule), whole)
                    << shares << " / " << readSize << (rule == LineEndRule::Lf ? " LF" : "");
        }
    }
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
    // The first three bytes are read alone, for a byte order mark.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{3, 4099, 8195, 10000}));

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
    const Lines expected = reference::LinesOf(data);
    ASSERT_EQ(log->Count(), static_cast<std::int64_t>(expected.size()));
    EXPECT_EQ(Entries(*log), expected);
    EXPECT_EQ((*log)[log->Count() - 1].back(), 'z');
}

// A live trace grows while it is read: it is read to the size it had when
// the import opened it, and may go on growing without counting as changed.
TEST_F(LogReader, FileThatGrowsWhileReadIsReadToItsSizeAtOpening)
{
    const std::string path = dir_.File("trace.log");
    WriteBytes(path, "first\r\nsecond");
    const auto append = [&](const std::string &bytes) {
        std::ofstream(path, std::ios::app | std::ios::binary) << bytes;
    };
    bool grown = false;
    const FileCalls growing{[&](int fd, char *buffer, std::size_t count) -> long {
        if (!grown) {
            grown = true;
            append(" goes on\r\nthird\r\n");
        }
        return static_cast<long>(::read(fd, buffer, count));
    }};
    const auto log = ReadLogFile(path, nullptr, growing);
    EXPECT_TRUE(log->Grew());
    EXPECT_EQ(Entries(*log), (Lines{"first", "second"}));
    append(std::string(1 << 20, 'x'));
    EXPECT_NO_THROW(log->CheckUnchanged());
    EXPECT_EQ(Entries(*log), (Lines{"first", "second"}));

    EXPECT_FALSE(ReadLogFile(path, nullptr)->Grew());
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

// Reads of a few bytes put block boundaries between any two bytes; reading
// from any line finds it through the index of every 64th line.
void ExpectReadsFromAnyLine(const std::string &data)
{
    const Lines expected = reference::LinesOf(data);
    for (const std::size_t readSize :
         {std::size_t{1}, std::size_t{3}, std::size_t{64}, BlockReader::kReadSize}) {
        const auto log = LogLines::FromText(data, readSize);
        ASSERT_EQ(Entries(*log), expected) << "reads of " << readSize;
        for (std::int64_t from = 0; from <= log->Count(); from += 7) {
            Lines rest;
            const auto lines = log->ReadFrom(from);
            while (const LineBlock *block = lines->NextBlock()) {
                ASSERT_GE(block->FirstLine(), from);
                for (std::int64_t i = block->FirstLine(); i < block->EndLine(); ++i)
                    rest.emplace_back(block->Line(i));
            }
            EXPECT_EQ(rest, Lines(expected.begin() + from, expected.end()))
                << "from " << from << ", reads of " << readSize;
            if (from < log->Count()) {
                EXPECT_EQ((*log)[from], expected[static_cast<std::size_t>(from)]);
            }
        }
    }
}

TEST(LogStore, ReadsFromAnyLineWithBlocksCutAnywhere)
{
    std::mt19937 random(9);
    std::string data;
    for (int i = 0; i < 300; ++i) {
        data.append(random() % 5, static_cast<char>('a' + i % 26));
        data += random() % 3 ? "\r\n" : random() % 2 ? "\r" : "\n\r";
    }
    data += "tail";
    // The same lines ended by LF alone: empty lines come one after another.
    std::string lf = data;
    std::replace(lf.begin(), lf.end(), '\r', '\n');
    for (const std::string &text : {data, lf})
        ExpectReadsFromAnyLine(text);
}

class LogStoreFile : public testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 200; ++i)
            data_ += "line " + std::to_string(i) + "\r\n";
        WriteBytes(path_, data_);
    }
    static void ExpectChanged(const std::function<void()> &read, const char *what)
    {
        try {
            read();
            ADD_FAILURE() << "no error: " << what;
        } catch (const IoError &e) {
            EXPECT_STREQ(e.what(), kLogFileChanged) << what;
        }
    }

    TempDir dir_;
    const std::string path_ = dir_.File("trace.log");
    std::string data_;
};

// Whatever happened to the file since its import, the store refuses to read
// it rather than pass other bytes off as the imported log.
TEST_F(LogStoreFile, RefusesAFileChangedSinceItsImport)
{
    const auto sameSizeNewTime = [&] {
        std::string changed = data_;
        changed[0] = 'L';
        WriteBytes(path_, changed);
        const struct timespec later[2] = {{0, UTIME_OMIT}, {2000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), later, 0), 0);
    };
    const struct {
        const char *name;
        std::function<void()> change;
    } cases[] = {
        {"appended to", [&] { WriteBytes(path_, data_ + "more\r\n"); }},
        {"cut short", [&] { ASSERT_EQ(::truncate(path_.c_str(), 100), 0); }},
        {"rewritten in place", sameSizeNewTime},
        {"replaced by a copy",
         [&] {
             const std::string copy = dir_.File("copy.log");
             WriteBytes(copy, data_);
             std::filesystem::rename(copy, path_);
         }},
        {"deleted", [&] { std::filesystem::remove(path_); }},
    };
    for (const auto &c : cases) {
        WriteBytes(path_, data_);
        const auto log = ReadLogFile(path_, nullptr);
        EXPECT_NO_THROW(log->CheckUnchanged()) << c.name;
        c.change();
        ExpectChanged([&] { log->CheckUnchanged(); }, c.name);
        ExpectChanged([&] { log->ReadFrom(0); }, c.name);
        ExpectChanged([&] { (void)(*log)[150]; }, c.name);
    }
}

// The checks of the bytes themselves, for a change that keeps the file's
// size and time: lines no longer where the import found them.
TEST_F(LogStoreFile, RefusesLinesThatMovedUnderTheSameSizeAndTime)
{
    const auto log = ReadLogFile(path_, nullptr);
    struct stat before {};
    ASSERT_EQ(::stat(path_.c_str(), &before), 0);
    std::string moved = data_;
    moved.replace(0, 8, "line\r\n0\r");
    moved.resize(data_.size());
    const int fd = ::open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, moved.data(), moved.size(), 0), static_cast<ssize_t>(moved.size()));
    ::close(fd);
    const struct timespec same[2] = {{0, UTIME_OMIT}, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), same, 0), 0);
    ExpectChanged([&] { Entries(*log); }, "lines moved");
}

// A failure while reading the lines again is the system's, as in the import.
TEST_F(LogStoreFile, ReadFailureWhileReadingAgain)
{
    int reads = 0;
    const FileCalls failingLater{[&](int fd, char *buffer, std::size_t count) -> long {
        // The import's look for a byte order mark, its read and its look for
        // more, then the first read again.
        if (++reads > 3) {
            errno = EIO;
            return -1;
        }
        return static_cast<long>(::read(fd, buffer, count));
    }};
    const auto log = ReadLogFile(path_, nullptr, failingLater);
    ASSERT_EQ(log->Count(), 200);
    try {
        Entries(*log);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_EQ(std::string(e.what()), std::strerror(EIO));
    }
}

} // namespace
