#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "store/line_block.h"

// Bytes already taken from an input (to look for a byte order mark), then the
// rest of that input.
// The bytes are let go once handed out: they are a whole read.
class PrefixInput : public ByteInput {
public:
    PrefixInput(std::string prefix, std::size_t skip, ByteInput &rest)
        : prefix_(std::move(prefix)), at_(skip), rest_(rest)
    {
    }
    std::size_t Read(char *buffer, std::size_t count) override
    {
        if (at_ == prefix_.size())
            return rest_.Read(buffer, count);
        count = std::min(count, prefix_.size() - at_);
        std::memcpy(buffer, prefix_.data() + at_, count);
        at_ += count;
        if (at_ == prefix_.size()) {
            std::string().swap(prefix_);
            at_ = 0;
        }
        return count;
    }

private:
    std::string prefix_;
    std::size_t at_;
    ByteInput &rest_;
};

// Up to `count` bytes of `input`, fewer only at its end.
inline std::string ReadHead(ByteInput &input, std::size_t count)
{
    std::string head(count, '\0');
    std::size_t got = 0;
    while (got < count) {
        const std::size_t more = input.Read(head.data() + got, count - got);
        if (more == 0)
            break;
        got += more;
    }
    head.resize(got);
    return head;
}
