#include "text/utf16_text.h"

#include <algorithm>

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include "text/utf8_check.h"

std::uint64_t Utf16UnitsOf(std::string_view utf8)
{
    // One unit per character, two for one beyond the first plane (whose UTF-8
    // starts with a byte from F0 on). Counted without branches: the import
    // does this for every byte of a UTF-16 log.
    // Narrow sums over short runs let the compiler count many bytes at once.
    constexpr std::size_t kRun = 4096;
    std::uint64_t units = 0;
    for (std::size_t at = 0; at < utf8.size(); at += kRun) {
        const std::string_view run = utf8.substr(at, kRun);
        std::uint32_t count = 0;
        for (const char c : run) {
            const auto byte = static_cast<unsigned char>(c);
            count += static_cast<std::uint32_t>((byte & 0xC0) != 0x80) +
                     static_cast<std::uint32_t>(byte >= 0xF0);
        }
        units += count;
    }
    return units;
}

std::uint64_t Utf16UnitsOf(std::string_view utf8, std::size_t from, std::size_t to,
                           std::span<const std::size_t> highPieces, std::size_t pieceSize)
{
    // An ASCII byte is one unit: only the pieces beyond ASCII change that.
    std::uint64_t units = to - from;
    for (const std::size_t piece : PiecesEndingPast(highPieces, pieceSize, from)) {
        if (piece >= to)
            break;
        const std::size_t begin = std::max(piece, from);
        const std::size_t end = std::min(piece + pieceSize, to);
        units -= end - begin;
        units += Utf16UnitsOf(utf8.substr(begin, end - begin));
    }
    return units;
}

void AppendUtf16(std::string_view utf8, bool bigEndian, std::string &out)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto length = static_cast<std::int32_t>(utf8.size());
    const auto appendUnit = [&](std::uint16_t unit) {
        const auto high = static_cast<char>(unit >> 8);
        const auto low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    };
    for (std::int32_t at = 0; at < length;) {
        UChar32 c = 0;
        U8_NEXT_OR_FFFD(bytes, at, length, c);
        if (U_IS_BMP(c)) {
            appendUnit(static_cast<std::uint16_t>(c));
        } else {
            appendUnit(U16_LEAD(c));
            appendUnit(U16_TRAIL(c));
        }
    }
}
