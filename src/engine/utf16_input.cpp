#include "utf16_input.h"

#include <algorithm>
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

// Turns a run of ASCII units at `in` into bytes at `out`, eight at a time,
// stopping before the first eight that hold anything else; returns the units
// turned.
std::size_t AsciiUnits(const unsigned char *in, std::size_t units, char *out, bool bigEndian)
{
    std::size_t done = 0;
#if defined(__SSE2__)
    const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
    for (; units - done >= 8; done += 8) {
        __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 2 * done));
        if (bigEndian)
            chunk = _mm_or_si128(_mm_slli_epi16(chunk, 8), _mm_srli_epi16(chunk, 8));
        const __m128i high = _mm_and_si128(chunk, notAscii);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(out + done), _mm_packus_epi16(chunk, chunk));
    }
#else
    (void)in;
    (void)units;
    (void)out;
    (void)bigEndian;
#endif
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

std::size_t Utf16Input::Read(char *buffer, std::size_t count)
{
    std::size_t out = 0;
    for (;;) {
        while (pendingBegin_ < pendingEnd_ && out < count)
            buffer[out++] = pending_[pendingBegin_++];
        // Most characters of a log are ASCII: those go straight through.
        while (end_ - begin_ >= 4 && count - out >= 4) {
            const std::size_t ascii =
                AsciiUnits(raw_.get() + begin_, std::min((end_ - begin_) / 2, count - out),
                           buffer + out, bigEndian_);
            begin_ += 2 * ascii;
            out += ascii;
            if (end_ - begin_ < 4 || count - out < 4)
                break;
            const std::uint16_t unit = UnitAt(begin_);
            if (unit < 0x80) {
                buffer[out++] = static_cast<char>(unit);
                begin_ += 2;
            } else {
                out += DecodeOne(buffer + out);
            }
        }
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
