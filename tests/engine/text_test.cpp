#include "text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace
{

using namespace std::string_view_literals;

TEST(TextFind, OneBasedPositionOrZero)
{
    struct Case {
        std::string_view needle, haystack;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"a", "abc", 1},      {"c", "abc", 3},      {"bc", "abcbc", 2}, {"x", "abc", 0},
        {"", "abc", 0},       {"", "", 0},          {"abcd", "abc", 0}, {"B", "abc", 0},
        {"\xE9", "a\xE9", 2}, {"\0"sv, "a\0"sv, 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text::Find(c.needle, c.haystack), c.expected)
            << "'" << c.needle << "' in '" << c.haystack << "'";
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
    ASSERT_EQ(upper.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        const int expected = (c >= 'a' && c <= 'z') ? c - 32 : c;
        EXPECT_EQ(static_cast<unsigned char>(upper[static_cast<std::size_t>(c)]), expected)
            << "code " << c;
    }
}

TEST(TextUpperCase, ReusesOutputOfAnyPreviousLength)
{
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
