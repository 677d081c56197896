/*
 * Decides for one log line whether the filter options select it, whether it is a comment and
 * whether it feeds the users. Statement kinds are matched by prefix, on the line itself or in grid
 * mode on the command column, where the type column counts too. Comments have rules of their own
 * and leave a pending comment in the state that the caller passes from line to line, so lines have
 * to be classified in log order.
 */
#include "line_classifier.h"

#include "text.h"

namespace {

struct StatementKind {
    // Ends in a blank, so that "SETTING" does not pass for SET.
    std::string_view Prefix;
    // The option that switches this kind on, read with options.*Box.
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

// StatementKindMatched picks kinds by their place in the table above.
static_assert(kStatementKinds[0].Prefix == "INSERT " && kStatementKinds[1].Prefix == "UPDATE " &&
              kStatementKinds[2].Prefix == "SELECT " && kStatementKinds[3].Prefix == "CREATE " &&
              kStatementKinds[4].Prefix == "DROP " && kStatementKinds[5].Prefix == "EXEC " &&
              kStatementKinds[6].Prefix == "KILL " && kStatementKinds[7].Prefix == "GRANT " &&
              kStatementKinds[8].Prefix == "REVOKE " && kStatementKinds[9].Prefix == "SET " &&
              kStatementKinds[10].Prefix == "DELETE ");

struct EventType {
    // Compared at full length, unlike a statement prefix: "CONNECT" does not match "CONNECTED".
    std::string_view Type;
    bool FilterOptions::*Box;
};

constexpr EventType kEventTypes[] = {
    {"ACTIVE", &FilterOptions::ActiveChk},
    {"CONNECT", &FilterOptions::NewChk},
    {"DISCONNECT", &FilterOptions::EndChk},
    {"START", &FilterOptions::StartChk},
};

constexpr std::string_view kConnection = "CONNECTION";

struct EventPhrase {
    std::string_view Phrase;
    bool FilterOptions::*Box;
    // Applies whether or not the phrase's box is ticked.
    bool FeedsUsers;
    // Worked out from the phrase itself, so a new table entry needs no flag; "DISCONNECTION"
    // counts as well.
    bool NamesConnection = Phrase.find(kConnection) != std::string_view::npos;
};

constexpr EventPhrase kEventPhrases[] = {
    {"ACTIVE CONNECTIONS", &FilterOptions::ActiveChk, true},
    {"NEW CONNECTION", &FilterOptions::NewChk, true},
    {"DISCONNECTION", &FilterOptions::EndChk, false},
    {"FILTER STARTED", &FilterOptions::StartChk, true},
};

// Looks at the statement boxes only; a ticked event box does not stop "Comments" from selecting
// comment lines.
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
    if (subject.empty())
        return false;
    // The first byte leaves at most two of the prefixes to compare.
    auto kind = [&](int index) {
        const StatementKind &k = kStatementKinds[index];
        return options.*k.Box && StartsWithUpper(subject, k.Prefix);
    };
    // For "delete from t" the case 'D' tries DROP, then DELETE. A new kind needs a case here as
    // well as a table entry, or it is never compared.
    switch (text::UpperChar(subject.front())) {
    case 'I':
        return kind(0);
    case 'U':
        return kind(1);
    case 'S':
        return kind(2) || kind(9);
    case 'C':
        return kind(3);
    case 'D':
        return kind(4) || kind(10);
    case 'E':
        return kind(5);
    case 'K':
        return kind(6);
    case 'G':
        return kind(7);
    case 'R':
        return kind(8);
    default:
        return false;
    }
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
        // A selected comment is shown by itself, so it must not stay pending.
        state.PendingComment = {};
    }
    // In grid mode events are recognised by the type column instead, so the phrases are not
    // searched.
    if (GridMode)
        return;
    // Three of the phrases contain "CONNECTION": one search rules them out
    // on most lines.
    const bool connection = text::ContainsInUpper(line.LineText, kConnection);
    // Runs through all the phrases without stopping at a match, since one line may hold several
    // and each can add its own effect.
    for (const auto &event : kEventPhrases) {
        if (!connection && event.NamesConnection)
            continue;
        if (!text::ContainsInUpper(line.LineText, event.Phrase))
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
    // The blank is required: "--x" is no comment, nor is a line with blanks before the dashes.
    return text::StartsWith(LineText, "-- ");
}

LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       const TraceRecord &record, ClassifyState &state)
{
    // The record is consulted for the subject only in grid mode; otherwise the statement is looked
    // for at the start of the line.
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
    // KindMatched keeps the bare result of the kind test, while Selected may still be changed by
    // the All box, the comment rules and the inversion.
    c.Selected = c.KindMatched;
    c.IsComment = IsCommentLine(line.LineText);
    if (options.AllChk)
        c.Selected = true;

    // Taken before ClassifyComment replaces the pending comment, so it holds the one left by
    // earlier lines even when this line is a comment itself.
    state.PreviousComment = state.PendingComment;
    if (c.IsComment)
        ClassifyComment(options, GridMode, line, c, state);
    // Has to come last, as it inverts the outcome of all the rules above: with AllChk and RevChk
    // both set, no line is selected.
    if (options.RevChk)
        c.Selected = !c.Selected;
    return c;
}
