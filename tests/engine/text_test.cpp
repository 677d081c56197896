/*
 * Pins down the byte-level text helpers: searching, copying, upper-casing, trimming and integer
 * parsing. Tables of cases fix the edges, while the search and upper-casing are also compared with
 * a simple calculation made in the test, over many lengths and offsets. The two searches differ in
 * convention: reference::Find takes the needle first and answers from 1 with 0 for none, while
 * text::IndexOf takes the haystack first and answers as std::string::find does.
 */
#include "text/byte_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "reference.h"

namespace {

using namespace std::string_view_literals;

TEST(TextFind, OneBasedPositionOrZero)
{
    struct Case {
        std::string_view needle, haystack;
        std::int64_t expected;
    };
    // An empty needle is never found, not even in an empty haystack. The sv suffix keeps the NUL:
    // without it "\0" would become an empty view and the last case would test something else.
    const Case cases[] = {
        {"a", "abc", 1},      {"c", "abc", 3},      {"bc", "abcbc", 2}, {"x", "abc", 0},
        {"", "abc", 0},       {"", "", 0},          {"abcd", "abc", 0}, {"B", "abc", 0},
        {"\xE9", "a\xE9", 2}, {"\0"sv, "a\0"sv, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(reference::Find(c.needle, c.haystack), c.expected)
            << "'" << c.needle << "' in '" << c.haystack << "'";
}

// Haystacks long enough for the search to take many starts at a time, with
// matches and near-matches at every offset.
TEST(TextFind, AgreesWithPlainSearchOnLongerTexts)
{
    // The fixed seed repeats the same texts on every run, and three letters make partial matches
    // frequent.
    std::mt19937 random(5);
    const char alphabet[] = {'a', 'b', '\xE9'};
    const auto randomText = [&](std::size_t length) {
        std::string s;
        for (std::size_t i = 0; i < length; ++i)
            s += alphabet[random() % 3];
        return s;
    };
    for (int round = 0; round < 5000; ++round) {
        const std::string haystack = randomText(random() % 90);
        // One to five characters, never none: std::string::find reports an empty needle at 0,
        // which would make the expected position 1, where reference::Find answers 0.
        const std::string needle = randomText(1 + random() % 5);
        const auto at = haystack.find(needle);
        EXPECT_EQ(text::IndexOf(haystack, needle), at) << haystack << " / " << needle;
        EXPECT_EQ(reference::Find(needle, haystack),
                  at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
        EXPECT_EQ(text::Contains(haystack, needle), at != std::string::npos);
    }
}

TEST(TextContains, EmptyNeedleNeverOccurs)
{
    EXPECT_TRUE(text::Contains("SELECT *", "ECT"));
    EXPECT_FALSE(text::Contains("SELECT *", "ect"));
    EXPECT_FALSE(text::Contains("SELECT *", ""));
    EXPECT_FALSE(text::Contains("", ""));
}

TEST(TextCopy, ClampsStartAndCount)
{
    struct Case {
        std::int64_t start, count;
        std::string_view expected;
    };
    // A start below 1 counts as 1 without shortening the count, so -5 with 2 still gives "ab". The
    // INT64_MAX case guards the end calculation: start plus count would overflow there, so the
    // count has to be limited by what remains.
    const Case cases[] = {
        {1, 3, "abc"}, {2, 2, "bc"}, {4, 100, "def"},  {6, 1, "f"},
        {7, 1, ""},    {100, 5, ""}, {0, 2, "ab"},     {-5, 2, "ab"},
        {3, 0, ""},    {3, -1, ""},  {1, 6, "abcdef"}, {1, INT64_MAX, "abcdef"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::Copy("abcdef", c.start, c.count), c.expected)
            << "start " << c.start << " count " << c.count;
    EXPECT_EQ(text::Copy("", 1, 1), "");
}

TEST(TextUpperCase, OnlyAsciiLettersChange)
{
    std::string all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    const std::string upper = text::UpperCase(all);
    // Stops the test here on a wrong size, because the loop below indexes all 256 positions.
    ASSERT_EQ(upper.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
        // Through unsigned char, since a plain char may be signed and would turn codes above 127
        // negative.
        EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<std::size_t>(c)]), expected)
            << "code " << c;
    }
}

// Every byte value at every position of texts of every short length, so that
// each way through the copy sees each byte.
TEST(TextUpperCase, EveryLengthAndPosition)
{
    for (std::size_t length = 0; length < 70; ++length) {
        for (unsigned rotation = 0; rotation < 256; ++rotation) {
            std::string s, expected;
            for (std::size_t i = 0; i < length; ++i) {
                // Position i holds i + rotation modulo 256, so the 256 rotations bring each value
                // to each position once. Length 3 from rotation 255 gives 255, 0, 1.
                const auto c = static_cast<unsigned char>((i + rotation) % 256);
                s += static_cast<char>(c);
                expected += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
            }
            ASSERT_EQ(text::UpperCase(s), expected) << "length " << length << " from " << rotation;
        }
    }
}

TEST(TextUpperCase, ReusesOutputOfAnyPreviousLength)
{
    // The old content is longer than either result, so leftover characters would show if the
    // output were not resized.
    std::string out = "a much longer previous content";
    text::UpperCase("ab\xE9z", out);
    EXPECT_EQ(out, "AB\xE9Z");
    text::UpperCase("", out);
    EXPECT_EQ(out, "");
}

TEST(TextTrim, RemovesCodesUpTo32FromBothEnds)
{
    struct Case {
        std::string_view input, expected;
    };
    // Code 32 and everything below it goes, NUL included, but only at the ends; 0x21 is the first
    // code that stays. The 0x7F literals are split because a hex escape would otherwise swallow
    // the following "a" as another digit.
    const Case cases[] = {
        {"", ""},
        {" \t\r\n\x01\x1F ", ""},
        {"\0 a b \0"sv, "a b"},
        {"\t-- x\t", "-- x"},
        {"\x7F"
         "a\x7F",
         "\x7F"
         "a\x7F"},
        {"\xA0x\xFF", "\xA0x\xFF"},
        {"a\tb", "a\tb"},
        {"\x21", "\x21"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::Trim(c.input), c.expected);
}

TEST(TextParseInt32, StandardConversion)
{
    struct Case {
        std::string_view input;
        std::optional<std::int32_t> expected;
    };
    // Leading blanks are skipped, but a leading tab or a trailing blank fails. Hex digits fill the
    // 32 bits as a pattern, so $FFFFFFFF is -1, while $100000000 needs a 33rd bit and fails;
    // leading zeros do not count towards that. A minus sign before hex is refused. In decimal,
    // 2147483648 is accepted only with a minus.
    const Case cases[] = {
        {"0", 0},
        {"  12", 12},
        {"12 ", std::nullopt},
        {"\t12", std::nullopt},
        {"abc", std::nullopt},
        {"1a", std::nullopt},
        {"$10", 16},
        {"x1F", 31},
        {"X1f", 31},
        {"0x1F", 31},
        {"0X1f", 31},
        {"  $a", 10},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$1G", std::nullopt},
        {"-$10", std::nullopt},
        {"+5", 5},
        {"-3", -3},
        {"-0", 0},
        {"007", 7},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"- 1", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"-2147483648", INT32_MIN},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$7FFFFFFF", 2147483647},
        {"$FFFFFFFF", -1},
        {"$000000000001", 1},
        {"$100000000", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::ParseInt32(c.input), c.expected) << "'" << c.input << "'";
}

TEST(TextParseInt32, FailureMessageQuotesTheTextAsGiven)
{
    EXPECT_EQ(text::NotAnIntegerMessage("1a"), "'1a' is not a valid integer value");
    EXPECT_EQ(text::NotAnIntegerMessage(" 1 "), "' 1 ' is not a valid integer value");
    EXPECT_EQ(text::NotAnIntegerMessage(""), "'' is not a valid integer value");
}

} // namespace
