#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "store/io_error.h"
#include "store/line_block.h"

// Bytes from memory, at most `readSize` of them a read (so that a read can
// end anywhere), failing once `failAt` of them have been read.
class MemoryInput : public ByteInput {
public:
    explicit MemoryInput(std::string data, std::size_t readSize = std::string::npos,
                         std::size_t failAt = std::string::npos)
        : data_(std::move(data)), readSize_(readSize), failAt_(failAt)
    {
    }
    std::size_t Read(char *buffer, std::size_t count) override
    {
        if (at_ >= failAt_)
            throw IoError("Input/output error");
        count = std::min({count, readSize_, data_.size() - at_, failAt_ - at_});
        std::memcpy(buffer, data_.data() + at_, count);
        at_ += count;
        return count;
    }

private:
    std::string data_;
    std::size_t readSize_;
    std::size_t failAt_;
    std::size_t at_ = 0;
};
