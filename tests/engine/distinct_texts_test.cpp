#include "users/distinct_texts.h"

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

// Batches of every size, across growths, holding texts met in earlier
// batches and texts repeated within the batch: each text met first is added
// once and reported once, in order, as one Add at a time would.
TEST(DistinctTexts, AddAllAddsAsAddDoes)
{
    DistinctTexts batched;
    DistinctTexts single;
    std::vector<std::string> reported;
    std::vector<std::string> expected;
    int next = 0;
    for (std::size_t size = 0; size < 700; size += 13) {
        TextList batch;
        for (std::size_t i = 0; i < size; ++i) {
            const int n = i % 3 == 0 ? next / 2 : next++;
            const std::string text = "k" + std::to_string(n % 5000);
            batch.Push(text);
            if (single.Add(text))
                expected.push_back(text);
        }
        TextList added;
        batched.AddAll(batch, added);
        added.ForEach([&](std::string_view text) { reported.emplace_back(text); });
    }
    EXPECT_GT(expected.size(), 5000u / 2);
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(Texts(batched), expected);
}

} // namespace
