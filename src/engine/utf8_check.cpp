#include "utf8_check.h"

#include <cstdint>
#include <cstring>

#include <unicode/utf8.h>

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The offset of the first byte beyond ASCII, or the size when there is none;
// eight bytes at a time, so that an ASCII log is checked at memory speed.
std::size_t AsciiRun(const char *data, std::size_t size)
{
    std::size_t at = 0;
    for (; size - at >= 32; at += 32) {
        std::uint64_t words[4];
        std::memcpy(words, data + at, sizeof words);
        if (((words[0] | words[1] | words[2] | words[3]) & kHighBits) != 0)
            break;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 0x80)
        ++at;
    return at;
}

} // namespace

bool HasNonAscii(std::string_view s)
{
    return AsciiRun(s.data(), s.size()) != s.size();
}

void Utf8Check::Scan(std::string_view piece)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(piece.data());
    const std::size_t size = piece.size();
    std::size_t at = 0;
    while (valid_) {
        at += AsciiRun(piece.data() + at, size - at);
        if (at == size)
            return;
        beyondAscii_ = true;
        // Characters one by one while they are not ASCII; each ASCII byte
        // sends the scan back to the wide test.
        while (at < size && bytes[at] >= 0x80) {
            std::int64_t next = static_cast<std::int64_t>(at);
            UChar32 c = 0;
            U8_NEXT(bytes, next, static_cast<std::int64_t>(size), c);
            if (c < 0) {
                valid_ = false;
                return;
            }
            at = static_cast<std::size_t>(next);
        }
    }
}

long NextCodePoint(std::string_view s, std::size_t &at)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(s.data());
    auto next = static_cast<std::int64_t>(at);
    UChar32 c = 0;
    U8_NEXT(bytes, next, static_cast<std::int64_t>(s.size()), c);
    at = static_cast<std::size_t>(next);
    return c;
}
