/*
 * Checks that the compact list of matching line numbers gives back exactly what was added, whether
 * walked from the start or asked for one entry, and that it stays within a memory limit for each
 * pattern of matches. A second test ties the list to a log and reads texts through it. Both call
 * Clear before the first Add, since that sets the log the entries refer to, and both add lines in
 * ascending order.
 */
#include "results/filtered_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace {

// Patterns of matches over a log of 300,000 lines (a few stretches of the
// compact form), with what they may cost at most.
struct Pattern {
    const char *name;
    std::function<bool(std::int64_t line)> keeps;
    std::size_t maxBytes;
};

TEST(FilteredLines, EveryPatternReadsBackExactlyAndStaysSmall)
{
    // Four full stretches of 65,536 lines and a fifth of 37,856, so a stretch left unfinished is
    // covered too. The limit below comes to 5 * (8192 + 512) + 1024 = 44,544 bytes.
    constexpr std::int64_t kLines = 300000;
    // A bit per line of every stretch begun, its groups' counts (a word per
    // 512 lines), and a little besides.
    constexpr std::size_t kBitPerLine = (kLines / 65536 + 1) * (65536 / 8 + 65536 / 128) + 1024;
    // The fixed seed makes the sparse pattern, and so its memory use, the same in every run.
    std::mt19937 random(5);
    std::vector<bool> sparse(kLines);
    for (auto &&keep : sparse)
        keep = random() % 1000 == 0;
    const Pattern patterns[] = {
        {"all", [](std::int64_t) { return true; }, 1024},
        {"none", [](std::int64_t) { return false; }, 1024},
        {"every other", [](std::int64_t line) { return line % 2 == 1; }, kBitPerLine},
        {"runs of three", [](std::int64_t line) { return line % 7 < 3; }, kBitPerLine},
        {"sparse", [&](std::int64_t line) { return sparse[static_cast<std::size_t>(line)]; }, 4096},
        // Bits begin part-way through a stretch, and leave whole groups of
        // words empty.
        {"sparse, then every other",
         [](std::int64_t line) { return line % 65536 < 30000 ? line % 50 == 0 : line % 2 == 0; },
         kBitPerLine},
        {"every other, with gaps",
         [](std::int64_t line) { return line % 2 == 0 && line % 65536 / 1500 % 2 == 0; },
         kBitPerLine},
        {"around stretch ends",
         [](std::int64_t line) {
             const std::int64_t at = line % 65536;
             return at == 0 || at == 65535 || at == 1;
         },
         1024},
    };
    for (const Pattern &p : patterns) {
        FilteredLines filtered;
        // No log is needed here, as only line numbers are read back and never texts.
        filtered.Clear(nullptr);
        std::vector<std::int64_t> expected;
        for (std::int64_t line = 0; line < kLines; ++line) {
            if (p.keeps(line)) {
                filtered.Add(line);
                expected.push_back(line);
            }
        }
        ASSERT_EQ(filtered.Count(), static_cast<std::int64_t>(expected.size())) << p.name;
        std::vector<std::int64_t> walked;
        filtered.ForEachLine([&](std::int64_t line) { walked.push_back(line); });
        EXPECT_EQ(walked, expected) << p.name;
        // Looks up each entry by itself, a different way in than the walk above, so both must
        // agree with what was added.
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(filtered.LineOf(static_cast<std::int64_t>(i)), expected[i])
                << p.name << ", entry " << i;
        if (!expected.empty()) {
            EXPECT_EQ(filtered.LineOf(filtered.Count() - 1), expected.back()) << p.name;
        }
        EXPECT_LE(filtered.MemoryBytes(), p.maxBytes) << p.name;
    }
}

TEST(FilteredLines, TextsAreTheTrimmedLinesReadFromTheLog)
{
    // A read size of 3 is shorter than some of these lines, so their texts must come out whole
    // across block ends.
    const auto log = LogLines::FromText("  a \r\nb\r\n\tc\t\r\nd\r\n", 3);
    FilteredLines filtered;
    filtered.Clear(log);
    for (const std::int64_t line : {0, 2, 3})
        filtered.Add(line);
    std::vector<std::string> texts;
    filtered.ForEachText([&](std::string_view text) { texts.emplace_back(text); });
    EXPECT_EQ(texts, (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(filtered[1], "c");

    // Clearing with the same log must still drop the entries.
    filtered.Clear(log);
    EXPECT_EQ(filtered.Count(), 0);
    filtered.ForEachText([](std::string_view) { ADD_FAILURE() << "no entry to take"; });
}

} // namespace
