/*
 * Appends TSV fields, JSON strings and whole JSON line objects to a string the caller owns,
 * without clearing what it already holds. Both object writers open with the line number, add
 * members that each bring their own leading comma, and close the brace themselves. Names and
 * values alike go through AppendJsonString, which decodes one character at a time and then
 * escapes, copies or re-encodes it.
 */
#include "result_formats.h"

#include <charconv>

#include "records/trace_record.h"

#include "text/utf8_check.h"
#include "text/windows_1252.h"

namespace formats {

void AppendTsvField(std::string_view field, std::string &out)
{
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

namespace {

// One 16-bit unit needs at most three bytes: 0xE9 becomes C3 A9, and 0xFFFD becomes EF BF BD.
void AppendUtf8(char16_t code, std::string &out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

void AppendJsonString(std::string_view bytes, std::string &out, TextEncoding encoding)
{
    static constexpr char kHex[] = "0123456789abcdef";
    // An encoding other than Windows1252 is read as UTF-8.
    const bool utf8 = encoding != TextEncoding::Windows1252;
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t start = at;
        long code = 0;
        if (utf8) {
            // Moves `at` past the character, so [start, at) is its bytes, which valid UTF-8 copies
            // unchanged below. A negative code marks bytes that do not decode.
            code = NextCodePoint(bytes, at);
        } else {
            code = windows1252::CodePoint(static_cast<unsigned char>(bytes[at++]));
        }
        if (code == '"' || code == '\\') {
            out += '\\';
            out += static_cast<char>(code);
        } else if (code >= 0 && (code < 0x20 || (code >= 0x7F && code < 0xA0))) {
            out += "\\u00";
            out += kHex[code >> 4];
            out += kHex[code & 0xF];
        } else if (code < 0) {
            AppendUtf8(0xFFFD, out);
        } else if (utf8) {
            out += bytes.substr(start, at - start);
        } else {
            AppendUtf8(static_cast<char16_t>(code), out);
        }
    }
    out += '"';
}

namespace {

void AppendLineNumber(std::int64_t number, std::string &out)
{
    // The longest 64-bit number takes 20 characters with its sign, so to_chars always has room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out += "{\"line\":";
    out.append(digits, end);
}

void AppendMember(std::string_view name, std::string_view value, TextEncoding encoding,
                  std::string &out)
{
    out += ',';
    AppendJsonString(name, out, TextEncoding::Windows1252);
    out += ':';
    AppendJsonString(value, out, encoding);
}

} // namespace

void AppendTextJson(std::int64_t lineNumber, std::string_view text, const HeaderFields &header,
                    TextEncoding encoding, std::string &out)
{
    AppendLineNumber(lineNumber, out);
    AppendMember("text", text, encoding, out);
    // One filled field is enough to write all three members; the blank ones then appear as "".
    if (!header.Empty()) {
        AppendMember("user", header.User, encoding, out);
        AppendMember("connection", header.Connection, encoding, out);
        AppendMember("time", header.Time, encoding, out);
    }
    out += '}';
}

void AppendRowJson(std::int64_t lineNumber, const std::function<std::string_view(int)> &cell,
                   TextEncoding encoding, std::string &out)
{
    AppendLineNumber(lineNumber, out);
    for (int c = 0; c < kGridColumns; ++c)
        AppendMember(kGridHeaders[static_cast<std::size_t>(c)], cell(c), encoding, out);
    out += '}';
}

} // namespace formats
