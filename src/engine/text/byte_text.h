#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Byte-wise text helpers shared by the whole engine. Text is 8-bit and has no
// code page: only the ASCII letters a to z have an upper case.
namespace text {

// 0-based offset of the first occurrence of `needle` in `haystack`, as
// std::string_view::find gives it (npos when absent, 0 for an empty needle),
// but searched many bytes at a time: it runs once or more for every line.
std::size_t IndexOf(std::string_view haystack, std::string_view needle);

// True when `needle` is not empty and occurs in `haystack`.
inline bool Contains(std::string_view haystack, std::string_view needle)
{
    return !needle.empty() && IndexOf(haystack, needle) != std::string_view::npos;
}

// IndexOf in the upper-case copy of `haystack`, without making the copy: a
// letter of `needle` matches either case, and a needle with a letter from a
// to z is found nowhere.
std::size_t IndexOfInUpper(std::string_view haystack, std::string_view needle);

// Contains(UpperCase(haystack), needle), without the copy.
inline bool ContainsInUpper(std::string_view haystack, std::string_view needle)
{
    return !needle.empty() && IndexOfInUpper(haystack, needle) != std::string_view::npos;
}

// At most `count` characters from the 1-based position `start`. A start before
// the first character counts as the first; a start past the end or a negative
// count gives empty text.
std::string_view Copy(std::string_view s, std::int64_t start, std::int64_t count);

inline char UpperChar(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Writes the upper-case copy of `s` into `out`, reusing its capacity.
void UpperCase(std::string_view s, std::string &out);
std::string UpperCase(std::string_view s);

// Removes every character with a code of 32 or less from both ends.
std::string_view Trim(std::string_view s);

inline bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// The standard conversion of text to a 32-bit signed integer: optional leading
// blanks, then an optional sign and decimal digits, or a hexadecimal number
// introduced by "$", "x", "X", "0x" or "0X". Nothing may follow the digits.
// Empty when the text is no such number or the value does not fit.
std::optional<std::int32_t> ParseInt32(std::string_view s);

// The message that the conversion above fails with.
std::string NotAnIntegerMessage(std::string_view s);

} // namespace text
