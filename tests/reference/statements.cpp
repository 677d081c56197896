/*
 * Works out what a filter pass should put out by judging whole statements and events, not single
 * lines. WholeStatements trims the lines, groups them into units and settles each unit in a fixed
 * order: ticked boxes, reversal, include and exclude text, then user and date. Between units it
 * carries the comment waiting to be put out, the header right before, the verdict of the last
 * connection header and the record's columns. The event helpers apply the same grouping and
 * joining to a single event.
 */
#include "statements.h"

#include <algorithm>

#include "plain_text.h"
#include "reference.h"

namespace reference {

namespace {

using plain::Has;
using plain::Trimmed;
using plain::Upper;

bool Begins(const std::string &s, const std::string &prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// Works on trimmed text, so a line of just "--" is no comment: trimming has taken its blank.
bool IsComment(const std::string &t)
{
    return Begins(t, "-- ");
}

// "ID=" is also found inside "SPID=", so either marker of a connection makes a comment a header.
bool IsHeader(const std::string &t)
{
    const std::string u = Upper(t);
    return IsComment(t) && (Has(u, "ID=") || Has(u, "USER="));
}

// Takes "GO" alone or with a count of digits: "go 5" passes, while "GOTO" and "GO 5 x" do not.
bool IsGo(const std::string &t)
{
    const std::string u = Upper(t);
    if (u == "GO")
        return true;
    if (!Begins(u, "GO ") && !Begins(u, "GO\t"))
        return false;
    const std::string count = Trimmed(u.substr(2));
    return !count.empty() &&
           std::all_of(count.begin(), count.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares the whole first field, or the whole line when it has no tab, so a longer word that
// merely begins with a type does not count.
bool IsEvent(const std::string &t)
{
    const std::string type = Upper(t.substr(0, t.find('\t')));
    for (const char *known :
         {"SQL", "RPC", "ATTENTION", "ACTIVE", "CONNECT", "DISCONNECT", "START"})
        if (type == known)
            return true;
    return false;
}

enum class Shape { Statement, Comment, Go, Blank, Line };

// The lines from First up to, but not including, End.
struct Unit {
    std::size_t First, End;
    Shape Kind;
};

// Cuts the lines into units without gaps or overlap. In the grid form an event runs up to the next
// event, and a line before the first event stands alone as Line. In the text form a statement ends
// at a comment or GO and takes in blank lines, so Blank arises just where no statement is open.
std::vector<Unit> Units(const std::vector<std::string> &t, bool grid)
{
    std::vector<Unit> units;
    for (std::size_t i = 0; i < t.size();) {
        std::size_t j = i + 1;
        Shape kind = Shape::Statement;
        if (grid) {
            if (IsEvent(t[i]))
                while (j < t.size() && !IsEvent(t[j]))
                    ++j;
            else
                kind = Shape::Line;
        } else if (IsComment(t[i])) {
            kind = Shape::Comment;
        } else if (IsGo(t[i])) {
            kind = Shape::Go;
        } else if (t[i].empty()) {
            kind = Shape::Blank;
        } else {
            while (j < t.size() && !IsComment(t[j]) && !IsGo(t[j]))
                ++j;
        }
        units.push_back({i, j, kind});
        i = j;
    }
    return units;
}

// The fields of an event's lines read as one text: each line cut 2000
// characters behind its first tab, a tab left at the end of the cut dropped,
// the lines joined by line feeds (blank lines at the end left out). Also the
// "Command" field's part on its first line, and whether it runs on.
struct Joined {
    std::vector<std::string> Fields;
    std::string CommandFirst;
    bool CommandRunsOn = false;
};

// Keeps empty pieces: n tabs always give n + 1 pieces.
std::vector<std::string> Split(const std::string &text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const auto tab = text.find('\t', start);
        pieces.push_back(text.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            return pieces;
        start = tab + 1;
    }
}

Joined Join(std::vector<std::string> lines)
{
    // Keeps at least one line, even if it is empty.
    while (lines.size() > 1 && lines.back().empty())
        lines.pop_back();
    Joined j;
    std::string text;
    // The field in which the current line starts. A line's first piece continues the field the
    // line before ended in: after a first line with seven tabs, the second line starts in field 7,
    // the Command, and its own first tab opens field 8.
    std::size_t field = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::string line = lines[k];
        const auto tab = line.find('\t');
        if (tab != std::string::npos)
            line = line.substr(0, tab + 1 + 2000);
        if (!line.empty() && line.back() == '\t')
            line.pop_back();
        const std::vector<std::string> pieces = Split(line);
        if (k > 0 && field == 7)
            j.CommandRunsOn = true;
        for (std::size_t p = 1; p < pieces.size(); ++p)
            if (field + p == 7)
                j.CommandFirst = pieces[p];
        field += pieces.size() - 1;
        text += (k > 0 ? "\n" : "") + line;
    }
    // Splitting an empty text would give one empty field and wipe column 0, so no fields are
    // reported instead.
    if (!text.empty())
        j.Fields = Split(text);
    return j;
}

} // namespace

bool BeginsEvent(const std::string &lineText)
{
    return IsEvent(lineText);
}

std::vector<std::string> EventFields(const std::vector<std::string> &lines, std::size_t first)
{
    // Takes the line at first without asking whether it begins an event; first must lie within the
    // lines.
    std::size_t end = first + 1;
    while (end < lines.size() && !IsEvent(lines[end]))
        ++end;
    return Join({lines.begin() + static_cast<long>(first), lines.begin() + static_cast<long>(end)})
        .Fields;
}

WholeOutput WholeStatements(const WholeInput &in)
{
    const FilterOptions &o = in.Options;
    std::vector<std::string> t;
    for (const std::string &line : in.Lines)
        t.push_back(Trimmed(line));

    const auto &statements = plain::kStatementWords;
    const auto &types = plain::kEventTypes;
    const std::pair<const char *, bool FilterOptions::*> phrases[] = {
        {"ACTIVE CONNECTIONS", &FilterOptions::ActiveChk},
        {"NEW CONNECTION", &FilterOptions::NewChk},
        {"DISCONNECTION", &FilterOptions::EndChk},
        {"FILTER STARTED", &FilterOptions::StartChk}};
    bool anyStatementBox = false;
    for (const auto &st : statements)
        anyStatementBox = anyStatementBox || o.*st.second;
    // A filter that is set but empty differs from none: in the text form it fails each header that
    // names a connection, while the grid form skips the user check.
    const bool userFilter = in.User.has_value();
    // User and ID are upper-cased here, but the include, exclude and date texts are used as given
    // against upper-cased text, so their letters must already be capitals.
    const std::string user = Upper(in.User.value_or(""));
    const std::string spid = Upper(in.Spid);
    const bool headerFilters = userFilter || !o.DateText.empty();

    WholeOutput r;
    // Starts from the caller's columns and is handed back in r.Record. An event with few fields
    // keeps the values of the one before.
    Columns cols = in.Record;
    std::optional<std::string> pending;
    std::optional<std::string> header; // the comment line right before
    bool headerPassed = true;
    bool eventMatch = true; // of the last header that names a connection
    std::int64_t match = 0;

    for (const Unit &unit : Units(t, in.Grid)) {
        const std::vector<std::string> lines(t.begin() + static_cast<long>(unit.First),
                                             t.begin() + static_cast<long>(unit.End));
        const std::string &first = lines.front();
        std::string subject, type;
        if (in.Grid) {
            const Joined j = Join(lines);
            const auto &column = reference::kColumnOfField;
            for (std::size_t f = 0; f < j.Fields.size() && f < 15; ++f)
                if (column[f] >= 0)
                    cols[static_cast<std::size_t>(column[f])] = j.Fields[f];
            // Eight characters are enough, as the longest statement words have seven with their
            // blank. An event that does not reach the Command field is judged by the column
            // carried over.
            subject = (j.Fields.size() > 7 ? j.CommandFirst : cols[4]).substr(0, 8);
            // The blank stands for the line break: "DROP" with the table name on the next line
            // must still match "DROP ".
            if (j.Fields.size() > 7 && j.CommandRunsOn && subject.size() < 8)
                subject += ' ';
            type = Upper(cols[0]);
        } else {
            // Blank lines do not count as a continuation, so a lone "DROP" followed by them gets
            // no blank and does not match.
            std::size_t more = 0;
            for (std::size_t k = 1; k < lines.size(); ++k)
                more += lines[k].empty() ? 0 : 1;
            subject = first.substr(0, 8);
            if (more > 0 && subject.size() < 8)
                subject += ' ';
        }
        subject = Upper(subject);

        bool kind = false;
        for (const auto &st : statements)
            kind = kind || (o.*st.second && Begins(subject, st.first));
        if (in.Grid)
            for (const auto &ty : types)
                kind = kind || (o.*ty.second && type == ty.first);
        const bool comment = lines.size() == 1 && IsComment(first);
        bool sel = kind || o.AllChk;
        // Saved before a comment replaces pending with its own text, or the earlier comment would
        // be lost.
        const std::optional<std::string> previous = pending;
        if (comment) {
            pending = first;
            // With no statement box ticked, comments are wanted for themselves. Otherwise a
            // comment waits in pending to go out with the unit selected after it.
            if (o.CommentsChk && !anyStatementBox) {
                sel = true;
                pending.reset();
            }
            if (!in.Grid)
                for (const auto &p : phrases)
                    if (Has(Upper(first), p.first) && o.*p.second) {
                        sel = true;
                        pending.reset();
                    }
        }
        // Reverses the boxes' choice alone; the text, user and date filters below still narrow the
        // result.
        if (o.RevChk)
            sel = !sel;

        // A statement is also searched in the comment right before it, so a text found just in the
        // header selects the statement.
        const bool headerSearched = !in.Grid && unit.Kind == Shape::Statement && header;
        const auto anywhere = [&](const std::string &needle) {
            for (const std::string &line : lines)
                if (Has(Upper(line), needle))
                    return true;
            return headerSearched && Has(Upper(*header), needle);
        };
        // A comment can count as a ticked kind in the grid form, for example when it is short and
        // the carried-over Command begins with a ticked word. A text filter then drops it.
        if (!o.IncludeText.empty())
            sel = sel && !(comment && kind) && anywhere(o.IncludeText);
        if (!o.ExcludeText.empty())
            sel = sel && !(comment && kind) && !anywhere(o.ExcludeText);

        if (in.Grid) {
            if (userFilter && !user.empty()) {
                const std::string label =
                    Upper(cols[1]) + "(" + Upper(cols[8]) + "/" + Upper(cols[6]) + ")";
                sel = sel && Has(label, user) && (spid.empty() || Has(Upper(cols[2]), spid));
            }
            if (!o.DateText.empty())
                sel = sel && Has(Upper(cols[3]), o.DateText);
        } else if (comment) {
            headerPassed = true;
            const std::string u = Upper(first);
            if (headerFilters) {
                // A comment that names no connection leaves the verdict of the last header in
                // force.
                if (IsHeader(first)) {
                    eventMatch = !userFilter || (!user.empty() && Has(u, "USER=" + user) &&
                                                 (spid.empty() || Has(u, "SPID=" + spid)));
                    eventMatch =
                        eventMatch &&
                        (o.DateText.empty() ||
                         Has(u.substr(std::min<std::size_t>(3, u.size()), 22), o.DateText));
                }
                sel = sel && eventMatch;
                headerPassed = eventMatch;
            }
        } else if (headerFilters) {
            // A header's verdict covers one unit that is not blank. After a matching header,
            // "SELECT 1", "GO" and "SELECT 2", the first passes while the other two fail until a
            // new header comes.
            sel = sel && headerPassed;
            if (unit.Kind != Shape::Blank)
                headerPassed = false;
        } else if (unit.Kind != Shape::Blank) {
            headerPassed = true;
        }

        if (sel) {
            ++match;
            // StartLine counts matches to skip: with 2, the third is the first put out. The
            // comment put out ahead of a unit takes a match number of its own.
            if (o.StartLine < match && o.CommentsChk && previous) {
                r.Filtered.push_back(*previous);
                r.Text.push_back(*previous);
                ++r.Found;
                ++r.Shown;
                ++match;
                pending.reset();
            }
            if (o.StartLine < match) {
                r.Filtered.insert(r.Filtered.end(), lines.begin(), lines.end());
                if (in.Grid)
                    r.Grid.push_back(cols);
                else
                    r.Text.insert(r.Text.end(), lines.begin(), lines.end());
                ++r.Found;
                ++r.Shown;
                // A comment already put out must not go out again with the next unit or at the
                // end.
                if (comment)
                    pending.reset();
            }
        }
        // A blank unit leaves the waiting comment alone, so it still belongs to the statement
        // after the gap.
        if (!comment && unit.Kind != Shape::Blank)
            pending.reset();
        if (unit.Kind == Shape::Comment)
            header = first;
        else if (unit.Kind != Shape::Blank)
            header.reset();
    }
    // No unit followed to take the last comment along, so it is put out here, to Text but not to
    // Filtered.
    if (o.CommentsChk && pending) {
        r.Text.push_back(*pending);
        ++r.Found;
        ++r.Shown;
    }
    r.Record = cols;
    return r;
}

} // namespace reference
