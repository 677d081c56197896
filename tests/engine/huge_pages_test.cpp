#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/huge_pages.h"

namespace {

// Memory below a huge page comes from the allocator, above from the system:
// a container growing across that size moves between the two, and each piece
// must go back where it came from (the sanitizer build checks the frees).
TEST(HugePages, ContainersKeepTheirContentsAcrossTheSizeTakenFromTheSystem)
{
    std::vector<std::uint32_t, huge_pages::Allocator<std::uint32_t>> numbers;
    for (std::uint32_t i = 0; i < (3u << 20); ++i)
        numbers.push_back(i * 2654435761u);
    for (std::uint32_t i = 0; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], i * 2654435761u) << i;
    numbers.resize(10);
    numbers.shrink_to_fit();
    EXPECT_EQ(numbers[9], 9 * 2654435761u);

    std::basic_string<char, std::char_traits<char>, huge_pages::Allocator<char>> text;
    for (int i = 0; i < 300000; ++i)
        text += std::to_string(i) + ',';
    EXPECT_EQ(text.substr(0, 6), "0,1,2,");
    EXPECT_EQ(text.substr(text.size() - 7), "299999,");
}

TEST(HugePages, ReadBuffersOfEverySizeHoldWhatIsWritten)
{
    for (const std::size_t size : {std::size_t{2}, std::size_t{4096}, std::size_t{2} << 20,
                                   (std::size_t{2} << 20) + 1, std::size_t{9} << 20}) {
        ReadBuffer buffer = MakeReadBuffer(size);
        buffer[0] = 'a';
        buffer[size - 1] = 'z';
        EXPECT_EQ(buffer[0], 'a') << size;
        EXPECT_EQ(buffer[size - 1], 'z') << size;
    }
}

} // namespace
