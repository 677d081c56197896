// The reader's line rules on any bytes, in any encoding, through the real
// read loop: the import and the store's later reads, with reads cut short,
// interrupted or failing as the input says. The lines and their line ends give
// back exactly the log's text (after its byte order mark, UTF-16 made UTF-8)
// before the first Ctrl+Z.
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "fuzz_check.h"
#include "reference.h"
#include "store/io_error.h"
#include "store/log_reader.h"
#include "text/utf8_check.h"

namespace {

constexpr std::size_t kControlBytes = 4;

// A file the store can open again, rewritten for every input and removed
// when the run ends.
class Scratch {
public:
    Scratch()
    {
        char name[] = "/tmp/fuzz_reader_XXXXXX";
        const int fd = ::mkstemp(name);
        FUZZ_CHECK(fd >= 0);
        ::close(fd);
        path_ = name;
    }
    ~Scratch() { ::unlink(path_.c_str()); }
    Scratch(const Scratch &) = delete;
    Scratch &operator=(const Scratch &) = delete;
    const std::string &Path() const { return path_; }

private:
    std::string path_;
};

const std::string &ScratchFile()
{
    static const Scratch scratch;
    return scratch.Path();
}

void WriteFile(const std::string &path, std::string_view bytes)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

// Each read takes the next control byte: 0 is interrupted, 255 fails, a byte
// with the top bit set reads all it may, others read a few bytes.
class ReadSchedule {
public:
    explicit ReadSchedule(std::string_view control) : control_(control) {}

    long Read(int fd, char *buffer, std::size_t count)
    {
        const auto c = static_cast<unsigned char>(control_[next_++ % control_.size()]);
        if (c == 0 && interrupts_++ < 64) {
            errno = EINTR;
            return -1;
        }
        if (c == 255) {
            failed_ = true;
            errno = EIO;
            return -1;
        }
        const std::size_t piece = c & 0x80u ? count : std::min<std::size_t>(count, 1 + c % 16);
        return static_cast<long>(::read(fd, buffer, piece));
    }
    bool Failed() const { return failed_; }

private:
    std::string_view control_;
    std::size_t next_ = 0;
    int interrupts_ = 0;
    bool failed_ = false;
};

// The lines and their line ends give back the text: no line holds the byte
// the log's lines end at, and the plain reading of the rules agrees.
void CheckLines(const std::vector<std::string> &lines, std::string_view before, LineEndRule rule)
{
    const char end = LineEndByte(rule);
    std::string rebuilt;
    for (const std::string &line : lines) {
        FUZZ_CHECK(line.find(end) == std::string::npos);
        FUZZ_CHECK(line.find('\x1a') == std::string::npos);
        rebuilt += line;
        if (rebuilt.size() < before.size()) {
            FUZZ_CHECK(before[rebuilt.size()] == end);
            rebuilt += end;
            if (rule == LineEndRule::Cr && rebuilt.size() < before.size() &&
                before[rebuilt.size()] == '\n')
                rebuilt += '\n';
        }
    }
    FUZZ_CHECK(rebuilt == before);
    FUZZ_CHECK(rule == DecideLineEnds(before.substr(0, kLineEndSampleSize)));
    FUZZ_CHECK(lines == reference::LinesOf(before));
}

// The second control byte picks the encoding: detected, or one of the four.
EncodingChoice ChoiceOf(std::string_view control)
{
    const unsigned pick = control.size() > 1 ? static_cast<unsigned char>(control[1]) % 5 : 0;
    if (pick == 0)
        return std::nullopt;
    return static_cast<TextEncoding>(pick - 1);
}

bool IsValidUtf8(std::string_view s)
{
    for (std::size_t at = 0; at < s.size();)
        if (NextCodePoint(s, at) < 0)
            return false;
    return true;
}

// The log's text as the store must hold it, and the encoding it must have
// found.
std::string ExpectedText(std::string_view bytes, EncodingChoice chosen, const LogLines &log)
{
    const std::optional<ByteOrderMark> mark = MarkAtStart(bytes);
    TextEncoding encoding = chosen ? *chosen : mark ? mark->Encoding : TextEncoding::Windows1252;
    if (mark && mark->Encoding == encoding)
        bytes.remove_prefix(mark->Size);
    FUZZ_CHECK(log.HadMark() == (mark && mark->Encoding == encoding));
    std::string text = IsUtf16(encoding)
                           ? reference::Utf16ToUtf8(bytes, encoding == TextEncoding::Utf16Be)
                           : std::string(bytes);
    if (!chosen && !mark) {
        const std::string_view before = std::string_view(text).substr(0, text.find('\x1a'));
        if (IsValidUtf8(before) && HasNonAscii(before))
            encoding = TextEncoding::Utf8;
    }
    FUZZ_CHECK(log.Encoding() == encoding);
    return text;
}

// The store's lines read again with their line ends split between the two
// steps of a read as `shares` says.
std::vector<std::string> LinesInTwoSteps(const LogLines &log, int shares)
{
    std::vector<std::string> lines;
    const auto source = log.ReadFrom(0);
    while (const LineBlock *block = source->FindLines(source->ReadBytes(shares)))
        for (std::int64_t line = block->FirstLine(); line < block->EndLine(); ++line)
            lines.emplace_back(block->Line(line));
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string_view control = input.substr(0, std::min(size, kControlBytes));
    const std::string_view bytes = input.substr(control.size());
    const EncodingChoice chosen = ChoiceOf(control);

    // In memory, in reads of a few bytes: blocks end anywhere.
    const std::size_t readSize =
        control.empty() ? 1 : 1 + static_cast<unsigned char>(control[0]) % 32;
    const auto text = LogLines::FromText(bytes, readSize, chosen);
    const std::string expected = ExpectedText(bytes, chosen, *text);
    const std::string_view before = std::string_view(expected).substr(0, expected.find('\x1a'));
    const std::vector<std::string> lines = reference::AllLines(*text);
    CheckLines(lines, before, text->LineEnds());
    FUZZ_CHECK(text->Count() == static_cast<std::int64_t>(lines.size()));
    for (std::int64_t i = 0; i < text->Count(); i += 1 + text->Count() / 8)
        FUZZ_CHECK((*text)[i] == lines[static_cast<std::size_t>(i)]);
    // The third control byte: how much of each block's line ends the read
    // finds before the rest are found.
    const int shares = control.size() > 2 ? static_cast<unsigned char>(control[2]) %
                                                (TwoStepLineSource::kShares + 1)
                                          : 0;
    FUZZ_CHECK(LinesInTwoSteps(*text, shares) == lines);

    // From the file, through the system's reads as the schedule cuts them.
    if (control.empty())
        return 0;
    WriteFile(ScratchFile(), bytes);
    ReadSchedule schedule(control);
    const FileCalls calls{
        [&](int fd, char *buffer, std::size_t count) { return schedule.Read(fd, buffer, count); }};
    try {
        const auto file = ReadLogFile(ScratchFile(), nullptr, calls, chosen);
        FUZZ_CHECK(file->Encoding() == text->Encoding());
        FUZZ_CHECK(file->LineEnds() == text->LineEnds());
        FUZZ_CHECK(!file->Grew());
        FUZZ_CHECK(reference::AllLines(*file) == lines);
        for (std::int64_t i = 0; i < file->Count(); i += 1 + file->Count() / 8)
            FUZZ_CHECK((*file)[i] == lines[static_cast<std::size_t>(i)]);
    } catch (const IoError &e) {
        FUZZ_CHECK(schedule.Failed());
        FUZZ_CHECK(std::string_view(e.what()) == std::strerror(EIO));
    }
    return 0;
}
