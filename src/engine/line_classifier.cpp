#include "line_classifier.h"

#include "text.h"

namespace {

struct StatementKind {
    std::string_view Prefix;
    bool FilterOptions::*Box;
};

constexpr StatementKind kStatementKinds[] = {
    {"INSERT ", &FilterOptions::InsertChk}, {"UPDATE ", &FilterOptions::UpdateChk},
    {"SELECT ", &FilterOptions::SelectChk}, {"CREATE ", &FilterOptions::CreateChk},
    {"DROP ", &FilterOptions::DropChk},     {"EXEC ", &FilterOptions::ExecChk},
    {"KILL ", &FilterOptions::KillChk},     {"GRANT ", &FilterOptions::GrantChk},
    {"REVOKE ", &FilterOptions::RevokeChk}, {"SET ", &FilterOptions::SetChk},
    {"DELETE ", &FilterOptions::DeleteChk},
};

struct EventType {
    std::string_view Type;
    bool FilterOptions::*Box;
};

constexpr EventType kEventTypes[] = {
    {"ACTIVE", &FilterOptions::ActiveChk},
    {"CONNECT", &FilterOptions::NewChk},
    {"DISCONNECT", &FilterOptions::EndChk},
    {"START", &FilterOptions::StartChk},
};

struct EventPhrase {
    std::string_view Phrase;
    bool FilterOptions::*Box;
    bool FeedsUsers;
};

constexpr EventPhrase kEventPhrases[] = {
    {"ACTIVE CONNECTIONS", &FilterOptions::ActiveChk, true},
    {"NEW CONNECTION", &FilterOptions::NewChk, true},
    {"DISCONNECTION", &FilterOptions::EndChk, false},
    {"FILTER STARTED", &FilterOptions::StartChk, true},
};

bool AnyStatementBox(const FilterOptions &options)
{
    for (const auto &kind : kStatementKinds)
        if (options.*kind.Box)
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

bool StatementKindMatched(const FilterOptions &options, std::string_view subject)
{
    // The first byte rules out most prefixes before any compare.
    if (subject.empty())
        return false;
    const char first = text::UpperChar(subject.front());
    for (const auto &kind : kStatementKinds)
        if (first == kind.Prefix.front() && options.*kind.Box &&
            StartsWithUpper(subject, kind.Prefix))
            return true;
    return false;
}

bool EventTypeMatched(const FilterOptions &options, std::string_view type)
{
    for (const auto &event : kEventTypes)
        if (options.*event.Box && type.size() == event.Type.size() &&
            StartsWithUpper(type, event.Type))
            return true;
    return false;
}

// The comment rules: a comment line is pending until it is shown, and it is
// selected by "Comments" (with no statement box) or by an event phrase.
void ClassifyComment(const FilterOptions &options, bool GridMode, const LineView &line,
                     LineClass &c, ClassifyState &state)
{
    state.PendingComment = {line.LineText, line.Line};
    if (options.CommentsChk && !AnyStatementBox(options)) {
        c.Selected = true;
        state.PendingComment = {};
    }
    if (GridMode)
        return;
    for (const auto &event : kEventPhrases) {
        if (!text::Contains(line.UpperText, event.Phrase))
            continue;
        c.FeedsUsers = c.FeedsUsers || event.FeedsUsers;
        if (options.*event.Box) {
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

LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       const TraceRecord &record, ClassifyState &state)
{
    const std::string_view subject =
        GridMode ? std::string_view(record.RecordColsUpper[kCommandCol]) : line.UpperText;
    return ClassifyLine(options, GridMode, line, subject, record.RecordColsUpper[kTypeCol], state);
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

    state.PreviousComment = state.PendingComment;
    if (c.IsComment)
        ClassifyComment(options, GridMode, line, c, state);
    if (options.RevChk)
        c.Selected = !c.Selected;
    return c;
}
