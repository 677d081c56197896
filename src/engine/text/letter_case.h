#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_encoding.h"

// Upper case by a log's letter case: only a to z for Windows-1252, every
// letter for UTF-8 (character by character, so the text keeps its
// characters; a byte that is no valid UTF-8 stays as it is).
namespace text {

// Writes the upper-case copy of `s` into `out`; `out` may be `s` itself.
void UpperCase(std::string_view s, std::string &out, LetterCase letters);
std::string UpperCase(std::string_view s, LetterCase letters);

// The same for UTF-8 text; `sources` gets, for each byte of `out`, the offset
// in `s` of the character it came from, and one more entry: the size of `s`.
void UpperCaseMapped(std::string_view s, std::string &out, std::vector<std::size_t> &sources);

// `needle` (upper case) in the upper-case form of `haystack`; `scratch` holds
// that form when it has to be made.
bool ContainsInUpper(std::string_view haystack, std::string_view needle, LetterCase letters,
                     std::string &scratch);

// The UTF-8 of each character beyond ASCII that a case mapping takes onto
// ASCII: its upper case (the dotless i), its lower case (the Kelvin sign) or
// its case folding (the long s), as ICU's data and RE2's tables have them.
// Only these can make an ASCII text match where the line holds no ASCII run
// of it.
const std::vector<std::string> &AsciiCaseSources();

// Those of AsciiCaseSources() whose ASCII letter, in upper case, `upper`
// holds: only these can stand for a character of it.
std::vector<std::string> AsciiCaseSourcesIn(std::string_view upper);

// The spellings that upper-case into the start of `upper` (a text in upper
// case): every character of the start in each case that has it as its upper
// case. The start is as long as keeps them at most `most`; none when even
// its first character has more.
std::vector<std::string> SpellingsOfStart(std::string_view upper, std::size_t most);

} // namespace text
