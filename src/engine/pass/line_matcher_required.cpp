// What a line must hold for a matcher to take it: the texts a pass searches a
// whole block for before it looks at single lines.
#include "pass/line_matcher.h"

#include <algorithm>
#include <numeric>

#include <re2/filtered_re2.h>

#include "pass/expression_options.h"
#include "text/letter_case.h"

namespace {

// Beyond these, searching a block for each text costs more than it saves.
constexpr std::size_t kMostAtoms = 64;
constexpr std::size_t kMostTexts = 8;

std::string_view LongestAsciiRun(std::string_view s)
{
    std::string_view longest;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= s.size(); ++at) {
        if (at < s.size() && (s[at] & 0x80) == 0)
            continue;
        if (at - start > longest.size())
            longest = s.substr(start, at - start);
        start = at + 1;
    }
    return longest;
}

// Literals of which every match of `pattern` holds one, from RE2's own
// prefilter: ASCII letters in lower case, and in a UTF-8 log every character
// case-folded. None when a match needs no literal (`.`, `\d+`, `a|`).
std::vector<std::string> ExpressionLiterals(const std::string &pattern, LetterCase letters)
{
    // Atoms of one character would find nearly every line.
    re2::FilteredRE2 filter(2);
    int id = 0;
    if (filter.Add(pattern, ExpressionOptions(letters), &id) != RE2::NoError)
        return {};
    std::vector<std::string> atoms;
    filter.Compile(&atoms);
    std::vector<int> passing;
    // An expression that passes with no atom found cannot be ruled out.
    filter.AllPotentials({}, &passing);
    if (!passing.empty() || atoms.empty() || atoms.size() > kMostAtoms)
        return {};
    // The filter is made of ANDs and ORs of atoms, so a line without any of
    // the kept atoms cannot match as long as the expression fails the filter
    // with every other atom found. Short atoms are dropped first: long ones
    // find fewer lines.
    std::vector<int> order(atoms.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return atoms[a].size() < atoms[b].size(); });
    std::vector<bool> kept(atoms.size(), true);
    for (const int atom : order) {
        kept[atom] = false;
        std::vector<int> found;
        for (std::size_t i = 0; i < atoms.size(); ++i)
            if (!kept[i])
                found.push_back(static_cast<int>(i));
        filter.AllPotentials(found, &passing);
        kept[atom] = !passing.empty();
    }
    std::vector<std::string> needed;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        if (kept[i])
            needed.push_back(std::move(atoms[i]));
    return needed;
}

// In a UTF-8 log a text's characters beyond ASCII may stand in the line in
// any case, so only its ASCII runs are searched for, as they are or with a
// letter of theirs made by a character beyond ASCII that a case mapping
// takes onto it.
std::vector<std::string> AsciiRunsOf(const std::vector<std::string> &texts)
{
    std::vector<std::string> runs;
    std::string letters;
    for (const std::string &text : texts) {
        const std::string_view run = LongestAsciiRun(text);
        if (run.empty())
            return {};
        runs.emplace_back(run);
        letters += run;
    }
    for (std::string &source : text::AsciiCaseSourcesIn(letters))
        runs.push_back(std::move(source));
    return runs;
}

} // namespace

std::vector<std::string> LineMatcher::RequiredTexts() const
{
    std::vector<std::string> texts;
    if (text_.empty())
        return texts;
    if (regex_) {
        texts = ExpressionLiterals(text_, letters_);
        if (texts.size() > kMostTexts)
            return {};
        for (std::string &literal : texts)
            literal = text::UpperCase(literal);
    } else {
        texts.push_back(needle_);
    }
    if (letters_ == LetterCase::Ascii || texts.empty())
        return texts;
    // A text without ASCII, such as a name in Cyrillic, is searched for by
    // the spellings of its start, which hold no ASCII either: byte for byte.
    if (!regex_ && LongestAsciiRun(needle_).empty())
        return text::SpellingsOfStart(needle_, kMostTexts);
    return AsciiRunsOf(texts);
}
