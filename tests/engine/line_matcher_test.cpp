#include "pass/line_matcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct MatchCase {
    const char *pattern;
    const char *line;
    bool matches;
};

TEST(LineMatcher, ExpressionsIgnoreCaseAndMatchAnywhere)
{
    const MatchCase kCases[] = {
        // Lower-case escapes keep their meaning: the box does not upper-case them.
        {R"(select\s+\w+)", "SELECT  name FROM t", true},
        {R"(select\s+\w+)", "selectname", false},
        {R"(\bid\b)", "where id = 1", true},
        {R"(\bid\b)", "where uid = 1", false},
        {R"(\d{4}-\d\d)", "-- 2024-05-01 12:00", true},
        {R"(\D{4})", "1234", false},
        // Case ignored both ways.
        {"Update", "UPDATE T", true},
        {"UPDATE", "update t", true},
        // Anchors refer to the line, not the log.
        {"^exec", "exec sp_who", true},
        {"^exec", "  x exec sp_who", false},
        {"sp_who$", "exec sp_who", true},
        // Bytes past ASCII are single characters, not broken UTF-8.
        {"'caf.'", "select 'caf\xE9' x", true},
        {"\xE9", "na\xEFve caf\xE9", true},
        // A pattern that would backtrack for ages elsewhere answers at once.
        {"(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", false},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(LineMatcher(c.pattern, true).Matches(c.line), c.matches)
            << c.pattern << " in " << c.line;
}

TEST(LineMatcher, LiteralTextMeansWhatItAlwaysMeant)
{
    const MatchCase kCases[] = {
        {"SELECT", "select a", true},
        // Taken as typed: a lower-case letter is found nowhere.
        {"select", "select a", false},
        // No expression syntax.
        {"A.B", "a.b", true},
        {"A.B", "axb", false},
        {"(", "f(x)", true},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(LineMatcher(c.pattern, false).Matches(c.line), c.matches)
            << c.pattern << " in " << c.line;
}

TEST(LineMatcher, InvalidExpressionsNameTheFault)
{
    const struct {
        const char *pattern;
        const char *fault;
    } kCases[] = {
        {"(abc", "missing )"},
        {"abc)", "unexpected )"},
        {"[a-", "missing ]"},
        {"*x", "no argument for repetition operator"},
        {"a{2,1}", "invalid repetition size"},
        {"\\", "trailing \\"},
        // Backreferences cannot run in linear time and are refused.
        {"(a)\\1", "invalid escape sequence"},
    };
    for (const auto &c : kCases) {
        try {
            LineMatcher(c.pattern, true);
            ADD_FAILURE() << c.pattern << " accepted";
        } catch (const InvalidExpression &e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("\"") + c.pattern + "\""), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.fault), std::string::npos) << message;
        }
    }
    // The same texts are plain text when not expressions, and an empty text is
    // no expression at all.
    EXPECT_NO_THROW(LineMatcher("(ABC", false));
    EXPECT_TRUE(LineMatcher("", true).Empty());
}

TEST(LineMatcher, UpdateKeepsOrReplaces)
{
    LineMatcher m("A.C", false);
    m.Update("A.C", true);
    EXPECT_TRUE(m.Matches("abc"));
    m.Update("A.C", false);
    EXPECT_FALSE(m.Matches("abc"));
    EXPECT_THROW(m.Update("(", true), InvalidExpression);
}

TEST(LineMatcher, FindAllGivesEveryPlaceLeftToRight)
{
    using Ranges = std::vector<TextRange>;
    const struct {
        const char *text;
        bool regex;
        const char *line;
        Ranges ranges;
    } kCases[] = {
        {"AB", false, "ab xab AB", {{0, 2}, {4, 6}, {7, 9}}},
        // Not overlapping: "AA" in "aaa" once.
        {"AA", false, "aaa", {{0, 2}}},
        {"x", false, "XXX", {}},
        {"", false, "abc", {}},
        {R"(\d+)", true, "a12b345", {{1, 3}, {4, 7}}},
        // Empty matches are left out, and the search still moves on.
        {"b*", true, "abba", {{1, 3}}},
        {"^", true, "abc", {}},
        {"SeL", true, "select SELECT", {{0, 3}, {7, 10}}},
        {"z", true, "", {}},
    };
    for (const auto &c : kCases)
        EXPECT_EQ(LineMatcher(c.text, c.regex).FindAll(c.line), c.ranges) << c.text;
}

// In a UTF-8 log every letter's case is ignored; the places are the line's
// bytes, also where a letter's upper case is longer or shorter than itself
// (the dotless ı is two bytes, its upper case I one).
TEST(LineMatcher, UnicodeLettersIgnoreCase)
{
    using Ranges = std::vector<TextRange>;
    const struct {
        const char *text;
        bool regex;
        const char *line;
        bool matches;
        Ranges ranges;
    } kCases[] = {
        {"иванов", false, "N'Иванов'", true, {{2, 14}}},
        {"ИВАНОВ", false, "иванов ИВАНОВ", true, {{0, 12}, {13, 25}}},
        {"I", false, "\xC4\xB1x I", true, {{0, 2}, {4, 5}}},
        {"X", false, "\xC4\xB1x", true, {{2, 3}}},
        // Found only through a letter whose upper case is ASCII.
        {"XI", false, "x\xC4\xB1", true, {{0, 3}}},
        {"ZZ", false, "\xD0\x96z", false, {}},
        {"ÉTÉ", false, "l'été", true, {{2, 7}}},
        {"петров", false, "ПЕТРО", false, {}},
        // A byte that is no UTF-8 stays itself and matches nothing else.
        {"A",
         false,
         "\xFF"
         "a",
         true,
         {{1, 2}}},
        {"ив.нов", true, "N'ИВАНОВ'", true, {{2, 14}}},
        {"^.$", true, "Ж", true, {{0, 2}}},
    };
    for (const auto &c : kCases) {
        const LineMatcher m(c.text, c.regex, LetterCase::Unicode);
        EXPECT_EQ(m.Matches(c.line), c.matches) << c.text << " in " << c.line;
        EXPECT_EQ(m.FindAll(c.line), c.ranges) << c.text << " in " << c.line;
    }
    // Windows-1252 keeps to a to z: bytes beyond ASCII are compared as they are.
    EXPECT_FALSE(LineMatcher("ИВАНОВ", false).Matches("иванов"));
    EXPECT_FALSE(LineMatcher("^.$", true).Matches("Ж"));
}

} // namespace
