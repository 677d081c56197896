/*
 * Tests a line against one literal text or regular expression and locates its hits. The
 * constructor prepares either an upper-case needle or a compiled RE2, and whether regex_ is set
 * later picks the path. Literal hits are found in upper case and, where that may shift byte
 * positions, mapped back, so ranges refer to the line as passed in.
 */
#include "pass/line_matcher.h"

#include <algorithm>

#include <re2/re2.h>

#include "pass/expression_options.h"
#include "text/letter_case.h"
#include "text/utf8_check.h"

LineMatcher::LineMatcher(std::string_view text, bool regex, LetterCase letters)
    : text_(text), expression_(regex), letters_(letters)
{
    if (!regex) {
        // The boxes upper-case a to z only: other letters are typed as they
        // come.
        needle_ = letters == LetterCase::Ascii ? text_ : text::UpperCase(text_, letters);
        return;
    }
    // regex_ stays null here while expression_ is set, so Update can still tell the kind apart.
    if (text_.empty())
        return;
    auto compiled = std::make_shared<const RE2>(text_, ExpressionOptions(letters));
    if (!compiled->ok())
        throw InvalidExpression("\"" + text_ +
                                "\" is no valid regular expression: " + compiled->error());
    regex_ = std::move(compiled);
}

void LineMatcher::Update(std::string_view text, bool regex, LetterCase letters)
{
    // The new matcher is complete before the assignment, so the old one stays in place when
    // InvalidExpression is thrown.
    if (text != text_ || regex != expression_ || letters != letters_)
        *this = LineMatcher(text, regex, letters);
}

bool LineMatcher::MatchesUnicode(std::string_view line) const
{
    // Writes upper_ despite const: two threads must not share one matcher here.
    return text::ContainsInUpper(line, needle_, letters_, upper_);
}

// Found in the upper-case form, whose characters may be longer or shorter
// than the line's: each place is led back to the line's characters.
std::vector<TextRange> LineMatcher::FindAllUnicode(std::string_view line) const
{
    std::vector<std::size_t> sources;
    text::UpperCaseMapped(line, upper_, sources);
    std::vector<TextRange> ranges;
    for (std::size_t from = 0; from < upper_.size();) {
        const std::size_t at = text::IndexOf(std::string_view(upper_).substr(from), needle_);
        if (at == std::string_view::npos)
            break;
        const std::size_t begin = from + at;
        const std::size_t end = begin + needle_.size();
        // For a hit at the very end `end` equals upper_.size(), so sources needs an entry past the
        // last byte.
        ranges.push_back({sources[begin], sources[end]});
        from = end;
    }
    return ranges;
}

bool LineMatcher::MatchesExpression(std::string_view line) const
{
    return RE2::PartialMatch(line, *regex_);
}

std::vector<TextRange> LineMatcher::FindAll(std::string_view line) const
{
    std::vector<TextRange> ranges;
    if (text_.empty())
        return ranges;
    if (!regex_ && letters_ == LetterCase::Unicode && HasNonAscii(line))
        return FindAllUnicode(line);
    if (!regex_) {
        // "AA" in "aaa" gives just [0, 2): the search resumes at 2, where one letter is left.
        for (std::size_t from = 0; from < line.size();) {
            const std::size_t at = text::IndexOfInUpper(line.substr(from), needle_);
            if (at == std::string_view::npos)
                break;
            ranges.push_back({from + at, from + at + needle_.size()});
            from += at + needle_.size();
        }
        return ranges;
    }
    re2::StringPiece match;
    for (std::size_t from = 0; from < line.size();) {
        // The whole line goes in with an offset, not cut at `from`, so `^` and `\b` still see what
        // stands before it. `a*` on "baac" is empty at 0, takes [1, 3), then is empty at 3: one
        // range.
        if (!regex_->Match(line, from, line.size(), RE2::UNANCHORED, &match, 1))
            break;
        const auto begin = static_cast<std::size_t>(match.data() - line.data());
        if (!match.empty())
            ranges.push_back({begin, begin + match.size()});
        // Past an empty match, so the search moves on.
        from = begin + std::max<std::size_t>(match.size(), 1);
    }
    return ranges;
}
