#include "store/utf16_input.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr UChar32 kReplacement = 0xFFFD;

std::size_t AppendUtf8(UChar32 c, char *out)
{
    std::size_t length = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t *>(out), length, c);
    return length;
}

// The units at the start of `in` that are ASCII, turned into bytes at `out`,
// many at a time; returns how many (at most `units`, for which `out` has
// room). Bytes past those may be written too, within that room.
template <bool BigEndian>
std::size_t AsciiUnits(const unsigned char *in, std::size_t units, char *out)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    // The bits of a unit, as a little-endian lane holds it, that only a unit
    // beyond ASCII has set.
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(BigEndian ? 0x80FF : 0xFF80));
    const auto load = [&](std::size_t unit) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * unit));
    };
    const auto store = [&](std::size_t unit, __m128i first, __m128i second) {
        if constexpr (BigEndian) {
            first = _mm_srli_epi16(first, 8);
            second = _mm_srli_epi16(second, 8);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + unit), _mm_packus_epi16(first, second));
    };
    const __m128i zero = _mm_setzero_si128();
    // Most of a log is ASCII: 32 units a test.
    for (; units - done >= 32; done += 32) {
        const __m128i a = load(done), b = load(done + 8), c = load(done + 16), d = load(done + 24);
        const __m128i any =
            _mm_and_si128(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)), notAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi8(any, zero)) != 0xFFFF)
            break;
        store(done, a, b);
        store(done + 16, c, d);
    }
    // Then 16 a test, up to the very unit beyond ASCII: a letter in a line
    // of ASCII costs no unit-by-unit walk.
    for (; units - done >= 16; done += 16) {
        const __m128i a = load(done), b = load(done + 8);
        store(done, a, b);
        const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, notAscii), zero);
        const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, notAscii), zero);
        const auto ascii =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB)));
        if (ascii != 0xFFFF)
            return done + static_cast<std::size_t>(std::countr_one(ascii));
    }
#endif
    for (; done < units; ++done) {
        const unsigned unit =
            BigEndian ? in[2 * done] << 8 | in[2 * done + 1] : in[2 * done + 1] << 8 | in[2 * done];
        if (unit >= 0x80)
            break;
        out[done] = static_cast<char>(unit);
    }
    return done;
}

} // namespace

Utf16Input::Utf16Input(ByteInput &input, std::uint64_t limit, bool bigEndian)
    : input_(input), left_(limit), bigEndian_(bigEndian), raw_(new unsigned char[kRawSize])
{
}

std::uint16_t Utf16Input::UnitAt(std::size_t at) const
{
    const unsigned first = raw_[at];
    const unsigned second = raw_[at + 1];
    return static_cast<std::uint16_t>(bigEndian_ ? first << 8 | second : second << 8 | first);
}

// Keeps the bytes not yet decoded and reads more after them; false at the end.
bool Utf16Input::Fill()
{
    const std::size_t kept = end_ - begin_;
    std::memmove(raw_.get(), raw_.get() + begin_, kept);
    begin_ = 0;
    end_ = kept;
    const auto room = static_cast<std::size_t>(std::min<std::uint64_t>(kRawSize - kept, left_));
    const std::size_t got =
        room == 0 ? 0 : input_.Read(reinterpret_cast<char *>(raw_.get() + kept), room);
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    shortRead_ = got < room;
    left_ -= got;
    bytesRead_ += got;
    end_ += got;
    return true;
}

// Decodes the character at begin_ into `out`; the caller made sure that
// either four bytes are there or the input is at its end.
std::size_t Utf16Input::DecodeOne(char *out)
{
    const std::size_t have = end_ - begin_;
    if (have < 2) {
        oddByte_ = true;
        begin_ = end_;
        return AppendUtf8(kReplacement, out);
    }
    const std::uint16_t unit = UnitAt(begin_);
    begin_ += 2;
    if (!U16_IS_SURROGATE(unit))
        return AppendUtf8(unit, out);
    if (U16_IS_SURROGATE_LEAD(unit) && have >= 4) {
        const std::uint16_t trail = UnitAt(begin_);
        if (U16_IS_TRAIL(trail)) {
            begin_ += 2;
            return AppendUtf8(U16_GET_SUPPLEMENTARY(unit, trail), out);
        }
    }
    loneSurrogate_ = true;
    return AppendUtf8(kReplacement, out);
}

// Decodes into `out` while four bytes are left in raw_ and four of room:
// a pair of surrogates is then whole, and any character fits.
std::size_t Utf16Input::DecodeMany(char *out, std::size_t room)
{
    std::size_t done = 0;
    while (end_ - begin_ >= 4 && room - done >= 4) {
        const std::size_t units = std::min((end_ - begin_) / 2, room - done);
        const unsigned char *in = raw_.get() + begin_;
        const std::size_t ascii = bigEndian_ ? AsciiUnits<true>(in, units, out + done)
                                             : AsciiUnits<false>(in, units, out + done);
        begin_ += 2 * ascii;
        done += ascii;
        // Then the characters beyond ASCII, up to the next ASCII unit; at
        // least one, so that the loop always moves on.
        while (end_ - begin_ >= 4 && room - done >= 4) {
            done += DecodeOne(out + done);
            if (end_ - begin_ < 2 || UnitAt(begin_) < 0x80)
                break;
        }
    }
    return done;
}

std::size_t Utf16Input::Read(char *buffer, std::size_t count)
{
    std::size_t out = 0;
    for (;;) {
        while (pendingBegin_ < pendingEnd_ && out < count)
            buffer[out++] = pending_[pendingBegin_++];
        out += DecodeMany(buffer + out, count - out);
        if (out == count)
            return out;
        if (end_ - begin_ < 4 && !atEnd_) {
            // Input that trickles in through a pipe goes on as it comes,
            // rather than after the next read has waited for more.
            if (out > 0 && shortRead_) {
                // A last unit that is no half of a pair goes too: it may be
                // the LF that ends the line.
                if (end_ - begin_ >= 2 && count - out >= 4 && !U16_IS_LEAD(UnitAt(begin_))) {
                    out += DecodeOne(buffer + out);
                    continue;
                }
                return out;
            }
            if (Fill())
                continue;
        }
        if (begin_ == end_)
            return out;
        if (count - out >= 4) {
            out += DecodeOne(buffer + out);
            continue;
        }
        pendingBegin_ = 0;
        pendingEnd_ = DecodeOne(pending_);
    }
}
