#include "text/letter_case.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include "text/byte_text.h"
#include "text/utf8_check.h"

namespace text {

namespace {

// Calls `take(character bytes, upper-case code point or -1 to keep the
// bytes)` for each character of `s`.
template <typename Take> void ForEachUpper(std::string_view s, Take take)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(s.data());
    const auto size = static_cast<std::int64_t>(s.size());
    for (std::int64_t at = 0; at < size;) {
        const std::int64_t start = at;
        UChar32 c = 0;
        U8_NEXT(bytes, at, size, c);
        take(static_cast<std::size_t>(start), static_cast<std::size_t>(at - start),
             c < 0 ? c : u_toupper(c));
    }
}

void UnicodeUpper(std::string_view s, std::string &out, std::vector<std::size_t> *sources)
{
    std::string upper;
    upper.reserve(s.size());
    if (sources)
        sources->clear();
    ForEachUpper(s, [&](std::size_t start, std::size_t length, UChar32 c) {
        const std::size_t before = upper.size();
        if (c < 0) {
            upper.append(s.substr(start, length));
        } else {
            char encoded[U8_MAX_LENGTH];
            std::int32_t used = 0;
            U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t *>(encoded), used, c);
            upper.append(encoded, static_cast<std::size_t>(used));
        }
        if (sources)
            sources->insert(sources->end(), upper.size() - before, start);
    });
    if (sources)
        sources->push_back(s.size());
    out = std::move(upper);
}

// Each character beyond the one it upper-cases into, by that upper case.
const std::vector<std::pair<UChar32, UChar32>> &UpperCaseSources()
{
    static const std::vector<std::pair<UChar32, UChar32>> sources = [] {
        std::vector<std::pair<UChar32, UChar32>> found;
        for (UChar32 c = 0; c <= 0x10FFFF; ++c)
            if (u_toupper(c) != c)
                found.emplace_back(u_toupper(c), c);
        std::sort(found.begin(), found.end());
        return found;
    }();
    return sources;
}

std::string Utf8Of(UChar32 c)
{
    char encoded[U8_MAX_LENGTH];
    std::int32_t used = 0;
    U8_APPEND_UNSAFE(reinterpret_cast<std::uint8_t *>(encoded), used, c);
    return {encoded, static_cast<std::size_t>(used)};
}

// A character beyond ASCII that a case mapping takes onto ASCII, and the
// letter, in upper case, that it is taken onto.
struct AsciiCaseSource {
    std::string Utf8;
    char Letter;
};

// Found in ICU's data once; none is beyond the first plane.
const std::vector<AsciiCaseSource> &AsciiCaseTable()
{
    static const std::vector<AsciiCaseSource> table = [] {
        std::vector<AsciiCaseSource> found;
        for (UChar32 c = 0x80; c <= 0xFFFF; ++c)
            for (const UChar32 image :
                 {u_toupper(c), u_tolower(c), u_foldCase(c, U_FOLD_CASE_DEFAULT)})
                if (image < 0x80) {
                    found.push_back({Utf8Of(c), UpperChar(static_cast<char>(image))});
                    break;
                }
        return found;
    }();
    return table;
}

// True when a character of `s` beyond ASCII has an ASCII case.
bool HasAsciiCaseSource(std::string_view s)
{
    for (const std::string &source : AsciiCaseSources())
        if (s.find(source) != std::string_view::npos)
            return true;
    return false;
}

} // namespace

const std::vector<std::string> &AsciiCaseSources()
{
    static const std::vector<std::string> sources = [] {
        std::vector<std::string> found;
        for (const AsciiCaseSource &source : AsciiCaseTable())
            found.push_back(source.Utf8);
        return found;
    }();
    return sources;
}

std::vector<std::string> AsciiCaseSourcesIn(std::string_view upper)
{
    std::vector<std::string> found;
    for (const AsciiCaseSource &source : AsciiCaseTable())
        if (upper.find(source.Letter) != std::string_view::npos)
            found.push_back(source.Utf8);
    return found;
}

std::vector<std::string> SpellingsOfStart(std::string_view upper, std::size_t most)
{
    std::vector<std::string> spellings{""};
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(upper.data());
    const auto size = static_cast<std::int64_t>(upper.size());
    const auto &sources = UpperCaseSources();
    for (std::int64_t at = 0; at < size;) {
        UChar32 c = 0;
        U8_NEXT(bytes, at, size, c);
        if (c < 0)
            break;
        std::vector<std::string> cases{Utf8Of(c)};
        for (auto it = std::lower_bound(sources.begin(), sources.end(), std::pair{c, UChar32{-1}});
             it != sources.end() && it->first == c; ++it)
            cases.push_back(Utf8Of(it->second));
        if (spellings.size() * cases.size() > most)
            break;
        std::vector<std::string> longer;
        for (const std::string &spelling : spellings)
            for (const std::string &character : cases)
                longer.push_back(spelling + character);
        spellings = std::move(longer);
    }
    if (spellings.front().empty())
        return {};
    return spellings;
}

void UpperCase(std::string_view s, std::string &out, LetterCase letters)
{
    if (letters == LetterCase::Ascii || !HasNonAscii(s))
        UpperCase(s, out);
    else
        UnicodeUpper(s, out, nullptr);
}

std::string UpperCase(std::string_view s, LetterCase letters)
{
    std::string out;
    UpperCase(s, out, letters);
    return out;
}

void UpperCaseMapped(std::string_view s, std::string &out, std::vector<std::size_t> &sources)
{
    UnicodeUpper(s, out, &sources);
}

bool ContainsInUpper(std::string_view haystack, std::string_view needle, LetterCase letters,
                     std::string &scratch)
{
    // An ASCII run of the needle found as it is stays in the upper-case form:
    // ASCII characters keep their place and their upper case is ASCII.
    if (ContainsInUpper(haystack, needle))
        return true;
    if (letters == LetterCase::Ascii || needle.empty() || !HasNonAscii(haystack))
        return false;
    // An ASCII needle is found only in ASCII upper case: past the search
    // above, only characters that upper-case into ASCII can make a match.
    if (!HasNonAscii(needle) && !HasAsciiCaseSource(haystack))
        return false;
    UnicodeUpper(haystack, scratch, nullptr);
    return IndexOf(scratch, needle) != std::string_view::npos;
}

} // namespace text
