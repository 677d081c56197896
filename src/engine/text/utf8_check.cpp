#include "text/utf8_check.h"

#include <algorithm>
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

// A bit for each of the `size` bytes at `data` (at most 64) that is beyond
// ASCII.
std::uint64_t HighBytes(const char *data, std::size_t size)
{
    std::uint64_t high = 0;
#if defined(__SSE2__)
    if (size == 64) {
        for (std::size_t k = 0; k < 4; ++k) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + 16 * k));
            high |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(chunk)))
                    << 16 * k;
        }
        return high;
    }
#endif
    for (std::size_t k = 0; k < size; ++k)
        high |= static_cast<std::uint64_t>(static_cast<unsigned char>(data[k]) >> 7) << k;
    return high;
}

} // namespace

bool HasNonAscii(std::string_view s)
{
    return AsciiRun(s.data(), s.size()) != s.size();
}

std::span<const std::size_t> PiecesEndingPast(std::span<const std::size_t> pieces,
                                              std::size_t pieceSize, std::size_t offset)
{
    const std::size_t firstReaching = offset < pieceSize ? 0 : offset - pieceSize + 1;
    const auto first = std::lower_bound(pieces.begin(), pieces.end(), firstReaching);
    return pieces.subspan(static_cast<std::size_t>(first - pieces.begin()));
}

void Utf8Check::Scan(std::string_view text)
{
    for (std::size_t at = 0; at < text.size() && valid_; at += kPieceSize)
        ScanPiece(text, at, std::min(kPieceSize, text.size() - at));
}

void Utf8Check::ScanPiece(std::string_view block, std::size_t at, std::size_t size)
{
    if (!valid_)
        return;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(block.data());
    std::uint64_t high = HighBytes(block.data() + at, size) & ~std::uint64_t{0} << carried_;
    carried_ = 0;
    // Character by character from one byte beyond ASCII to the next: the
    // ASCII between them costs nothing.
    while (high != 0) {
        beyondAscii_ = true;
        auto next = static_cast<std::int64_t>(at) + std::countr_zero(high);
        UChar32 c = 0;
        U8_NEXT(bytes, next, static_cast<std::int64_t>(block.size()), c);
        if (c < 0) {
            valid_ = false;
            return;
        }
        const auto taken = static_cast<std::size_t>(next) - at;
        if (taken >= size) {
            carried_ = taken - size;
            return;
        }
        high &= ~std::uint64_t{0} << taken;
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
