#include "memory_input.h"
#include "pass/filter_pass.h"
#include "pass_harness.h"
#include "reference.h"
#include "results/results_file.h"
#include "store/log_lines.h"
#include "store/log_reader.h"
#include "store/utf16_input.h"
#include "temp_dir.h"
#include "text/utf16_text.h"
#include "text/utf8_check.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The UTF-16 bytes of `text`, with the byte order mark when asked.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian, bool mark = true)
{
    std::string out;
    if (mark)
        out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

std::string Le(std::u16string_view text)
{
    return Utf16Bytes(text, false);
}
std::string Be(std::u16string_view text)
{
    return Utf16Bytes(text, true);
}

const std::string kReplacement = "\xEF\xBF\xBD";

struct DetectCase {
    const char *name;
    std::string bytes;
    EncodingChoice chosen;
    TextEncoding encoding;
    bool mark;
    std::vector<std::string> lines; // as the engine holds them: UTF-8 or the bytes
    bool oddByte = false;
    bool loneSurrogate = false;
};

const DetectCase kDetectCases[] = {
    {"ascii stays Windows-1252",
     "SELECT 1\r\n",
     {},
     TextEncoding::Windows1252,
     false,
     {"SELECT 1"}},
    {"a byte that is no UTF-8 keeps Windows-1252",
     "caf\xE9\r\n-- \xD0\x98\r\n",
     {},
     TextEncoding::Windows1252,
     false,
     {"caf\xE9", "-- \xD0\x98"}},
    // Decided on the whole log: the damage is at its very end.
    {"UTF-8 cut short at the end",
     "-- \xD0\x98\xD0\xB2\r\nx\xD0",
     {},
     TextEncoding::Windows1252,
     false,
     {"-- \xD0\x98\xD0\xB2", "x\xD0"}},
    {"UTF-8 without a mark",
     "N'Иванов'\r\nselect\r\n",
     {},
     TextEncoding::Utf8,
     false,
     {"N'Иванов'", "select"}},
    {"UTF-8 mark is no part of the first line",
     "\xEF\xBB\xBF-- Иванов\r\n",
     {},
     TextEncoding::Utf8,
     true,
     {"-- Иванов"}},
    {"UTF-8 mark on ASCII", "\xEF\xBB\xBFselect", {}, TextEncoding::Utf8, true, {"select"}},
    {"UTF-16 LE: CR LF, CR, a lone LF stays, Ctrl+Z ends",
     Le(u"-- Иванов\r\nselect 1\rab\ncd\r\n\x1Alost\r\n"),
     {},
     TextEncoding::Utf16Le,
     true,
     {"-- Иванов", "select 1", "ab\ncd"}},
    {"UTF-16 BE with a character beyond the first plane",
     Be(u"a\U0001F600b\r\nc"),
     {},
     TextEncoding::Utf16Be,
     true,
     {"a\xF0\x9F\x98\x80"
      "b",
      "c"}},
    // U+0D0A and U+0A0D hold CR and LF bytes: only characters end lines.
    {"UTF-16 bytes that look like line ends",
     Le(u"\u0D0A\u0A0D\r\n"),
     {},
     TextEncoding::Utf16Le,
     true,
     {"\xE0\xB4\x8A\xE0\xA8\x8D"}},
    {"UTF-16 odd byte at the end",
     Le(u"ab\r\ncd") + "x",
     {},
     TextEncoding::Utf16Le,
     true,
     {"ab", "cd" + kReplacement},
     true},
    {"UTF-16 lone surrogates",
     Le(u"a\xD800"
        u"b\r\n\xDC00"),
     {},
     TextEncoding::Utf16Le,
     true,
     {"a" + kReplacement + "b", kReplacement},
     false,
     true},
    {"chosen UTF-16 LE without a mark",
     Utf16Bytes(u"ab\r\nc", false, false),
     TextEncoding::Utf16Le,
     TextEncoding::Utf16Le,
     false,
     {"ab", "c"}},
    {"chosen Windows-1252 keeps the UTF-8 mark's bytes",
     "\xEF\xBB\xBFx\r\n",
     TextEncoding::Windows1252,
     TextEncoding::Windows1252,
     false,
     {"\xEF\xBB\xBFx"}},
    {"chosen UTF-8 with bad bytes keeps them",
     "\xEF\xBB\xBF\xFFok\r\n",
     TextEncoding::Utf8,
     TextEncoding::Utf8,
     true,
     {"\xFFok"}},
};

// Every case through the store in memory, in reads of every size that
// matters, and through the file reader.
TEST(Encoding, DetectedAndDecodedAsTheLinesRead)
{
    TempDir dir;
    for (const DetectCase &c : kDetectCases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File("log");
        WriteBytes(path, c.bytes);
        std::vector<std::shared_ptr<LogLines>> logs = {ReadLogFile(path, {}, {}, c.chosen)};
        for (const std::size_t readSize : {1, 2, 3, 5, 4096})
            logs.push_back(LogLines::FromText(c.bytes, readSize, c.chosen));
        for (const auto &log : logs) {
            EXPECT_EQ(log->Encoding(), c.encoding);
            EXPECT_EQ(log->HadMark(), c.mark);
            EXPECT_EQ(log->HadOddByte(), c.oddByte);
            EXPECT_EQ(log->HadLoneSurrogate(), c.loneSurrogate);
            EXPECT_EQ(reference::AllLines(*log), c.lines);
            EXPECT_EQ(log->Count(), static_cast<std::int64_t>(c.lines.size()));
        }
    }
}

// The index leads back to the file: every line read on its own, from
// anywhere in a log of many index entries, in each encoding.
TEST(Encoding, EveryLineReadAgainFromItsPlaceInTheFile)
{
    std::u16string text;
    std::vector<std::string> expected;
    const std::u16string pieces[] = {u"-- Иванов", u"select \U0001F600", u"x", u"",
                                     u"\u00E9t\u00E9"};
    const std::string utf8Pieces[] = {"-- Иванов", "select \xF0\x9F\x98\x80", "x", "",
                                      "\xC3\xA9t\xC3\xA9"};
    for (int i = 0; i < 300; ++i) {
        text += pieces[i % 5] + std::u16string(static_cast<std::size_t>(i % 7), u'\u0416');
        text += i % 3 == 0 ? u"\r" : u"\r\n";
        std::string line = utf8Pieces[i % 5];
        for (int k = 0; k < i % 7; ++k)
            line += "\xD0\x96";
        expected.push_back(line);
    }
    TempDir dir;
    for (const bool bigEndian : {false, true}) {
        const std::string path = dir.File(bigEndian ? "be" : "le");
        WriteBytes(path, Utf16Bytes(text, bigEndian));
        const auto log = ReadLogFile(path, {});
        ASSERT_EQ(log->Count(), 300);
        for (std::int64_t i = 0; i < log->Count(); ++i) {
            ASSERT_EQ((*log)[i], expected[static_cast<std::size_t>(i)]) << i;
            const auto from = log->ReadFrom(i, 64);
            EXPECT_EQ(from->NextBlock()->Line(i), expected[static_cast<std::size_t>(i)]);
        }
    }
}

std::string DecodeAll(ByteInput &input, std::size_t readSize)
{
    std::string out;
    std::vector<char> buffer(readSize);
    while (const std::size_t got = input.Read(buffer.data(), readSize))
        out.append(buffer.data(), got);
    return out;
}

TEST(Encoding, Utf16DecodingDoesNotDependOnHowItIsRead)
{
    const std::string bytes = Utf16Bytes(u"a\U0001F600\xD800\u0416\xDC00z", false, false) + "!";
    const std::string expected =
        "a\xF0\x9F\x98\x80" + kReplacement + "\xD0\x96" + kReplacement + "z" + kReplacement;
    for (const std::size_t readSize : {1, 2, 3, 4, 5, 64}) {
        MemoryInput slow(bytes, 1);
        Utf16Input decoded(slow, bytes.size(), false);
        EXPECT_EQ(DecodeAll(decoded, readSize), expected) << readSize;
        EXPECT_TRUE(decoded.HadLoneSurrogate());
        EXPECT_TRUE(decoded.HadOddByte());
    }
}

// Runs of ASCII are decoded many units at a time: a unit beyond ASCII at
// every place of such a step, for each kind of unit that must stop it, in
// either byte order, in short reads and reads of every size that matters.
TEST(Encoding, Utf16DecodingStopsAtEveryUnitBeyondAscii)
{
    const std::u16string odd[] = {
        u"\u00E9",     // two UTF-8 bytes
        u"\u20AC",     // three
        u"\U0001F600", // a pair of surrogates
        u"\xD800",     // a lone one
        u"\u0100",     // its low byte is ASCII
        u"\u4E00",     // its low byte is 0
        u"\u0080",     // its high byte is 0
    };
    for (const std::u16string &unit : odd) {
        for (std::size_t at = 0; at <= 70; ++at) {
            std::u16string text(72, u'a');
            text.insert(at, unit);
            text[10] = u'\r';
            for (const bool bigEndian : {false, true}) {
                for (const bool oddByte : {false, true}) {
                    std::string bytes = Utf16Bytes(text, bigEndian, false);
                    if (oddByte)
                        bytes += 'x';
                    const std::string expected = reference::Utf16ToUtf8(bytes, bigEndian);
                    for (const std::size_t inputRead : {1, 3, 37, 4096}) {
                        for (const std::size_t readSize : {4, 5, 17, 33, 4096}) {
                            MemoryInput input(bytes, inputRead);
                            Utf16Input decoded(input, bytes.size(), bigEndian);
                            ASSERT_EQ(DecodeAll(decoded, readSize), expected)
                                << "at " << at << (bigEndian ? " BE" : " LE") << " reads "
                                << inputRead << "/" << readSize;
                        }
                    }
                }
            }
        }
    }
}

// The check for UTF-8 looks at 64-byte pieces as the line ends are found: a
// character, valid or not, at every place across a piece's end, in blocks
// cut at every size that matters.
TEST(Encoding, Utf8DetectedWhereverACharacterLies)
{
    struct CharacterCase {
        const char *name;
        std::string bytes;
        bool valid;
    };
    const CharacterCase cases[] = {
        {"two bytes", "\xC3\xA9", true},
        {"three bytes", "\xE2\x82\xAC", true},
        {"four bytes", "\xF0\x9F\x98\x80", true},
        {"two characters", "\xD0\x98\xD0\xB2", true},
        {"a lead cut short", "\xE2\x82", false},
        {"a lone trail", "\x82", false},
        {"an overlong form", "\xC0\x80", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
    };
    for (const CharacterCase &c : cases) {
        for (std::size_t at = 56; at <= 150; ++at) {
            std::string text(150, 'a');
            text[20] = '\r';
            text.insert(at, c.bytes);
            text += "\r\n";
            for (const std::size_t readSize : {1, 64, 100, 4096}) {
                const auto log = LogLines::FromText(text, readSize);
                ASSERT_EQ(log->Encoding(), c.valid ? TextEncoding::Utf8 : TextEncoding::Windows1252)
                    << c.name << " at " << at << " in reads of " << readSize;
            }
        }
    }
}

// The blocks' two steps may overlap, as when a second thread reads ahead:
// the next block is read while the one before still has its lines found.
// The check must still see every piece in order.
TEST(Encoding, Utf8CheckedInOrderWhileTheNextBlockIsRead)
{
    // Characters of two bytes across pieces' ends; every other line starts a
    // byte later.
    std::string run;
    for (int i = 0; i < 45; ++i)
        run += "\xC3\xA9";
    std::string text;
    for (int line = 0; line < 200; ++line)
        text += (line % 2 == 0 ? "" : "x") + run + "\r\n";
    for (const std::size_t readSize : {256, 1000, 4096})
        for (const int shares : {1, TwoStepLineSource::kShares / 2, TwoStepLineSource::kShares}) {
            MemoryInput input(text);
            BlockReader reader(input, text.size(), 0, readSize);
            Utf8Check check;
            reader.CheckUtf8(check);
            std::int64_t lines = 0;
            for (LineBlock *read = reader.ReadBytes(shares); read != nullptr;) {
                LineBlock *next = reader.ReadBytes(shares);
                const LineBlock *block = reader.FindLines(read);
                lines += block->EndLine() - block->FirstLine();
                read = next;
            }
            EXPECT_EQ(lines, 200) << readSize << " / " << shares;
            EXPECT_TRUE(check.IsUtf8()) << "reads of " << readSize << ", " << shares << " shares";
        }
}

// The units of any stretch of a block, counted in its pieces beyond ASCII
// alone, are those of all its bytes: characters that straddle a piece's
// start or end, stretches that begin or end inside a piece or a character.
TEST(Encoding, Utf16UnitsCountedInThePiecesBeyondAsciiAlone)
{
    constexpr std::size_t kPiece = 8;
    // A four-byte character across 8, a three-byte one across 16, ASCII
    // pieces between, a two-byte one at the very end.
    const std::string text = "abcdefg\xF0\x9F\x98\x80xyz\xE2\x82\xAC"
                             "0123456789abcdefghij\xC3\xA9";
    std::vector<std::size_t> highPieces;
    for (std::size_t at = 0; at < text.size(); at += kPiece)
        if (HasNonAscii(std::string_view(text).substr(at, kPiece)))
            highPieces.push_back(at);
    for (std::size_t from = 0; from <= text.size(); ++from)
        for (std::size_t to = from; to <= text.size(); ++to)
            ASSERT_EQ(Utf16UnitsOf(text, from, to, highPieces, kPiece),
                      Utf16UnitsOf(text.substr(from, to - from)))
                << from << ".." << to;
}

// Bytes in, every line saved, bytes out: each encoding comes back as it was.
TEST(Encoding, SaveKeepsTheLogsEncoding)
{
    struct SaveCase {
        const char *name;
        std::string in;
        EncodingChoice chosen;
        std::string out;
    };
    const SaveCase cases[] = {
        {"Windows-1252", "caf\xE9 \x80\r\nx\r\n", {}, "caf\xE9 \x80\r\nx\r\n"},
        {"UTF-8", "Иванов\r\nx\r\n", {}, "Иванов\r\nx\r\n"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFИванов\r\n", {}, "\xEF\xBB\xBFИванов\r\n"},
        {"invalid UTF-8 keeps its bytes",
         "\xEF\xBB\xBF\xFF\xD0\r\n",
         {},
         "\xEF\xBB\xBF\xFF\xD0\r\n"},
        {"UTF-16 LE", Le(u"Иванов \U0001F600\r\nx\r\n"), {}, Le(u"Иванов \U0001F600\r\nx\r\n")},
        {"UTF-16 BE", Be(u"Иванов\r\n"), {}, Be(u"Иванов\r\n")},
        {"UTF-16 without a mark gets one", Utf16Bytes(u"a\r\n", true, false), TextEncoding::Utf16Be,
         Be(u"a\r\n")},
        {"UTF-16 with nothing to save is its mark", Le(u""), {}, Le(u"")},
    };
    TempDir dir;
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        const auto log = LogLines::FromText(c.in, BlockReader::kReadSize, c.chosen);
        FilteredLines all;
        all.Clear(log);
        for (std::int64_t i = 0; i < log->Count(); ++i)
            all.Add(i);
        ResultsFile file(dir.File("out"));
        file.WriteAndCommit(all);
        EXPECT_EQ(ReadBytes(dir.File("out")), c.out);
    }
}

// A pass over a UTF-8 log ignores the case of every letter; a Windows-1252
// log matches as it always has.
TEST(Encoding, PassIgnoresCaseBeyondAsciiInUnicodeLogs)
{
    struct PassCase {
        const char *name;
        std::vector<std::string> lines;
        std::string include;
        bool regex;
        std::vector<std::string> text;
    };
    const std::vector<std::string> cyrillic = {"-- N'Иванов'", "select 1", "-- N'ПЕТРОВ'"};
    const PassCase cases[] = {
        {"lower case finds mixed case", cyrillic, "иванов", false, {"-- N'Иванов'"}},
        {"mixed case finds upper case", cyrillic, "Петров", false, {"-- N'ПЕТРОВ'"}},
        {"ASCII text still found", cyrillic, "SELECT", false, {"select 1"}},
        {"expression over characters", cyrillic, "и.анов", true, {"-- N'Иванов'"}},
        {"expression ignores case beyond ASCII",
         cyrillic,
         "^-- N'петров'$",
         true,
         {"-- N'ПЕТРОВ'"}},
        // Windows-1252: é is one byte and has no upper case here.
        {"Windows-1252 bytes compared as they are",
         {"caf\xE9", "CAF\xC9"},
         "CAF\xE9",
         false,
         {"caf\xE9"}},
    };
    for (const PassCase &c : cases) {
        SCOPED_TRACE(c.name);
        PassSetup setup;
        setup.Lines = c.lines;
        setup.Options.AllChk = true;
        setup.Options.CommentsChk = true;
        setup.Options.RegexChk = c.regex;
        setup.Options.IncludeText = c.include;
        EXPECT_EQ(RunPass(setup).Text, c.text);
    }
}

TEST(Encoding, UsersTreeUpperCasesEveryLetterAndItsNodeSelects)
{
    PassSetup setup;
    setup.Lines = {"-- new connection USER=иванов(d/l) SPID=51,", "select 1",
                   "-- new connection USER=ИВАНОВ(D/L) SPID=52,", "select 2",
                   "-- new connection USER=joe(d/l) SPID=53,",    "select 3"};
    setup.Options.AllChk = true;
    setup.BuildUsers = true;
    EXPECT_EQ(RunPass(setup).Users, (Tree{{"ИВАНОВ(D/L)", {"51", "52"}}, {"JOE(D/L)", {"53"}}}));

    setup.BuildUsers = false;
    setup.Selection = TreeSelection{"Иванов(d/l)", "", false};
    EXPECT_EQ(RunPass(setup).Text,
              (std::vector<std::string>{setup.Lines[0], "select 1", setup.Lines[2], "select 2"}));
}

} // namespace
