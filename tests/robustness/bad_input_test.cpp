// The engine on hostile and broken input: binary files, giant lines, files
// that change while they are read, files that cannot be read, and passes
// with every kind of option over all of them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "pass/filter_pass.h"
#include "reference.h"
#include "store/io_error.h"
#include "store/log_reader.h"
#include "text/byte_text.h"

namespace fs = std::filesystem;

namespace {

// Feeds the log reader and the filter pass damaged, huge, changing and unreadable input and checks
// that lines, error texts and counts still hold. The file tests write into a TempFolder, removed
// by its destructor, and read back through Read or ErrorOf; ReferenceLines gives the expected
// lines for binary data. Where a file must change or fail at a set moment, the test passes a
// FileCalls whose callback counts the reads and acts on a chosen one. The last test runs
// FilterPass with seeded random options over MixedLog text, with Recorder taking the output.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/sifterra-bad-XXXXXX";
        path_ = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path_); }
    std::string Write(const std::string &name, std::string_view bytes) const
    {
        const std::string path = path_ + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned. A file that has the name already is emptied first.
        std::ofstream(path, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

// The same seed gives the same bytes on every run, so a failure can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// The lines by the line rules, the plain way: a reference for the fast reader.
std::vector<std::string> ReferenceLines(std::string_view data)
{
    // Everything from the first 0x1A byte on is dropped. Without one, find gives npos and substr
    // keeps the whole text.
    data = data.substr(0, data.find('\x1a'));
    std::vector<std::string> lines;
    std::string line;
    // Tells a last line without an ending from no line at all: "a\r" gives one line, "a\rb" gives
    // two, and "a\r\r" gives "a" and an empty one.
    bool open = false;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Only a carriage return ends a line, and a line feed right after it belongs to the
        // ending. A line feed elsewhere is content: "a\nb\r\nc" gives "a\nb" and "c".
        if (data[i] == '\r') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else {
            line += data[i];
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

std::shared_ptr<LogLines> Read(const std::string &path)
{
    return ReadLogFile(path, nullptr);
}

// Turns the outcome into text that can be compared: a read that succeeds gives "no error" and so
// fails the check. Exceptions other than IoError pass through and fail the test.
std::string ErrorOf(const std::string &path)
{
    try {
        Read(path);
    } catch (const IoError &e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(BadInput, BinaryFilesImportByTheLineRules)
{
    TempFolder folder;
    // The running test program serves as a real binary file, so none has to be supplied.
    std::ifstream self("/proc/self/exe", std::ios::binary);
    const std::string executable((std::istreambuf_iterator<char>(self)), {});
    const std::string inputs[] = {
        RandomBytes(3 << 20, 1),
        std::string(1 << 16, '\0') + "\r\n" + std::string(10, '\0'),
        executable.substr(0, 4 << 20),
    };
    for (const std::string &bytes : inputs) {
        const auto log = Read(folder.Write("binary", bytes));
        EXPECT_EQ(reference::AllLines(*log), ReferenceLines(bytes));
    }
}

TEST(BadInput, HugeLinesAreKeptWhole)
{
    TempFolder folder;
    const std::size_t big = 100u << 20;
    // 100 MB with line feeds but no carriage return: one entry.
    std::string noCr(big, 'a');
    // The line feeds replace letters and do not add to the length, so the single entry must still
    // be exactly `big` bytes.
    for (std::size_t i = 100; i < big; i += 100)
        noCr[i] = '\n';
    auto log = Read(folder.Write("nocr.log", noCr));
    ASSERT_EQ(log->Count(), 1);
    EXPECT_EQ((*log)[0].size(), big);

    // One 100 MB line between ordinary ones.
    const std::string inside = "select 1\r\n" + std::string(big, 'x') + "\r\nselect 2\r\n";
    log = Read(folder.Write("inside.log", inside));
    // The ending after "select 2" must not add an empty fourth entry. ASSERT leaves the test here
    // on a wrong count, before the entries are indexed.
    ASSERT_EQ(log->Count(), 3);
    EXPECT_EQ((*log)[1].size(), big);
    EXPECT_EQ((*log)[2], "select 2");
}

TEST(BadInput, WhatCannotBeOpenedOrReadFails)
{
    TempFolder folder;
    EXPECT_EQ(ErrorOf(folder.Path()), "Cannot open log file");
    EXPECT_EQ(ErrorOf(folder.Path() + "/missing.log"), "Cannot open log file");
    EXPECT_EQ(ErrorOf(""), "Cannot open log file");
    EXPECT_EQ(ErrorOf("/dev/zero"), "Cannot open log file");
    // Readable by nobody, root included: the kernel refuses the read itself.
    EXPECT_EQ(ErrorOf("/proc/self/mem"), "Input/output error");
}

// Opening some devices changes them (a watchdog arms itself), so what is no
// regular file must be refused before it is opened. The folder is watched for
// opens of its entries.
TEST(BadInput, DevicesAndPipesAreNeverOpened)
{
    TempFolder folder;
    std::vector<std::string> entries = {folder.Path() + "/pipe.log"};
    // A blocking open of a pipe for reading waits until a writer comes, so a reader that opened
    // this one could hang.
    ASSERT_EQ(::mkfifo(entries[0].c_str(), 0600), 0);
    const std::string device = folder.Path() + "/null.log";
    // Major 1, minor 3 is the null device on Linux. Without the right to make it, the test goes on
    // with the pipe alone.
    if (::mknod(device.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0)
        entries.push_back(device);
    else
        std::cout << "character device skipped: making one needs root\n";

    // The watch starts after the entries are made, so making them leaves no events. IN_NONBLOCK
    // lets the read below return -1 on an empty queue instead of waiting.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.Path().c_str(), IN_OPEN), 0);
    for (const std::string &entry : entries)
        EXPECT_EQ(ErrorOf(entry), "Cannot open log file") << entry;
    // The events of an open are queued before open() returns.
    alignas(inotify_event) char events[4096];
    const ssize_t got = ::read(watch, events, sizeof events);
    // -1 means that no open was seen. The message is built only when the check fails.
    EXPECT_EQ(got, -1) << "opened: " << reinterpret_cast<const inotify_event *>(events)->name;
    ::close(watch);
}

TEST(BadInput, FileChangingWhileReadGivesWhatWasReadThenCountsAsChanged)
{
    TempFolder folder;
    const std::string path = folder.Write("live.log", std::string(20 << 20, 'a') + "\r\nend\r\n");

    // A writer cuts the file short after the first block.
    int reads = 0;
    // The cut comes just before the second read. The reader is then already past byte 1000 and
    // meets the end of the file, so the log is one unfinished line shorter than the 20 MB written.
    FileCalls shrinking{[&](int fd, char *buffer, std::size_t count) -> long {
        if (++reads == 2) {
            EXPECT_EQ(::truncate(path.c_str(), 1000), 0);
        }
        return ::read(fd, buffer, count);
    }};
    auto log = ReadLogFile(path, nullptr, shrinking);
    ASSERT_EQ(log->Count(), 1);
    EXPECT_LT(log->Size(), std::size_t{20} << 20);
    // A line's text is fetched from the file when it is asked for, so the change shows here and
    // not as a failed import.
    try {
        (void)(*log)[0];
        FAIL() << "a shrunken file read as the imported log";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), kLogFileChanged);
    }

    // A writer appends while the reader works: the file is read to the size
    // it had when it was opened.
    folder.Write("live.log", "first\r\n");
    // The counter is shared by both callbacks, so it must start again for the second one to act on
    // its first read.
    reads = 0;
    FileCalls growing{[&](int fd, char *buffer, std::size_t count) -> long {
        // The append happens before any byte is read, so the new data is there to be found. Only
        // "first" may come back, with Grew() telling of the rest.
        if (++reads == 1) {
            std::ofstream(path, std::ios::app | std::ios::binary)
                << std::string(30 << 20, 'b') << "\r\nlast";
        }
        return ::read(fd, buffer, count);
    }};
    log = ReadLogFile(path, nullptr, growing);
    EXPECT_TRUE(log->Grew());
    EXPECT_EQ(reference::AllLines(*log), std::vector<std::string>{"first"});
}

TEST(BadInput, FileReplacedBetweenSizeAndOpenIsReadWhole)
{
    TempFolder folder;
    const std::string path = folder.Write("t.log", "old\r\n");
    EXPECT_EQ(FileSizeOf(path), 5u);
    const std::string replacement = folder.Write("new.log", std::string(3 << 20, 'n') + "\r\nz");
    // The rename puts another file under the path after its size was asked for. A reader that went
    // by the earlier 5 bytes would return one line, "nnnnn".
    fs::rename(replacement, path);
    const auto log = Read(path);
    ASSERT_EQ(log->Count(), 2);
    EXPECT_EQ((*log)[1], "z");
}

TEST(BadInput, ReadFailurePartWayReportsTheSystemsText)
{
    TempFolder folder;
    const std::string path = folder.Write("t.log", std::string(20 << 20, 'a'));
    int reads = 0;
    FileCalls failing{[&](int fd, char *buffer, std::size_t count) -> long {
        if (++reads == 2) {
            // errno has to be set before the -1 is returned, because the text of the IoError is
            // expected to match this code.
            errno = EIO;
            return -1;
        }
        return ::read(fd, buffer, count);
    }};
    try {
        ReadLogFile(path, nullptr, failing);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), "Input/output error");
    }
}

namespace {

// Records what a pass writes, with a small text box.
class Recorder : public PassOutput {
public:
    FilterOptions Options;
    bool Selected = false;
    std::int64_t Capacity = 50;
    std::int64_t TextLines = 0;
    std::int64_t Rows = 0;

    Taken AddTextLine(std::int64_t, std::string_view) override
    {
        // Once Capacity lines are held, a further one is refused and not counted: with Stop when
        // ScreenStopChk is ticked, else with NotShown.
        if (TextLines >= Capacity)
            return Options.ScreenStopChk ? Taken::Stop : Taken::NotShown;
        ++TextLines;
        return Taken::Shown;
    }
    Taken AddGridRow(const TraceRecord &, const LineView &) override
    {
        ++Rows;
        return Taken::Shown;
    }
    void ShowFoundCount(std::int64_t) override {}
    Pause OfferPause() override { return Pause::Continue; }
};

// Joins 3000 random picks, about one in seven ending in a bare line feed, which does not end the
// line but runs it into the next. With the START line that makes at most 3001 lines.
std::string MixedLog(unsigned seed, bool tabs)
{
    static const char *const kinds[] = {
        "-- 03/15/99 08:00:00.000 New Connection (SPID=12, USER=sa(CORP/sa))",
        "-- 03/15/99 08:00:01.000 Active Connections (SPID=7, USER=bob(X/bob))",
        "-- 03/15/99 Disconnection (SPID=12, USER=sa(CORP/sa))",
        "-- plain comment \xe9\xe8",
        "select * from t where a = '\xe4'",
        "  update t set a = 1",
        "SET NOCOUNT ON",
        "go",
        "",
        "\x00\x01\xff",
        "CONNECT\tsa\t1\t12\t03/15/99\t\tApp\t\t\t\t\t\tDOM\tlogin\tTERM",
        "SQL\tbob\t2\t7\t03/16/99\t\tApp\tselect 1\t\t\t\t\tX\tbob\tT2",
        "\t\tDISCONNECT\tsa",
        "-- \ttab comment\tSELECT x",
    };
    std::mt19937 random(seed);
    std::string log = tabs ? "START\tsa\t1\r\n" : "";
    for (int i = 0; i < 3000; ++i) {
        log += kinds[random() % std::size(kinds)];
        log += (random() % 7 == 0) ? "\n" : "\r\n";
    }
    return log;
}

} // namespace

// Any options, start lines and selections over logs of both forms: the counts
// agree with what was written and FilteredLines holds trimmed lines of the
// log in log order.
TEST(BadInput, PassCountsStayConsistent)
{
    const std::int32_t startLines[] = {0, 1, 7, -5, 100000, INT32_MAX, INT32_MIN, 0x10};
    const char *const texts[] = {
        "", "S", "SELECT", "\xe9", "A LONGER TEXT THAN EVERY LINE OF THE LOG AT ALL", "03/16"};
    // The fixed seed, with the round number as the seed of each log, makes a failing round
    // repeatable; SCOPED_TRACE prints which one it was.
    std::mt19937 random(42);
    for (int round = 0; round < 300; ++round) {
        const bool grid = round % 2;
        const auto log = std::shared_ptr<const LogLines>(LogLines::FromText(MixedLog(round, grid)));
        Recorder out;
        // Pointers to members let one loop set all the boxes, each ticked about one time in three.
        bool FilterOptions::*const boxes[] = {
            &FilterOptions::InsertChk, &FilterOptions::UpdateChk, &FilterOptions::SelectChk,
            &FilterOptions::SetChk,    &FilterOptions::ActiveChk, &FilterOptions::NewChk,
            &FilterOptions::EndChk,    &FilterOptions::StartChk,  &FilterOptions::CommentsChk,
            &FilterOptions::AllChk,    &FilterOptions::RevChk,    &FilterOptions::ScreenStopChk};
        for (auto box : boxes)
            out.Options.*box = random() % 3 == 0;
        out.Options.StartLine = startLines[random() % std::size(startLines)];
        out.Options.IncludeText = texts[random() % std::size(texts)];
        out.Options.ExcludeText = random() % 2 ? "" : texts[random() % std::size(texts)];
        out.Options.DateText = random() % 2 ? "" : texts[random() % std::size(texts)];
        out.Selected = random() % 3 == 0;
        out.Capacity = random() % 2 ? 50 : 100000;
        const bool buildUsers = random() % 2;

        TraceRecord record;
        UsersTree users;
        FilteredLines filtered;
        // Both names occur in MixedLog's lines, the user there in mixed case, so a selection can
        // really match.
        const TreeSelection node{random() % 2 ? "12" : "SA(CORP/SA)", "SA(CORP/SA)",
                                 random() % 2 == 0};
        PassOptions options{out.Options};
        if (out.Selected)
            options.Selection = node;
        FilterPass pass({log, grid, buildUsers, record, users, filtered}, options, out);
        pass.Run();

        SCOPED_TRACE(round);
        EXPECT_LE(pass.ShownCount(), pass.FoundCount());
        // The found count may run ahead of FilteredLines by one at most.
        EXPECT_LE(pass.FoundCount(), filtered.Count() + 1);
        EXPECT_LE(pass.ShownCount(), out.Rows + out.TextLines);
        // Of the start lines above, 100000 and INT32_MAX get here. Both lie past the longest
        // possible log, so nothing may be found.
        if (out.Options.StartLine >= 3001) {
            EXPECT_EQ(filtered.Count(), 0);
        }
        for (std::int64_t i = 0; i < filtered.Count(); ++i) {
            EXPECT_EQ(filtered[i], text::Trim((*log)[filtered.LineOf(i)]));
            if (i > 0) {
                // Strictly greater: no line of the log may be listed twice.
                EXPECT_GT(filtered.LineOf(i), filtered.LineOf(i - 1));
            }
        }
        if (buildUsers) {
            EXPECT_FALSE(users.Empty());
        }
    }
}
