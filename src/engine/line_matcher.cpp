#include "line_matcher.h"

#include <algorithm>

#include <re2/re2.h>

namespace {

// Lines are 8-bit text without a code page: Latin-1 makes every byte one
// character, so no line is rejected as bad UTF-8 and offsets are byte offsets.
RE2::Options ExpressionOptions()
{
    RE2::Options options;
    options.set_encoding(RE2::Options::EncodingLatin1);
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    // Room for the automaton of a long pattern on long lines.
    options.set_max_mem(64 << 20);
    return options;
}

} // namespace

LineMatcher::LineMatcher(std::string_view text, bool regex) : text_(text), expression_(regex)
{
    if (!regex || text_.empty())
        return;
    auto compiled = std::make_shared<const RE2>(text_, ExpressionOptions());
    if (!compiled->ok())
        throw InvalidExpression("\"" + text_ +
                                "\" is no valid regular expression: " + compiled->error());
    regex_ = std::move(compiled);
}

void LineMatcher::Update(std::string_view text, bool regex)
{
    if (text != text_ || regex != expression_)
        *this = LineMatcher(text, regex);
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
    if (!regex_) {
        for (std::size_t from = 0; from < line.size();) {
            const std::size_t at = text::IndexOfInUpper(line.substr(from), text_);
            if (at == std::string_view::npos)
                break;
            ranges.push_back({from + at, from + at + text_.size()});
            from += at + text_.size();
        }
        return ranges;
    }
    re2::StringPiece match;
    for (std::size_t from = 0; from < line.size();) {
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
