/*
 * Decides for one log line whether the checked option boxes select it, and keeps track of the
 * comment line that may later serve as a header. Tables built at compile time from the option
 * boxes let ClassifyLine test statement keywords and event types without upper-casing the line.
 * Comment lines also go through ClassifyComment, which searches event phrases outside grid mode.
 * The caller passes the same ClassifyState from line to line, in log order, since the pending
 * comment lives there.
 */
#include "records/line_classifier.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "records/option_boxes.h"
#include "text/byte_text.h"

namespace {

constexpr auto kStatementBoxes = BoxesWithRole<BoxRole::Statement>();
constexpr auto kEventBoxes = BoxesWithRole<BoxRole::Event>();

constexpr std::string_view kConnection = "CONNECTION";

// Three of the event phrases contain "CONNECTION": one search rules them out
// on most lines.
constexpr auto kPhraseNamesConnection = [] {
    std::array<bool, kEventBoxes.size()> names{};
    for (std::size_t i = 0; i < kEventBoxes.size(); ++i)
        names[i] = kEventBoxes[i].Phrase.find(kConnection) != std::string_view::npos;
    return names;
}();

// Per first byte of a line, the statement boxes whose keyword starts with it,
// so that a line compares at most two prefixes.
constexpr std::uint8_t kNoKind = 0xFF;
constexpr std::size_t kKindsPerByte = 2;
using KindsOfByte = std::array<std::uint8_t, kKindsPerByte>;

// Entries are indexes into kStatementBoxes, filled from the front: 'S' holds 0 and 10 (SELECT,
// SET), 'K' holds 9 and then kNoKind.
constexpr auto kKindsByFirstByte = [] {
    std::array<KindsOfByte, 256> table{};
    for (auto &kinds : table)
        kinds.fill(kNoKind);
    for (std::size_t i = 0; i < kStatementBoxes.size(); ++i) {
        auto &kinds = table[static_cast<unsigned char>(kStatementBoxes[i].Keyword.front())];
        auto free = std::find(kinds.begin(), kinds.end(), kNoKind);
        // A throw reached during constant evaluation is a compile error, so a third keyword with
        // the same first letter stops the build.
        if (free == kinds.end())
            throw "more statement keywords share a first letter than kKindsPerByte";
        *free = static_cast<std::uint8_t>(i);
    }
    return table;
}();

bool AnyStatementBox(const FilterOptions &options)
{
    for (const auto &box : kStatementBoxes)
        if (options.*box.Field)
            return true;
    return false;
}

// `s` starts with `prefix` once upper-cased; `prefix` is upper case.
bool StartsWithUpper(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (text::UpperChar(s[i]) != prefix[i])
            return false;
    return true;
}

// The keyword's trailing blank is part of the match: "select x" matches "SELECT ", while
// "selected" does not.
bool StatementKindMatched(const FilterOptions &options, std::string_view subject)
{
    if (subject.empty())
        return false;
    // The cast to unsigned char keeps bytes above 127 from becoming negative indexes.
    for (const std::uint8_t index :
         kKindsByFirstByte[static_cast<unsigned char>(text::UpperChar(subject.front()))]) {
        // Slots fill from the front, so the first empty one ends the search.
        if (index == kNoKind)
            return false;
        const OptionBox &box = kStatementBoxes[index];
        if (options.*box.Field && StartsWithUpper(subject, box.Keyword))
            return true;
    }
    return false;
}

// The sizes must agree as well, so a longer type that merely begins with "START" is no match.
bool EventTypeMatched(const FilterOptions &options, std::string_view type)
{
    for (const auto &event : kEventBoxes)
        if (options.*event.Field && type.size() == event.Keyword.size() &&
            StartsWithUpper(type, event.Keyword))
            return true;
    return false;
}

// The comment rules: a comment line is pending until it is shown, and it is
// selected by "Comments" (with no statement box) or by an event phrase.
void ClassifyComment(const FilterOptions &options, bool GridMode, const LineView &line,
                     LineClass &c, ClassifyState &state)
{
    // Replaces an older comment still pending. Text is a view, so the line's bytes must outlive
    // its use in the state.
    state.PendingComment = {line.LineText, line.Line};
    if (options.CommentsChk && !AnyStatementBox(options)) {
        c.Selected = true;
        state.PendingComment = {};
    }
    // In grid mode, events are matched by the type in ClassifyLine, not by phrases.
    if (GridMode)
        return;
    const bool connection = text::ContainsInUpper(line.LineText, kConnection);
    for (std::size_t i = 0; i < kEventBoxes.size(); ++i) {
        const OptionBox &event = kEventBoxes[i];
        if (!connection && kPhraseNamesConnection[i])
            continue;
        if (!text::ContainsInUpper(line.LineText, event.Phrase))
            continue;
        // Set whether or not the event's box is checked, so this must come before the test of the
        // box.
        c.FeedsUsers = c.FeedsUsers || event.PhraseFeedsUsers;
        if (options.*event.Field) {
            c.Selected = true;
            state.PendingComment = {};
        }
    }
}

} // namespace

bool IsCommentLine(std::string_view LineText)
{
    return text::StartsWith(LineText, "-- ");
}

bool IsEventHeader(std::string_view LineText)
{
    // "SPID=" holds "ID=".
    return IsCommentLine(LineText) &&
           (text::ContainsInUpper(LineText, "ID=") || text::ContainsInUpper(LineText, "USER="));
}

LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       std::string_view subject, std::string_view type, ClassifyState &state)
{
    LineClass c;
    c.KindMatched =
        StatementKindMatched(options, subject) || (GridMode && EventTypeMatched(options, type));
    c.Selected = c.KindMatched;
    c.IsComment = IsCommentLine(line.LineText);
    if (options.AllChk)
        c.Selected = true;

    // Must precede ClassifyComment, which overwrites the pending comment: a comment line would
    // otherwise become its own header.
    state.PreviousComment = state.PendingComment;
    if (c.IsComment)
        ClassifyComment(options, GridMode, line, c, state);
    // Comes last so that it inverts the whole verdict: with "All" also checked, nothing is
    // selected. KindMatched keeps its uninverted value.
    if (options.RevChk)
        c.Selected = !c.Selected;
    return c;
}
