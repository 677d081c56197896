// Blocks read on a second thread and their lines found on the caller's: the
// same lines in the same order as a reader on one thread gives, and a
// failure of either step in its turn.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "memory_input.h"
#include "store/io_error.h"
#include "store/read_ahead.h"

namespace {

// Every line the source hands out. With a second thread, the next block is
// being cut while the lines of this one are read.
std::vector<std::string> LinesOf(LineSource &source)
{
    std::vector<std::string> lines;
    while (const LineBlock *block = source.NextBlock()) {
        EXPECT_FALSE(block->Empty());
        for (std::int64_t line = block->FirstLine(); line < block->EndLine(); ++line)
            lines.emplace_back(block->Line(line));
    }
    return lines;
}

std::string Log(int lines)
{
    std::string data;
    for (int i = 0; i < lines; ++i)
        data += "line " + std::to_string(i) + (i % 3 ? "\r\n" : "\r");
    return data;
}

TEST(ReadAheadLines, GivesTheLinesOfOneThreadInOrder)
{
    const std::string data = Log(5000);
    for (const std::size_t readSize : {std::size_t{7}, std::size_t{4096}, BlockReader::kReadSize}) {
        MemoryInput plainInput(data);
        BlockReader plain(plainInput, data.size(), 0, readSize);
        const std::vector<std::string> want = LinesOf(plain);
        ASSERT_EQ(want.size(), 5000u);

        MemoryInput input(data);
        BlockReader blocks(input, data.size(), 0, readSize);
        ReadAheadLines ahead(blocks);
        EXPECT_EQ(LinesOf(ahead), want) << readSize;
        EXPECT_EQ(ahead.NextBlock(), nullptr);
    }
}

TEST(ReadAheadLines, AFailureComesAfterTheLinesBeforeIt)
{
    const std::string data = Log(5000);
    MemoryInput input(data, std::string::npos, data.size() / 2);
    BlockReader blocks(input, data.size(), 0, 4096);
    ReadAheadLines ahead(blocks);
    std::int64_t lines = 0;
    try {
        while (const LineBlock *block = ahead.NextBlock())
            lines = block->EndLine();
        FAIL() << "no failure";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), "Input/output error");
    }
    EXPECT_GT(lines, 2000);
    EXPECT_THROW(ahead.NextBlock(), IoError);
}

// Lines left out up to a line many blocks on: the blocks before it come
// empty from the second step and are passed over.
TEST(ReadAheadLines, PassesOverBlocksThatHoldNoLineWanted)
{
    const std::string data = Log(5000);
    for (const std::int64_t from : {0, 1, 2999, 4999, 5000}) {
        MemoryInput plainInput(data);
        BlockReader plain(plainInput, data.size(), 0, 64);
        plain.SkipTo(from);
        const std::vector<std::string> want = LinesOf(plain);
        ASSERT_EQ(want.size(), static_cast<std::size_t>(5000 - from));

        MemoryInput input(data);
        BlockReader blocks(input, data.size(), 0, 64);
        blocks.SkipTo(from);
        ReadAheadLines ahead(blocks);
        EXPECT_EQ(LinesOf(ahead), want) << from;
    }
}

// Finding a block's lines fails (as the store's check of a changed file
// does): the blocks before it come, then the failure, at every call.
TEST(ReadAheadLines, AFailureToFindTheLinesComesInItsTurn)
{
    class FailsAtThirdBlock : public TwoStepLineSource {
    public:
        explicit FailsAtThirdBlock(BlockReader &blocks) : blocks_(blocks) {}
        LineBlock *ReadBytes(int shares) override { return blocks_.ReadBytes(shares); }
        const LineBlock *FindLines(LineBlock *read) override
        {
            if (read && ++found_ == 3)
                throw IoError("lines moved");
            return blocks_.FindLines(read);
        }

    private:
        BlockReader &blocks_;
        int found_ = 0;
    };
    const std::string data = Log(5000);
    MemoryInput input(data);
    BlockReader blocks(input, data.size(), 0, 4096);
    FailsAtThirdBlock source(blocks);
    ReadAheadLines ahead(source);
    ASSERT_NE(ahead.NextBlock(), nullptr);
    ASSERT_NE(ahead.NextBlock(), nullptr);
    EXPECT_THROW(ahead.NextBlock(), IoError);
    EXPECT_THROW(ahead.NextBlock(), IoError);
}

// Dropped before the end, it waits for its thread and goes.
TEST(ReadAheadLines, DroppedPartWayThrough)
{
    const std::string data = Log(5000);
    MemoryInput input(data);
    BlockReader blocks(input, data.size(), 0, 64);
    ReadAheadLines ahead(blocks);
    ASSERT_NE(ahead.NextBlock(), nullptr);
}

} // namespace
