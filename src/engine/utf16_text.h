#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-16 code units that the UTF-8 text `utf8` (as Utf16Input makes it) came
// from: where a place in the decoded text lies in the file.
std::uint64_t Utf16UnitsOf(std::string_view utf8);

// Appends `utf8` as UTF-16 in the byte order asked for; a byte that is no
// valid UTF-8 becomes U+FFFD.
void AppendUtf16(std::string_view utf8, bool bigEndian, std::string &out);
