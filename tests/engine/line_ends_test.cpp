#include "store/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Found {
    std::vector<std::size_t> Ends;
    std::vector<std::uint64_t> BeyondAscii;
    bool operator==(const Found &) const = default;
};

// What a walk over the bytes finds.
Found Walk(const std::string &bytes, std::size_t chunks, std::size_t offset, char end)
{
    Found found{{}, std::vector<std::uint64_t>((chunks + 63) / 64)};
    for (std::size_t i = 0; i < chunks * line_ends::kChunkSize; ++i) {
        const std::size_t chunk = i / line_ends::kChunkSize;
        if (bytes[i] == end)
            found.Ends.push_back(offset + i);
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            found.BeyondAscii[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    }
    return found;
}

template <class FindFunction>
Found FoundBy(FindFunction find, const std::string &bytes, std::size_t chunks, std::size_t offset,
              LineEndRule rule)
{
    // Stale bits from an earlier use must not survive.
    Found found{std::vector<std::size_t>(chunks * line_ends::kChunkSize),
                std::vector<std::uint64_t>((chunks + 63) / 64, ~std::uint64_t{0})};
    const std::size_t *last =
        find(bytes.data(), chunks, offset, found.Ends.data(), found.BeyondAscii.data(), rule);
    found.Ends.resize(static_cast<std::size_t>(last - found.Ends.data()));
    return found;
}

// CRs, LFs, and bytes on either side of the ASCII border, at every place of
// a chunk and of both its halves, from none to every byte a line end; runs
// of chunks up to past the 64 that share a word of the second output. Each
// rule finds its own byte and only that.
TEST(LineEnds, WideAndNarrowAgreeWithTheBytes)
{
    std::mt19937 random(7);
    const std::string plain = "\r\nab\x7f";
    const std::string beyond = "\x80\xc3\xff";
    for (std::size_t chunks : {1, 2, 3, 63, 64, 65, 130}) {
        for (int round = 0; round < 20; ++round) {
            std::string bytes(chunks * line_ends::kChunkSize, 'x');
            const unsigned density = round == 0 ? 1 : 1 + random() % 16;
            for (char &c : bytes)
                if (random() % density == 0)
                    c = round == 0 ? "\r\n"[random() % 2] : plain[random() % plain.size()];
            // Most chunks plain ASCII, some with a lone byte beyond it.
            for (std::size_t k = 0; k < chunks; ++k)
                if (random() % 5 == 0)
                    bytes[k * line_ends::kChunkSize + random() % line_ends::kChunkSize] =
                        beyond[random() % beyond.size()];
            const std::size_t offset = random() % 1000;
            for (const LineEndRule rule : {LineEndRule::Cr, LineEndRule::Lf}) {
                const Found expected = Walk(bytes, chunks, offset, LineEndByte(rule));
                EXPECT_EQ(FoundBy(line_ends::Find, bytes, chunks, offset, rule), expected)
                    << chunks << (rule == LineEndRule::Lf ? " LF" : " CR");
                EXPECT_EQ(FoundBy(line_ends::FindNarrow, bytes, chunks, offset, rule), expected)
                    << chunks << (rule == LineEndRule::Lf ? " LF" : " CR");
            }
        }
    }
}

} // namespace
