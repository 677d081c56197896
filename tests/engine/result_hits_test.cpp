#include "find/result_hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Hit = ResultHits::Hit;

// The results of a log in which every line passed but those listed.
FilteredLines Results(const std::shared_ptr<const LogLines> &log, std::vector<std::int64_t> skipped)
{
    FilteredLines results;
    results.Clear(log);
    for (std::int64_t line = 0; line < log->Count(); ++line)
        if (std::find(skipped.begin(), skipped.end(), line) == skipped.end())
            results.Add(line);
    return results;
}

struct HitsCase {
    const char *name;
    const char *find;
    bool regex;
    std::vector<Hit> hits;
};

TEST(ResultHits, EveryPlaceInEntryOrderWithItsOrdinal)
{
    // Line 2 did not pass: its hits are no hits, and the entries after it
    // count without it.
    const auto log = LogLines::FromText("ab AB\r\nxyz\r\nab skipped\r\nzab\r\nA1 b22\r\n");
    const FilteredLines results = Results(log, {2});
    const HitsCase cases[] = {
        {"letters either case", "AB", false, {{0, 0}, {0, 1}, {2, 0}}},
        {"nothing there", "QQ", false, {}},
        {"empty text finds nothing", "", false, {}},
        {"an expression", "\\d+", true, {{3, 0}, {3, 1}}},
        // Empty matches of an expression are no hits.
        {"empty matches", "x*", true, {{1, 0}}},
    };
    for (const HitsCase &c : cases) {
        const ResultHits hits(results, LineMatcher(c.find, c.regex));
        std::vector<Hit> found;
        for (std::int64_t i = 0; i < hits.Count(); ++i)
            found.push_back(hits.At(i));
        EXPECT_EQ(found, c.hits) << c.name;
    }
}

TEST(ResultHits, StepsWrapAroundBothEnds)
{
    const auto log = LogLines::FromText("a\r\nb\r\na\r\nb\r\na\r\n");
    const ResultHits hits(Results(log, {}), LineMatcher("A", false));
    ASSERT_EQ(hits.Count(), 3);
    EXPECT_EQ(hits.Next(-1), 0);
    EXPECT_EQ(hits.Next(1), 2);
    EXPECT_EQ(hits.Next(2), 0);
    EXPECT_EQ(hits.Previous(-1), 2);
    EXPECT_EQ(hits.Previous(0), 2);
    EXPECT_EQ(hits.Previous(2), 1);
    // From an entry: the first hit there or after, else the first of all.
    EXPECT_EQ(hits.FirstFrom(0), 0);
    EXPECT_EQ(hits.FirstFrom(1), 1);
    EXPECT_EQ(hits.FirstFrom(4), 2);
    EXPECT_EQ(hits.FirstFrom(5), 0);

    const ResultHits none(Results(log, {}), LineMatcher("Z", false));
    EXPECT_EQ(none.Next(-1), -1);
    EXPECT_EQ(none.Previous(-1), -1);
    EXPECT_EQ(none.FirstFrom(0), -1);
}

} // namespace
