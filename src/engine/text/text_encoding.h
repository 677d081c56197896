#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The character encodings a log can be in. Windows-1252 and UTF-8 lines are
// kept as the file's bytes; UTF-16 is turned into UTF-8 as it is read, so the
// engine always works on 8-bit text.
enum class TextEncoding { Windows1252, Utf8, Utf16Le, Utf16Be };

// An encoding the user chose, or none to have it detected.
using EncodingChoice = std::optional<TextEncoding>;

// How the letters of a log have their upper case: only a to z, or every
// letter of Unicode (the lines are UTF-8).
enum class LetterCase { Ascii, Unicode };

constexpr bool IsUtf16(TextEncoding encoding)
{
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}

constexpr LetterCase LetterCaseOf(TextEncoding encoding)
{
    return encoding == TextEncoding::Windows1252 ? LetterCase::Ascii : LetterCase::Unicode;
}

// "Windows-1252", "UTF-8", "UTF-16 LE", "UTF-16 BE".
std::string_view EncodingName(TextEncoding encoding);
// The encoding of a name as EncodingName gives it, or as iconv spells it
// ("utf16le", "cp1252", "latin1", ...), ignoring case.
std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The byte order mark that starts `head`, if any.
struct ByteOrderMark {
    TextEncoding Encoding = TextEncoding::Windows1252;
    std::size_t Size = 0;
};
std::optional<ByteOrderMark> MarkAtStart(std::string_view head);

// The mark that starts a file in `encoding` (empty for Windows-1252).
std::string_view MarkOf(TextEncoding encoding);
