#include "options_helpers.h"
#include "records/line_classifier.h"
#include "reference.h"
#include "text/byte_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The line as the pass hands it over: trimmed.
struct PreparedLine {
    std::string text;
    LineView view;

    PreparedLine(std::string_view raw, std::int64_t number) : text(text::Trim(raw))
    {
        view = {text, number};
    }
};

struct ClassCase {
    bool grid;
    const char *boxes;
    const char *line;
    // Grid form: the "Type" and "Command" columns of the record.
    const char *type;
    const char *command;
    bool kind, selected, comment, feeds;
};

TEST(ClassifyLine, DecisionTable)
{
    constexpr bool T = false, G = true;
    const ClassCase cases[] = {
        // No box: nothing; "Reverse logic?" alone: everything.
        {T, "", "select * from t", "", "", 0, 0, 0, 0},
        {T, "Rev", "select * from t", "", "", 0, 1, 0, 0},
        {T, "Rev", "-- a comment", "", "", 0, 1, 1, 0},
        {G, "Rev", "x\ty", "X", "SELECT *", 0, 1, 0, 0},
        // "All", with and without Reverse.
        {T, "All", "anything", "", "", 0, 1, 0, 0},
        {T, "All", "", "", "", 0, 1, 0, 0},
        {T, "All Rev", "anything", "", "", 0, 0, 0, 0},
        {T, "All Rev", "-- new connection", "", "", 0, 0, 1, 1},
        {G, "All Rev SELECT", "x", "X", "SELECT *", 1, 0, 0, 0},
        // Statement prefixes, text form.
        {T, "SELECT", "select * from t", "", "", 1, 1, 0, 0},
        {T, "SELECT", "  SeLeCt *", "", "", 1, 1, 0, 0},
        {T, "SELECT", "select", "", "", 0, 0, 0, 0},
        {T, "SELECT", "select   ", "", "", 0, 0, 0, 0},
        {T, "SELECT", "selected x", "", "", 0, 0, 0, 0},
        {T, "SELECT", "select\tx", "", "", 0, 0, 0, 0},
        {T, "SELECT", "x select y", "", "", 0, 0, 0, 0},
        {T, "SELECT Rev", "select x", "", "", 1, 0, 0, 0},
        {T, "SELECT Rev", "update x", "", "", 0, 1, 0, 0},
        {T, "UPDATE", "select x", "", "", 0, 0, 0, 0},
        {T, "SET", "SET NOCOUNT ON", "", "", 1, 1, 0, 0},
        {T, "SET", "setuser x", "", "", 0, 0, 0, 0},
        {T, "REVOKE", "revoke all", "", "", 1, 1, 0, 0},
        {T, "SELECT", "-- select x", "", "", 0, 0, 1, 0},
        // Statement prefixes, grid form: the "Command" column, not the line.
        {G, "SELECT", "x\tu", "X", "SELECT * FROM T", 1, 1, 0, 0},
        {G, "SELECT", "select * from t", "X", "UPDATE T", 0, 0, 0, 0},
        {G, "SELECT", "x", "X", " SELECT *", 0, 0, 0, 0},
        // Event types, grid form: the whole "Type" column.
        {G, "New", "x", "CONNECT", "", 1, 1, 0, 0},
        {G, "New", "x", "CONNECTION", "", 0, 0, 0, 0},
        {G, "New", "x", " CONNECT", "", 0, 0, 0, 0},
        {G, "New", "x", "DISCONNECT", "", 0, 0, 0, 0},
        {G, "End", "x", "DISCONNECT", "", 1, 1, 0, 0},
        {G, "Active", "x", "ACTIVE", "", 1, 1, 0, 0},
        {G, "Active", "x", "ACTIVE CONNECTIONS", "", 0, 0, 0, 0},
        {G, "Start", "x", "START", "", 1, 1, 0, 0},
        {G, "Start Rev", "x", "START", "", 1, 0, 0, 0},
        {T, "New", "connect", "", "", 0, 0, 0, 0},
        // Comment lines and "Comments".
        {T, "Comments", "-- hello", "", "", 0, 1, 1, 0},
        {T, "Comments", "   -- hello", "", "", 0, 1, 1, 0},
        {T, "Comments", "--hello", "", "", 0, 0, 0, 0},
        {T, "Comments", "--", "", "", 0, 0, 0, 0},
        {T, "Comments", "-- ", "", "", 0, 0, 0, 0},
        {T, "Comments SELECT", "-- hello", "", "", 0, 0, 1, 0},
        {T, "Comments Rev", "-- hello", "", "", 0, 0, 1, 0},
        {G, "Comments", "-- hello", "X", "", 0, 1, 1, 0},
        {G, "SELECT", "-- c\tu", "X", "SELECT X", 1, 1, 1, 0},
        // Event phrases: text form, comment lines only.
        {T, "End", "-- 2001 DISCONNECTION user=a) spid=1,", "", "", 0, 1, 1, 0},
        {T, "", "-- x Disconnection", "", "", 0, 0, 1, 0},
        {T, "", "-- new connection user=a) spid=1,", "", "", 0, 0, 1, 1},
        {T, "New", "-- New Connection", "", "", 0, 1, 1, 1},
        {T, "Active", "-- active connections", "", "", 0, 1, 1, 1},
        {T, "", "-- Active Connections", "", "", 0, 0, 1, 1},
        {T, "Start", "-- filter started", "", "", 0, 1, 1, 1},
        {T, "End", "-- disconnection; new connection", "", "", 0, 1, 1, 1},
        {T, "New SELECT", "-- new connection", "", "", 0, 1, 1, 1},
        {T, "New Rev", "-- new connection", "", "", 0, 0, 1, 1},
        {T, "New", "NEW CONNECTION in a statement", "", "", 0, 0, 0, 0},
        {T, "Active", "select 'active connections'", "", "", 0, 0, 0, 0},
        {G, "New", "-- new connection", "X", "", 0, 0, 1, 0},
    };
    for (const auto &c : cases) {
        const PreparedLine line(c.line, 0);
        TraceRecord record;
        record.RecordColsUpper[kTypeCol] = c.type;
        record.RecordColsUpper[kCommandCol] = c.command;
        ClassifyState state;
        const LineClass got =
            reference::ClassifyLine(Boxes(c.boxes), c.grid, line.view, record, state);
        const std::string label = std::string(c.grid ? "grid" : "text") + " [" + c.boxes + "] '" +
                                  c.line + "' type '" + c.type + "' command '" + c.command + "'";
        EXPECT_EQ(got.KindMatched, c.kind) << label;
        EXPECT_EQ(got.Selected, c.selected) << label;
        EXPECT_EQ(got.IsComment, c.comment) << label;
        EXPECT_EQ(got.FeedsUsers, c.feeds) << label;
    }
}

TEST(ClassifyLine, EveryStatementKeywordHasItsOwnBox)
{
    const char *keywords[] = {"INSERT", "UPDATE", "SELECT", "CREATE", "DROP",  "EXEC",
                              "KILL",   "GRANT",  "REVOKE", "SET",    "DELETE"};
    for (const char *box : keywords) {
        for (const char *word : keywords) {
            const std::string raw = text::UpperCase(word) + " x";
            const PreparedLine line(raw, 0);
            ClassifyState state;
            const LineClass got = reference::ClassifyLine(Boxes(box), false, line.view, {}, state);
            EXPECT_EQ(got.KindMatched, std::string_view(box) == word) << box << " / " << raw;
        }
    }
}

// Classifies the lines in order, as a pass does, and records the pending and
// previous comment line numbers after each (-1 for none).
struct PendingTrace {
    std::vector<std::int64_t> previous, pending;
};

PendingTrace ClassifyRun(const char *boxes, const std::vector<std::string> &lines,
                         bool grid = false)
{
    PendingTrace trace;
    ClassifyState state;
    std::vector<PreparedLine> prepared;
    prepared.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        prepared.emplace_back(lines[i], static_cast<std::int64_t>(i));
        reference::ClassifyLine(Boxes(boxes), grid, prepared.back().view, {}, state);
        trace.previous.push_back(state.PreviousComment.Line);
        trace.pending.push_back(state.PendingComment.Line);
        if (!state.PendingComment.Empty()) {
            const auto &pendingLine = prepared[static_cast<std::size_t>(state.PendingComment.Line)];
            EXPECT_EQ(state.PendingComment.Text, pendingLine.text);
        }
    }
    return trace;
}

using Numbers = std::vector<std::int64_t>;

TEST(ClassifyLine, PendingCommentAcrossRunsOfCommentLines)
{
    // Only the last of a run of comment lines is pending; a statement line
    // does not clear it here (the pass does, after its output).
    const auto a =
        ClassifyRun("SELECT Comments", {"-- a", "  -- b  ", "select x", "-- c", "update"});
    EXPECT_EQ(a.previous, (Numbers{-1, 0, 1, 1, 3}));
    EXPECT_EQ(a.pending, (Numbers{0, 1, 1, 3, 3}));

    // Shown by "Comments" alone: never pending.
    const auto b = ClassifyRun("Comments", {"-- a", "-- b", "select x"});
    EXPECT_EQ(b.previous, (Numbers{-1, -1, -1}));
    EXPECT_EQ(b.pending, (Numbers{-1, -1, -1}));

    // Shown by an event box, also when Reverse then turns the verdict.
    for (const char *boxes : {"New", "New Rev"}) {
        const auto c = ClassifyRun(boxes, {"-- other", "-- new connection", "-- another"});
        EXPECT_EQ(c.previous, (Numbers{-1, 0, -1})) << boxes;
        EXPECT_EQ(c.pending, (Numbers{0, -1, 2})) << boxes;
    }

    // An event phrase whose box is not checked leaves the line pending, and
    // the grid form knows no phrases.
    EXPECT_EQ(ClassifyRun("End", {"-- new connection"}).pending, (Numbers{0}));
    EXPECT_EQ(ClassifyRun("New", {"-- new connection"}, true).pending, (Numbers{0}));
    // "Comments" with a statement box checked does not select comment lines.
    EXPECT_EQ(ClassifyRun("Comments DELETE", {"-- a"}).pending, (Numbers{0}));
}

} // namespace
