#include "utf8_check.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The offset of the first byte beyond ASCII, or the size when there is none;
// many bytes at a time, so that an ASCII log is checked at memory speed.
std::size_t AsciiRun(const char *data, std::size_t size)
{
    std::size_t at = 0;
#if defined(__SSE2__)
    const auto load = [&](std::size_t offset) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + offset));
    };
    for (; size - at >= 64; at += 64) {
        const __m128i any = _mm_or_si128(_mm_or_si128(load(at), load(at + 16)),
                                         _mm_or_si128(load(at + 32), load(at + 48)));
        if (_mm_movemask_epi8(any) != 0)
            break;
    }
    // The byte itself, without a byte-by-byte walk: in a UTF-8 log with some
    // letters beyond ASCII the scan stops this way at every one of them.
    for (; size - at >= 16; at += 16)
        if (const int high = _mm_movemask_epi8(load(at)); high != 0)
            return at + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(high)));
#endif
    for (; size - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + at, sizeof word);
        if ((word & kHighBits) != 0)
            break;
    }
    while (at < size && static_cast<unsigned char>(data[at]) < 0x80)
        ++at;
    return at;
}

} // namespace

void Utf8Check::ScanPieces(std::string_view block, std::span<const std::size_t> highPieces,
                           std::size_t pieceSize)
{
    // A run of adjoining pieces holds whole characters: the piece before it
    // is ASCII, and a character reaching past its end would put a byte
    // beyond ASCII into the next piece, which then is part of the run.
    for (std::size_t i = 0; i < highPieces.size() && valid_;) {
        const std::size_t begin = highPieces[i];
        std::size_t end = begin;
        for (; i < highPieces.size() && highPieces[i] == end; ++i)
            end += pieceSize;
        Scan(block.substr(begin, end - begin));
    }
}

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
