#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "text/byte_text.h"
#include "text/text_encoding.h"

namespace re2 {
class RE2;
}

// A text that cannot be compiled as a regular expression; what() names the
// fault.
class InvalidExpression : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// Where a text was found in a line: bytes [Begin, End).
struct TextRange {
    std::size_t Begin = 0;
    std::size_t End = 0;
    bool operator==(const TextRange &) const = default;
};

// The test of a line against an include or exclude text. Literal, the text is
// found in the line's upper-case form (the boxes hold upper case); as a
// regular expression it is matched anywhere in the line, ignoring case, in
// time linear in the line whatever the pattern. In a UTF-8 log (Unicode
// letter case) every letter has its case ignored, and expressions read
// characters rather than bytes.
class LineMatcher {
public:
    LineMatcher() = default;
    // Throws InvalidExpression when `regex` is set and the text is no valid
    // expression.
    LineMatcher(std::string_view text, bool regex, LetterCase letters = LetterCase::Ascii);

    // Compiles anew only when the text, its kind or the letter case changed.
    void Update(std::string_view text, bool regex, LetterCase letters = LetterCase::Ascii);

    bool Empty() const { return text_.empty(); }
    bool IsRegex() const { return expression_; }
    const std::string &Text() const { return text_; }

    // The literal test stays inline: it runs for every line of a pass.
    bool Matches(std::string_view line) const
    {
        if (regex_)
            return MatchesExpression(line);
        if (letters_ == LetterCase::Ascii)
            return text::ContainsInUpper(line, needle_);
        return MatchesUnicode(line);
    }

    // Texts of which every line that matches holds one, as
    // text::IndexOfInUpper finds them: letters in upper case match either
    // case, other bytes only themselves. None when no such texts are known,
    // as for an expression that needs no literal (`\d+`).
    std::vector<std::string> RequiredTexts() const;

    // Every place the text stands in `line`, left to right and not
    // overlapping; an expression's empty matches are left out.
    std::vector<TextRange> FindAll(std::string_view line) const;

private:
    bool MatchesExpression(std::string_view line) const;
    bool MatchesUnicode(std::string_view line) const;
    std::vector<TextRange> FindAllUnicode(std::string_view line) const;

    std::string text_;
    // The literal text in upper case by the letter case.
    std::string needle_;
    bool expression_ = false;
    LetterCase letters_ = LetterCase::Ascii;
    // The upper-case form of the line in hand, when one has to be made.
    mutable std::string upper_;
    std::shared_ptr<const re2::RE2> regex_;
};
