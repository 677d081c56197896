// The texts a pass searches whole blocks for before it looks at single lines
// (LineMatcher::RequiredTexts, IncludeSkip): a line that matches the include
// is never passed over, whatever the expression, the letter case or the
// characters of the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "options_helpers.h"
#include "pass/include_skip.h"
#include "pass/line_matcher.h"
#include "pass_harness.h"
#include "random_picks.h"
#include "store/log_lines.h"
#include "text/byte_text.h"
#include "text/letter_case.h"

namespace {

// The lines of `lines` that the search offers for a look.
std::set<std::size_t> Candidates(const std::vector<std::string> &lines, const LineMatcher &matcher,
                                 LetterCase letters)
{
    std::string data;
    for (const auto &line : lines)
        data += line + "\r\n";
    const auto log = LogLines::FromText(data, BlockReader::kReadSize,
                                        letters == LetterCase::Unicode ? TextEncoding::Utf8
                                                                       : TextEncoding::Windows1252);
    IncludeSkip skip;
    skip.Set(matcher.RequiredTexts());
    std::set<std::size_t> found;
    const auto reader = log->ReadFrom(0);
    while (const LineBlock *block = reader->NextBlock()) {
        for (std::int64_t line = block->FirstLine();; ++line) {
            line = skip.NextCandidate(*block, line, block->EndLine());
            if (line == block->EndLine())
                break;
            found.insert(static_cast<std::size_t>(line));
        }
    }
    return found;
}

// Fails naming each line that matches but was passed over.
void ExpectNoMatchPassedOver(const std::vector<std::string> &lines, std::string_view include,
                             bool regex, LetterCase letters)
{
    LineMatcher matcher;
    try {
        matcher = LineMatcher(include, regex, letters);
    } catch (const InvalidExpression &) {
        return; // such as a character beyond Latin-1 in a Windows-1252 log
    }
    const std::set<std::size_t> candidates = Candidates(lines, matcher, letters);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!matcher.Matches(text::Trim(lines[i])))
            continue;
        EXPECT_TRUE(candidates.count(i))
            << "\"" << include << "\" matches \"" << lines[i] << "\", passed over"
            << (letters == LetterCase::Unicode ? " (UTF-8)" : " (Windows-1252)");
    }
}

std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::string Utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

// What an expression needs, in the letters of a Windows-1252 log: any one of
// the sets given. Where RE2 can only say "anything", nothing is searched for.
TEST(RequiredTexts, ExpressionsNeedTheirLiterals)
{
    using Texts = std::vector<std::string>;
    struct Case {
        const char *pattern;
        std::vector<Texts> acceptable;
    };
    const Case kCases[] = {
        {"customers", {{"CUSTOMERS"}}},
        {R"(\bcustomers?\b)", {{"CUSTOMER"}}},
        // Both are needed: either one will do.
        {"Select.*FROM", {{"SELECT"}, {"FROM"}}},
        {"foo|bar", {{"BAR", "FOO"}}},
        {"caf\xe9", {{"CAF\xe9"}, {"CAF\xc9", "CAF\xe9"}}},
        // No literal every match needs, or only single characters.
        {".", {{}}},
        {R"(\d+)", {{}}},
        {"a|", {{}}},
        {"x*", {{}}},
        {"^$", {{}}},
        {R"([a-z]+\s)", {{}}},
    };
    for (const Case &c : kCases) {
        const Texts texts = Sorted(LineMatcher(c.pattern, true).RequiredTexts());
        EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), texts), c.acceptable.end())
            << c.pattern << " needs " << ::testing::PrintToString(texts);
    }
}

// A text in a UTF-8 log: its longest ASCII run, or a character whose case
// is one of the run's letters. A text without ASCII: the spellings of its
// start.
TEST(RequiredTexts, UnicodeTextsSearchAnAsciiRun)
{
    const auto runOf = [&](const char *text, bool regex) {
        const auto texts = LineMatcher(text, regex, LetterCase::Unicode).RequiredTexts();
        if (texts.empty())
            return std::string("(none)");
        const auto sources = text::AsciiCaseSourcesIn(texts.front());
        EXPECT_EQ(texts.size(), sources.size() + 1) << text;
        EXPECT_TRUE(std::equal(sources.begin(), sources.end(), texts.end() - sources.size()));
        return texts.front();
    };
    // The long s for S, the Kelvin sign for K, the dotted and the dotless i
    // for I; none for a run without those letters.
    const std::vector<std::string> sources[] = {
        text::AsciiCaseSourcesIn("CUSTOMERS"),
        text::AsciiCaseSourcesIn("KIT"),
        text::AsciiCaseSourcesIn("N'"),
    };
    EXPECT_EQ(sources[0], std::vector<std::string>{"\xc5\xbf"});
    EXPECT_EQ(Sorted(sources[1]), Sorted({"\xc4\xb0", "\xc4\xb1", "\xe2\x84\xaa"}));
    EXPECT_TRUE(sources[2].empty());
    EXPECT_EQ(runOf("CUSTOMERS", false), "CUSTOMERS");
    EXPECT_EQ(runOf("N'\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2'", false), "N'");
    EXPECT_EQ(runOf("STRA\xc3\x9f"
                    "ENBAHN",
                    false),
              "ENBAHN");
    EXPECT_EQ(runOf(R"(\bcustomers?\b)", true), "CUSTOMER");
    EXPECT_EQ(runOf("\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd", true), "(none)");

    // "ИВ" in each case, the rounded ve (U+1C80) too; a third letter would
    // make more than eight.
    const auto spellings =
        Sorted(LineMatcher("\xd0\x98\xd0\x92\xd0\x90\xd0\x9d", false, LetterCase::Unicode)
                   .RequiredTexts());
    EXPECT_EQ(spellings.size(), 6u);
    EXPECT_TRUE(std::find(spellings.begin(), spellings.end(), "\xd0\x98\xd0\x92") !=
                spellings.end());
    EXPECT_TRUE(std::find(spellings.begin(), spellings.end(), "\xd0\xb8\xe1\xb2\x80") !=
                spellings.end());
}

// Every character that upper-cases into one of the start, from ICU's data:
// the long s and the dotless i too.
TEST(RequiredTexts, SpellingsOfStartFromIcu)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(Sorted(text::SpellingsOfStart("SI", 9)),
              Sorted({"SI", "Si", "S\xc4\xb1", "sI", "si", "s\xc4\xb1", "\xc5\xbfI", "\xc5\xbfi",
                      "\xc5\xbf\xc4\xb1"}));
    EXPECT_EQ(Sorted(text::SpellingsOfStart("SI", 8)), Sorted({"S", "s", "\xc5\xbf"}));
    EXPECT_EQ(text::SpellingsOfStart("K", 1), Texts{});
    EXPECT_EQ(text::SpellingsOfStart("", 8), Texts{});
}

// Lines at the edges of case folding, of alternations, of optional parts and
// of empty matches, each tried against every expression and text below, in
// both letter cases.
TEST(IncludePrefilter, NoMatchingLineIsPassedOver)
{
    const std::vector<std::string> lines = {
        "select * from customers",
        "SELECT * FROM CUSTOMER",
        "  Customers  ",
        "custom",
        "",
        "caf\xc3\xa9 CAF\xc3\x89 caf\xe9 CAF\xc9",
        "stra\xc3\x9f"
        "e STRASSE stra\xe1\xba\x9e"
        "e",
        "\xc5\xbf"
        "elect \xc5\xbf"
        "ELECT", // long s
        "\xe2\x84\xaa"
        "ill \xe2\x84\xaa"
        "ILL", // Kelvin sign
        "d\xc4\xb1"
        "stinct D\xc4\xb0STINCT", // dotless and dotted i
        "\xef\xac\x81"
        "le fi\xef\xac\x81"
        "x", // the fi ligature
        "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2 \xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd",
        "\xd0\x98\xe1\xb2\x80\xd0\xb0\xd0\xbd", // a rounded ve
        "bad \xff\xfe bytes",
        "a\tb\tc",
        "foo",
        "bar baz",
    };
    const char *const kExpressions[] = {
        "customers",
        R"(\bcustomers?\b)",
        "(?i)CUSTOM(ER|ERS)?$",
        "^select",
        "from|into",
        "foo|bar",
        "(foo)?bar",
        "caf\xc3\xa9",
        "caf\xe9",
        "stra\xc3\x9f"
        "e",
        "strasse",
        "select",
        "kill",
        "KILL",
        "distinct",
        "DISTINCT",
        "file",
        "fi",
        "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd",
        "(?s)a.b",
        "a\\tb",
        "a\\nb",
        "^$",
        "x*",
        "baz\\b",
        "\\bBA[RZ]",
        "[^a]oo",
        "\xc5\xbf"
        "elect",
        "\xe2\x84\xaa"
        "ill",
        R"(\x{212A}ILL)",
        "(?-i)Foo",
        "(?U)fo+?",
    };
    const char *const kTexts[] = {
        "CUSTOMERS",
        "CUSTOMER",
        "SELECT",
        "KILL",
        "DISTINCT",
        "STRASSE",
        "FILE",
        "FI",
        "CAF\xc3\x89",
        "CAF\xc9",
        "\xd0\x98\xd0\x92\xd0\x90\xd0\x9d",
        "A\tB",
        " FROM ",
    };
    for (const LetterCase letters : {LetterCase::Ascii, LetterCase::Unicode}) {
        for (const char *pattern : kExpressions)
            ExpectNoMatchPassedOver(lines, pattern, true, letters);
        for (const char *text : kTexts)
            ExpectNoMatchPassedOver(lines, text, false, letters);
    }
}

// A character whose case is ASCII is looked for only where the block holds
// bytes beyond ASCII, in pieces of 64 bytes: it is found at every place,
// across the end of a piece too.
TEST(IncludePrefilter, CaseSourceFoundAtEveryOffset)
{
    std::vector<std::string> lines;
    for (std::size_t pad = 0; pad < 140; ++pad) {
        lines.push_back(std::string(pad, 'x') + "\xe2\x84\xaa" + "ill");
        lines.push_back(std::string(pad % 7, '\xd0') + "\x98 " + std::string(pad, 'y'));
        lines.push_back(std::string(pad, 'z') + "d\xc4\xb1stinct");
    }
    ExpectNoMatchPassedOver(lines, "KILL", false, LetterCase::Unicode);
    ExpectNoMatchPassedOver(lines, "kill", true, LetterCase::Unicode);
    ExpectNoMatchPassedOver(lines, "DISTINCT", false, LetterCase::Unicode);
}

// A text that starts beyond ASCII is looked for where the block holds such
// bytes, in pieces of 64 bytes; the rest of it may run on into a piece of
// ASCII alone. Each log holds the text once, at every start mod 64, and
// nothing else beyond ASCII; line by line and whole, literal and expression.
TEST(IncludePrefilter, TextBeyondAsciiFoundAcrossPieceEnds)
{
    struct Case {
        const char *include; // as typed
        const char *inLog;   // as the log writes it
        LetterCase letters;
    };
    const Case kCases[] = {
        // Windows-1252: the first letter alone is beyond ASCII.
        {"\xdc"
         "berweisung",
         "\xdc"
         "berweisung",
         LetterCase::Ascii},
        {"\x80uro", "\x80uro", LetterCase::Ascii},
        {"\xfcller", "M\xfcller", LetterCase::Ascii},
        {"\x93quoted\x94", "\x93quoted\x94", LetterCase::Ascii},
        // UTF-8: two bytes beyond ASCII, then ASCII; and no ASCII at all.
        {"\xc3\x9c"
         "berweisung",
         "\xc3\xbc"
         "berweisung",
         LetterCase::Unicode},
        {"\xc5\xbf"
         "tatus",
         "\xc5\xbf"
         "TATUS",
         LetterCase::Unicode},
        {"\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2",
         "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2", LetterCase::Unicode},
    };
    for (const Case &c : kCases) {
        for (std::size_t pad = 0; pad < LineBlock::kPieceSize; ++pad) {
            PassSetup setup;
            setup.Lines = {"SELECT * FROM p WHERE memo = '" + std::string(pad, '#') + c.inLog +
                           "'"};
            for (int i = 0; i < 10; ++i)
                setup.Lines.insert(setup.Lines.end(), {"go", "SELECT 1"});
            for (const char *boxes : {"SELECT NoStop", "SELECT Whole NoStop"}) {
                for (const bool regex : {false, true}) {
                    setup.Options = Boxes(boxes);
                    setup.Options.RegexChk = regex;
                    setup.Options.IncludeText =
                        regex ? c.include : text::UpperCase(c.include, c.letters);
                    EXPECT_EQ(RunPass(setup).Found, 1)
                        << c.inLog << " at " << pad << " (" << boxes << (regex ? ", regex)" : ")");
                }
            }
            ExpectNoMatchPassedOver(setup.Lines, text::UpperCase(c.include, c.letters), false,
                                    c.letters);
        }
    }
}

// Random lines of letters that fold in every way, against random
// expressions built of literals, classes, alternations and repeats.
TEST(IncludePrefilter, RandomLinesAndExpressions)
{
    std::mt19937 random(17);
    const std::vector<std::string> pieces = {"a",        "b",
                                             "s",        "k",
                                             "i",        "S",
                                             "K",        "I",
                                             "fi",       "ss",
                                             " ",        "\t",
                                             "\xc5\xbf", "\xe2\x84\xaa",
                                             "\xc4\xb1", "\xc4\xb0",
                                             "\xc3\x9f", "\xef\xac\x81",
                                             "\xd0\xb8", "\xd0\x98",
                                             "\xc3\xa9", "\xc3\x89",
                                             "\xe9",     "\xc9",
                                             "\xff",     "1"};
    const std::vector<std::string> atoms = {
        "a",        "b",        "s",   "k", "i",   "ab",   "sk",   "kis", "fi", "ss",
        "\xd0\xb8", "\xc3\xa9", "\\d", ".", "\\s", "[ab]", "[^s]", "\\b", "^",  "$"};
    const std::vector<std::string> repeats = {"", "", "", "?", "*", "+", "{2}"};
    std::vector<std::string> lines;
    for (int i = 0; i < 300; ++i) {
        std::string line;
        for (std::size_t n = random() % 12; n > 0; --n)
            line += Pick(random, pieces);
        lines.push_back(line);
    }
    for (int i = 0; i < 300; ++i) {
        std::string pattern;
        for (std::size_t n = 1 + random() % 4; n > 0; --n) {
            std::string part = Pick(random, atoms);
            if (random() % 4 == 0)
                part = "(" + part + "|" + Pick(random, atoms) + ")";
            pattern += part + Pick(random, repeats);
        }
        for (const LetterCase letters : {LetterCase::Ascii, LetterCase::Unicode})
            ExpectNoMatchPassedOver(lines, pattern, true, letters);
        std::string text;
        for (std::size_t n = 1 + random() % 3; n > 0; --n)
            text += Pick(random, pieces);
        ExpectNoMatchPassedOver(lines, text::UpperCase(text), false, LetterCase::Ascii);
        ExpectNoMatchPassedOver(lines, text::UpperCase(text, LetterCase::Unicode), false,
                                LetterCase::Unicode);
    }
}

// Every character beyond ASCII that a case mapping of ICU or a case-ignoring
// match of RE2 takes onto ASCII is among the sources: the table is derived
// from the first plane only.
TEST(IncludePrefilter, AsciiCaseSourcesAreComplete)
{
    const auto &sources = text::AsciiCaseSources();
    const LineMatcher anyLetter("[a-z]", true, LetterCase::Unicode);
    for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const std::string encoded = Utf8Of(c);
        const bool listed = std::find(sources.begin(), sources.end(), encoded) != sources.end();
        const bool ascii =
            text::UpperCase(encoded, LetterCase::Unicode).size() == 1 || anyLetter.Matches(encoded);
        EXPECT_TRUE(!ascii || listed) << std::hex << static_cast<std::uint32_t>(c);
    }
}

// The pass with an expression or a text for the include finds the lines that
// matching each line in turn finds, in the text and the tab-delimited form,
// in both letter cases, with blocks cut small.
TEST(IncludePrefilter, PassFindsWhatMatchingEveryLineFinds)
{
    std::mt19937 random(15);
    const std::vector<std::string> words = {"select",
                                            "update",
                                            "customers",
                                            "Customer",
                                            "\xc5\xbf"
                                            "elect",
                                            "\xe2\x84\xaa"
                                            "ILL",
                                            "d\xc4\xb1"
                                            "stinct",
                                            "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd",
                                            "caf\xc3\xa9",
                                            "from",
                                            "x",
                                            "42"};
    const std::vector<std::pair<std::string, bool>> includes = {{"customers", true},
                                                                {R"(\bcustomers?\b)", true},
                                                                {"select|update", true},
                                                                {"\\d+", true},
                                                                {"kill", true},
                                                                {"CUSTOMER", false},
                                                                {"SELECT", false},
                                                                {"DISTINCT", false},
                                                                {"\xd0\x98\xd0\x92", false},
                                                                {"CAF\xc3\x89 FROM", false}};
    for (const bool grid : {false, true}) {
        for (const bool unicode : {false, true}) {
            std::vector<std::string> lines;
            for (int i = 0; i < 400; ++i) {
                std::string line = grid ? "batch\tjoe\tx\t1\td\tf\tapp\t" : "";
                line += random() % 2 ? "select " : "update ";
                for (std::size_t n = random() % 6; n > 0; --n)
                    line += MixCase(random, Pick(random, words)) + " ";
                if (!unicode)
                    line += "\xe9";
                lines.push_back(line);
            }
            PassSetup setup;
            setup.Grid = grid;
            setup.Lines = lines;
            setup.ReadSize = 997;
            setup.Options = Boxes("SELECT UPDATE NoStop");
            const PassResult every = RunPass(setup);
            const LetterCase letters = unicode ? LetterCase::Unicode : LetterCase::Ascii;
            for (const auto &[include, regex] : includes) {
                setup.Options.IncludeText = include;
                setup.Options.RegexChk = regex;
                const LineMatcher matcher(include, regex, letters);
                PassResult expected;
                for (std::size_t i = 0; i < every.Filtered.size(); ++i) {
                    if (!matcher.Matches(text::Trim(every.Filtered[i])))
                        continue;
                    expected.Filtered.push_back(every.Filtered[i]);
                    if (grid)
                        expected.Grid.push_back(every.Grid[i]);
                }
                const PassResult result = RunPass(setup);
                EXPECT_EQ(result.Filtered, expected.Filtered) << include << grid << unicode;
                EXPECT_EQ(result.Grid, expected.Grid) << include << grid << unicode;
                EXPECT_EQ(result.Record, every.Record) << include << grid << unicode;
            }
        }
    }
}

} // namespace
