#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// UTF-16 code units that the UTF-8 text `utf8` (as Utf16Input makes it) came
// from: where a place in the decoded text lies in the file.
std::uint64_t Utf16UnitsOf(std::string_view utf8);

// The same for utf8[from, to), where every byte beyond ASCII lies in the
// pieces of `pieceSize` bytes starting at `highPieces` (in order): only those
// are looked at, as the import counts every line of a UTF-16 log.
std::uint64_t Utf16UnitsOf(std::string_view utf8, std::size_t from, std::size_t to,
                           std::span<const std::size_t> highPieces, std::size_t pieceSize);

// Appends `utf8` as UTF-16 in the byte order asked for; a byte that is no
// valid UTF-8 becomes U+FFFD.
void AppendUtf16(std::string_view utf8, bool bigEndian, std::string &out);
