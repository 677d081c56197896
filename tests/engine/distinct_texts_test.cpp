#include "distinct_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> Texts(const DistinctTexts &texts)
{
    std::vector<std::string> out;
    texts.ForEach([&](std::string_view text) { out.emplace_back(text); });
    return out;
}

// Texts that share a prefix, differ only in length, are empty or hold a NUL
// byte are all told apart, and each is kept once, in the order first met.
TEST(DistinctTexts, KeepsEachTextOnceInTheOrderFirstMet)
{
    const std::string nul("a\0b", 3);
    const std::vector<std::string> added = {"ab", "a", "ab", "", "abc", nul, "a", "", nul, "a b"};
    DistinctTexts texts;
    std::vector<bool> isNew;
    for (const std::string &text : added)
        isNew.push_back(texts.Add(text));
    EXPECT_EQ(isNew,
              (std::vector<bool>{true, true, false, true, true, true, false, false, false, true}));
    EXPECT_EQ(Texts(texts), (std::vector<std::string>{"ab", "a", "", "abc", nul, "a b"}));
}

// Enough texts to grow the table many times: none is lost or doubled.
TEST(DistinctTexts, GrowingLosesNothing)
{
    DistinctTexts texts;
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 20000; ++i) {
            const std::string text =
                "USER=u" + std::to_string(i % 7) + "(D/L)SPID=" + std::to_string(i) + ",";
            EXPECT_EQ(texts.Add(text), round == 0) << text;
            if (round == 0)
                expected.push_back(text);
        }
    }
    EXPECT_EQ(Texts(texts), expected);
}

} // namespace
