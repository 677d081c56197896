/*
 * Ties each encoding to its display name and byte order mark, and reads both back. A given name is
 * reduced to a bare upper-case key and looked up in a fixed table. Detecting a mark goes through
 * the same lookup that supplies the mark for an encoding, so both directions share one set of
 * bytes.
 */
#include "text/text_encoding.h"

#include <array>

#include "text/byte_text.h"

namespace {

struct NamedEncoding {
    std::string_view Name;
    TextEncoding Encoding;
};

// Upper case, without blanks, hyphens or underscores.
constexpr std::array<NamedEncoding, 10> kNames = {{
    {"WINDOWS1252", TextEncoding::Windows1252},
    {"CP1252", TextEncoding::Windows1252},
    {"LATIN1", TextEncoding::Windows1252},
    {"ISO88591", TextEncoding::Windows1252},
    {"UTF8", TextEncoding::Utf8},
    {"UTF16LE", TextEncoding::Utf16Le},
    {"UTF16BE", TextEncoding::Utf16Be},
    {"UTF16", TextEncoding::Utf16Le},
    {"UCS2LE", TextEncoding::Utf16Le},
    {"UCS2BE", TextEncoding::Utf16Be},
}};

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeMark = "\xFF\xFE";
constexpr std::string_view kUtf16BeMark = "\xFE\xFF";

} // namespace

std::string_view EncodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16Le:
        return "UTF-16 LE";
    case TextEncoding::Utf16Be:
        return "UTF-16 BE";
    case TextEncoding::Windows1252:
        break;
    }
    return "Windows-1252";
}

std::optional<TextEncoding> EncodingNamed(std::string_view name)
{
    // "utf-16_le" becomes "UTF16LE" here, so a table entry written with a hyphen or in lower case
    // would match no name.
    std::string key;
    for (const char c : name)
        if (c != ' ' && c != '-' && c != '_')
            key += text::UpperChar(c);
    for (const NamedEncoding &named : kNames)
        if (named.Name == key)
            return named.Encoding;
    return std::nullopt;
}

std::optional<ByteOrderMark> MarkAtStart(std::string_view head)
{
    // Windows-1252 must stay out of this list: its mark is empty, and every text starts with an
    // empty prefix. The three marks differ in their first byte, so their order does not matter.
    for (const TextEncoding encoding :
         {TextEncoding::Utf8, TextEncoding::Utf16Le, TextEncoding::Utf16Be}) {
        const std::string_view mark = MarkOf(encoding);
        if (text::StartsWith(head, mark))
            return ByteOrderMark{encoding, mark.size()};
    }
    return std::nullopt;
}

std::string_view MarkOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Utf8:
        return kUtf8Mark;
    case TextEncoding::Utf16Le:
        return kUtf16LeMark;
    case TextEncoding::Utf16Be:
        return kUtf16BeMark;
    case TextEncoding::Windows1252:
        break;
    }
    return {};
}
