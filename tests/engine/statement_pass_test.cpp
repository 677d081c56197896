// "Whole statements": the statement rule of both forms on small logs, and how
// the pass selects, counts, pages and writes statements.
#include "options_helpers.h"
#include "pass_harness.h"
#include "records/statement_lines.h"
#include "records/statement_record.h"
#include "reference.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(StatementLines, GoLines)
{
    // The word has to stand alone, in any letter case, with at most a number after it: "GO 5"
    // passes, while "go5" has no blank before its number, "GO x" has no number and "GO 5 x" goes
    // on after it.
    const std::pair<const char *, bool> cases[] = {
        {"go", true},     {"GO", true},    {"Go", true},      {"GO 5", true},
        {"go\t12", true}, {"gone", false}, {"go5", false},    {"GO x", false},
        {"g", false},     {"", false},     {"GO 5 x", false}, {"-- go", false}};
    for (const auto &[line, go] : cases)
        EXPECT_EQ(statement_lines::IsGoLine(line), go) << line;
}

TEST(StatementLines, EventLines)
{
    // The whole field before the first tab has to be an event name, so "SQLX" and "SQL x" fail and
    // "ACTIVE" passes without a tab. Tabs alone prove nothing: the WHERE line with two figures
    // behind it is the end of a command, not an event.
    const std::pair<const char *, bool> cases[] = {{"SQL\tsa\t1", true},
                                                   {"rpc\tsa", true},
                                                   {"Connect\tx", true},
                                                   {"DISCONNECT\tx", true},
                                                   {"ACTIVE", true},
                                                   {"START\t", true},
                                                   {"Attention\tx", true},
                                                   {"FROM titles", false},
                                                   {"WHERE a = 1\t47\t11", false},
                                                   {"SQLX\tsa", false},
                                                   {"SET a = 1\t47", false},
                                                   {"-- note\tx", false},
                                                   {"", false},
                                                   {"SQL x\tsa", false}};
    for (const auto &[line, starts] : cases)
        EXPECT_EQ(statement_lines::StartsEvent(line), starts) << line;
}

// Feeds the lines to one StatementRecord as a single event and returns the columns of the record
// it is moved into. That record starts out filled with the given row, so what the event does to
// older values shows in the result.
Row RecordOfLines(const Lines &lines, const Row &before = {})
{
    StatementRecord builder;
    builder.Start();
    for (const std::string &line : lines)
        builder.AddLine(line);
    TraceRecord record = RecordOf(before);
    builder.MoveInto(record);
    return record.RecordCols;
}

TEST(StatementRecord, JoinsTheCommandAndTakesTheRestFromTheLastLine)
{
    // The columns stand in the record's order, not the log's: the log's fourth field "5" comes
    // third here, and its third field "9" has no column. The figures, domain, login and host come
    // from the "WHERE b" line, and the blank line inside the command is kept.
    const Row want = {"SQL", "sa",    "5",   "2001-02-03", "SELECT a\nFROM t\n\nWHERE b",
                      "app", "login", "WS1", "CORP",       "2001-02-04",
                      "47",  "11",    "1",   "0"};
    // The two blank lines at the end must neither join the command nor pass for the event's last
    // line, or the fields from 47 on would be looked for in an empty line.
    EXPECT_EQ(RecordOfLines({"SQL\tsa\t9\t5\t2001-02-03\t2001-02-04\tapp\tSELECT a", "FROM t", "",
                             "WHERE b\t47\t11\t1\t0\tCORP\tlogin\tWS1", "", ""}),
              want);
}

TEST(StatementRecord, OneLineGivesWhatSplittingTheLineGives)
{
    // None of these values is empty, so a column that one side overwrites and the other leaves
    // alone shows up as a difference.
    const Row before = {"t", "u", "i", "d", "c", "a", "l", "te", "do", "f"};
    const std::string longCommand(2100, 'x');
    // A short line with an empty field, a command of over 2100 characters, a line without a tab,
    // and one with further fields after the "T".
    for (const std::string &line :
         {std::string("a\tb\t\td"),
          std::string("SQL\tsa\tx\t1\t2\t3\tapp\t" + longCommand + "\t8\t9\t10\t11\tD\tL\tT"),
          std::string("only"), std::string("a\t\t\t\t\t\t\t\t\t\t\t\t\t\tT\textra\tmore")}) {
        TraceRecord split = RecordOf(before);
        reference::SplitRecord(line, split);
        EXPECT_EQ(RecordOfLines({line}, before), split.RecordCols) << line;
    }
}

TEST(StatementRecord, ColumnsStopAtTheirLimit)
{
    // Two pieces already pass the limit: with a limit of 100 a piece would have 51 bytes and two
    // would have 102. The command has to be cut at exactly the limit, and the third piece must add
    // nothing to it.
    const std::string piece(StatementRecord::kMaxColumnBytes / 2 + 1, 'x');
    const Row row = RecordOfLines({"SQL\tu\t1\t2\t3\t4\tapp\t" + piece, piece, piece});
    EXPECT_EQ(row[kCommandCol].size(), StatementRecord::kMaxColumnBytes);
}

// A case of the text form; FilteredLines equal the text box unless given.
struct TextCase {
    const char *name;
    const char *boxes;
    Lines lines;
    Lines text;
    // Counts statements while the text holds lines, so the default fits the cases whose statements
    // are one line each or that find nothing.
    std::int64_t found = -1; // the text's size unless given
    // The cases are filled by position, so one that sets a later member has to give those before
    // it, if only as {}.
    std::string include{}, exclude{}, date{};
    std::optional<TreeSelection> selection{};
    // Counts statements, not lines: this many of the first that pass the filters are skipped, and
    // they are not counted as found either.
    std::int32_t start = 0;
    // The room in the text box, in lines. The default is more than the logs here can fill.
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    // Needed where the two differ: a full text box cuts off a statement that FilteredLines takes
    // whole, and a comment line after the last statement is shown but not put there.
    std::optional<Lines> filtered{};
    std::int64_t shown = -1; // found unless given
};

// As the pass shows it: its lines trimmed.
const Lines kScript = {
    "-- 03/15/99 10:00:00.000 SQL (SPID=1, USER=SA(CORP/SA))",
    "SELECT a, b",
    "FROM titles",
    "go",
    "-- 03/15/99 10:00:01.000 SQL (SPID=2, USER=BOB(CORP/BOB))",
    "UPDATE t",
    "SET a = 1",
    "WHERE b = 2",
    "GO",
    "select *",
    "from orders",
};

void RunCases(const std::vector<TextCase> &cases)
{
    for (const TextCase &c : cases) {
        PassSetup setup;
        setup.Lines = c.lines;
        setup.Options = Boxes(std::string("Whole ") + c.boxes);
        setup.Options.IncludeText = c.include;
        setup.Options.ExcludeText = c.exclude;
        setup.Options.DateText = c.date;
        setup.Options.StartLine = c.start;
        setup.Selection = c.selection;
        setup.Capacity = c.capacity;
        // Blocks of 7 bytes split the longer lines, so statements have to be put together across
        // several reads and still give the same result as with the usual block size.
        for (const std::size_t readSize : {std::size_t{BlockReader::kReadSize}, std::size_t{7}}) {
            setup.ReadSize = readSize;
            const PassResult r = RunPass(setup);
            // A negative value marks a count as not given, which leaves 0 free as a count a case
            // can ask for. The shown count falls back to this result, not to the text's size.
            const std::int64_t found = c.found < 0 ? std::int64_t(c.text.size()) : c.found;
            EXPECT_EQ(r.Text, c.text) << c.name;
            EXPECT_EQ(r.Filtered, c.filtered.value_or(c.text)) << c.name;
            EXPECT_EQ(r.Found, found) << c.name;
            EXPECT_EQ(r.Shown, c.shown < 0 ? found : c.shown) << c.name;
        }
    }
}

TEST(StatementPass, TextFormStatements)
{
    // "All" finds 7 in kScript: three statements, two headers and two go lines. With "Comments" a
    // header counts as well, so the UPDATE and its header make 2. "SELECT" with nothing before the
    // go line is not found, while "SELECT" with "*" on the next line is. A start line of 1 skips
    // the first of three matching statements, leaving 2 found.
    RunCases({
        {"a statement runs to the go line",
         "Select",
         kScript,
         {"SELECT a, b", "FROM titles", "select *", "from orders"},
         2},
        {"a line beginning with a keyword carries the statement on", "Set", kScript, {}},
        {"its kind comes from its first line",
         "Update",
         kScript,
         {"UPDATE t", "SET a = 1", "WHERE b = 2"},
         1},
        {"the include text may stand on any line",
         "Select",
         kScript,
         {"SELECT a, b", "FROM titles"},
         1,
         "TITLES"},
        {"the exclude text on any line keeps the statement away",
         "Select",
         kScript,
         {"select *", "from orders"},
         1,
         "",
         "TITLES"},
        {"or in its header",
         "Select Update",
         kScript,
         {"UPDATE t", "SET a = 1", "WHERE b = 2"},
         1,
         "USER=BOB"},
        {"the header is shown with it",
         "Update Comments",
         kScript,
         {kScript[4], "UPDATE t", "SET a = 1", "WHERE b = 2"},
         2},
        {"the keyword alone on its first line",
         "Select",
         {"SELECT", "*", "FROM t", "go", "SELECT", "go", "SELECTED", "x"},
         {"SELECT", "*", "FROM t"},
         1},
        {"blank lines: inside and after a statement it keeps them, before it they keep the "
         "header",
         "Select Comments",
         {"-- h", "", "SELECT a", "", "FROM t", "", "-- h2"},
         {"-- h", "SELECT a", "", "FROM t", "", "-- h2"},
         3,
         {},
         {},
         {},
         {},
         0,
         std::numeric_limits<std::int64_t>::max(),
         Lines{"-- h", "SELECT a", "", "FROM t", ""}},
        {"a go line ends a statement in any case and with a count",
         "Select",
         {"SELECT 1", "Go", "SELECT 2", "GO 2", "select 3"},
         {"SELECT 1", "SELECT 2", "select 3"}},
        {"All shows every line", "All", kScript, kScript, 7},
        {"the start line pages by statements",
         "Select Update",
         kScript,
         {"UPDATE t", "SET a = 1", "WHERE b = 2", "select *", "from orders"},
         2,
         {},
         {},
         {},
         {},
         1},
    });
}

// Each line written to the text box comes with its line in the log, the
// comment line shown after the last statement too, blank lines after it or not.
TEST(StatementPass, TextLinesComeWithTheirLogLines)
{
    struct Case {
        const char *Name;
        bool Whole;
        Lines Log;
        // Positions in Log counted from 0, one for each line in the text box.
        std::vector<std::int64_t> Expected;
    };
    const Case cases[] = {
        {"a comment at the end, blank lines after it",
         true,
         {"select a", "-- c", "", "", ""},
         {0, 1}},
        {"a comment at the very end", true, {"select a", "-- c"}, {0, 1}},
        {"headers and blank lines inside",
         true,
         {"-- h", "", "SELECT a", "", "FROM t", "", "-- h2", ""},
         {0, 2, 3, 4, 5, 6}},
        {"line by line: a comment at the end", false, {"select a", "-- c"}, {0, 1}},
        {"line by line: a header", false, {"x", "-- h", "select a", "", "-- c"}, {1, 2, 4}},
    };
    for (const Case &c : cases) {
        PassSetup setup;
        setup.Lines = c.Log;
        setup.Options = Boxes("Select Comments");
        setup.Options.WholeChk = c.Whole;
        EXPECT_EQ(RunPass(setup).TextLines, c.Expected) << c.Name;
    }
}

TEST(StatementPass, TextFormHeaderFilters)
{
    // A user picked at the top of the tree: the name is in the text and there is no parent. A
    // picked connection carries its user as the parent instead, as in TabFormEvents.
    const TreeSelection sa{"SA(CORP/SA)", "", false};
    // SA's header in kScript covers the first statement alone. "select *" follows a GO with no
    // header of its own, so it has neither user nor date and fails both filters. The date text is
    // looked for inside the header: "10:00:01" matches the second one's 10:00:01.000.
    RunCases({
        {"the user comes from the header",
         "Select Update",
         kScript,
         {"SELECT a, b", "FROM titles"},
         1,
         {},
         {},
         {},
         sa},
        {"a blank line between header and statement keeps the header's verdict",
         "Select",
         {"-- x USER=SA(CORP/SA) SPID=1,", "", "SELECT a", "FROM t"},
         {"SELECT a", "FROM t"},
         1,
         {},
         {},
         {},
         sa},
        {"a statement after a go line has no header",
         "Select",
         {"-- x USER=SA(CORP/SA) SPID=1,", "SELECT a", "go", "SELECT b"},
         {"SELECT a"},
         1,
         {},
         {},
         {},
         sa},
        {"the date comes from the header",
         "Select Update",
         kScript,
         {"UPDATE t", "SET a = 1", "WHERE b = 2"},
         1,
         {},
         {},
         "10:00:01"},
    });
}

TEST(StatementPass, TextFormFullBox)
{
    const Lines log = {"SELECT 1", "FROM a", "go", "SELECT 2", "FROM b", "go", "SELECT 3"};
    // With room for 3 lines the first statement takes 2 and the second gets 1 line in, while
    // FilteredLines still receives both its lines. With the stop the pass ends there, having found
    // 1. Without it the pass goes on and finds all 3, but shown stays at 1 because a statement cut
    // short does not count.
    RunCases({
        {"the statement that does not fit is neither found nor shown",
         "Select",
         log,
         {"SELECT 1", "FROM a", "SELECT 2"},
         1,
         {},
         {},
         {},
         {},
         0,
         3,
         Lines{"SELECT 1", "FROM a", "SELECT 2", "FROM b"}},
        {"without the stop it is found but not shown",
         "Select NoStop",
         log,
         {"SELECT 1", "FROM a", "SELECT 2"},
         3,
         {},
         {},
         {},
         {},
         0,
         3,
         Lines{"SELECT 1", "FROM a", "SELECT 2", "FROM b", "SELECT 3"},
         1},
    });
}

// Three events over six lines: 0 to 2, 3 alone, and 4 to 5. An event split over lines has its
// figures, domain, login and host on its last line, so its user is not known until that line is
// read.
const Lines kEvents = {
    "SQL\tsa\t9\t5\t2001-02-03\t2001-02-04\tapp\tSELECT a, b",
    "FROM titles",
    "WHERE x = 1\t47\t11\t1\t0\tCORP\tsa\tWS1",
    "CONNECT\tbob\t10\t6\t2001-02-05\t\tapp2\t\t\t\t\t\tHQ\tbob\tWS2",
    "RPC\tbob\t10\t6\t2001-02-06\t2001-02-06\tapp2\tUPDATE t",
    "SET a = 1\t3\t1\t0\t0\tHQ\tbob\tWS2",
};
// Taken from the log's fields 0, 1, 3, 4, 7, 6, 13, 14, 12 and 5, then 8 to 11, counted from 0.
const Row kSelectRow = {"SQL", "sa", "5",   "2001-02-03", "SELECT a, b\nFROM titles\nWHERE x = 1",
                        "app", "sa", "WS1", "CORP",       "2001-02-04",
                        "47",  "11", "1",   "0"};
const Row kConnectRow = {"CONNECT", "bob", "6", "2001-02-05", "", "app2", "bob",
                         "WS2",     "HQ",  "",  "",           "", "",     ""};
const Row kUpdateRow = {"RPC",  "bob", "6",   "2001-02-06", "UPDATE t\nSET a = 1",
                        "app2", "bob", "WS2", "HQ",         "2001-02-06",
                        "3",    "1",   "0",   "0"};

TEST(StatementPass, TabFormEvents)
{
    struct Case {
        const char *name;
        const char *boxes;
        std::vector<Row> grid;
        Lines filtered;
        std::string include{};
        std::optional<TreeSelection> selection{};
    };
    const Lines select(kEvents.begin(), kEvents.begin() + 3);
    // "Set" finds nothing because "SET a = 1" is the second line of the RPC event, whose command
    // begins with UPDATE. A user's name in the tree is made of database user, domain and login in
    // capitals: bob, HQ and bob give "BOB(HQ/BOB)". The "6" under that parent is his connection,
    // which the CONNECT and the RPC event share.
    const Case cases[] = {
        {"one row per event", "All", {kSelectRow, kConnectRow, kUpdateRow}, kEvents},
        {"a continuation line beginning with a keyword is no event", "Set", {}, {}},
        {"kinds and types",
         "Update New",
         {kConnectRow, kUpdateRow},
         {kEvents[3], kEvents[4], kEvents[5]}},
        {"the include text on a continuation line", "All", {kSelectRow}, select, "TITLES"},
        {"the user from the event's last line",
         "All",
         {kConnectRow, kUpdateRow},
         {kEvents[3], kEvents[4], kEvents[5]},
         "",
         TreeSelection{"6", "BOB(HQ/BOB)", true}},
        {"the user's domain and login come from the last line",
         "Select",
         {kSelectRow},
         select,
         "",
         TreeSelection{"SA(CORP/SA)", "", false}},
    };
    for (const Case &c : cases) {
        PassSetup setup;
        setup.Grid = true;
        setup.Lines = kEvents;
        setup.Options = Boxes(std::string("Whole ") + c.boxes);
        setup.Options.IncludeText = c.include;
        setup.Selection = c.selection;
        // No line of this log fits into five bytes, so each one is put together from several
        // reads.
        for (const std::size_t readSize : {std::size_t{BlockReader::kReadSize}, std::size_t{5}}) {
            setup.ReadSize = readSize;
            const PassResult r = RunPass(setup);
            EXPECT_EQ(r.Grid, c.grid) << c.name;
            EXPECT_EQ(r.Filtered, c.filtered) << c.name;
            // An event counts once however many lines it has: the "TITLES" case gives one row, one
            // found and three filtered lines.
            EXPECT_EQ(r.Found, std::int64_t(c.grid.size())) << c.name;
            EXPECT_EQ(r.Shown, std::int64_t(c.grid.size())) << c.name;
        }
    }
}

TEST(StatementPass, TabFormUsersTreeTakesNoContinuationLine)
{
    PassSetup setup;
    setup.Grid = true;
    setup.BuildUsers = true;
    setup.Lines = kEvents;
    setup.Options = Boxes("Whole Select");
    const PassResult r = RunPass(setup);
    // BOB is in the tree although none of his events is a Select, so the boxes do not limit who is
    // listed. His connection 6 occurs in two events and is listed once.
    EXPECT_EQ(r.Users, (Tree{{"SA(CORP/SA)", {"5"}}, {"BOB(HQ/BOB)", {"6"}}}));
    // The window's record is the last event's.
    EXPECT_EQ(r.Record, kUpdateRow);
}

TEST(StatementPass, TabFormFullGridStillBuildsTheTree)
{
    PassSetup setup;
    setup.Grid = true;
    setup.BuildUsers = true;
    for (int i = 0; i < 600; ++i) {
        setup.Lines.push_back("SQL\tu" + std::to_string(i) + "\t1\t2\t3\t4\tapp\tSELECT a");
        setup.Lines.push_back("FROM t\t1\t2\t3\t4\tD\tL\tT");
    }
    setup.Options = Boxes("Whole Select");
    const PassResult r = RunPass(setup);
    EXPECT_EQ(r.Grid.size(), 500u);
    // The 500th event fills the grid, and the pass stops before counting it, so both counts are
    // 499. Its row and its lines are written all the same: 500 rows, and 500 events of two lines
    // make 1000 filtered lines.
    EXPECT_EQ(r.Shown, 499);
    EXPECT_EQ(r.Found, 499);
    EXPECT_EQ(r.Filtered.size(), 1000u);
    // The 100 events after the stop still add their users.
    EXPECT_EQ(r.Users.size(), 600u);
    // The record stays as the stop left it.
    EXPECT_EQ(r.Record[kDbUserCol], "u499");
}

// Without multi-line statements, blank lines and texts that a header holds,
// the statement is the line: both passes agree on every output.
TEST(StatementPass, OneLineStatementsAsLines)
{
    // "FOO", the include text used below, stands in no header. If it did, the whole-statement pass
    // would take the statement under that header for the header's sake, while the line pass would
    // look at the line alone.
    const Lines text = {"-- 2001-02-03 NEW CONNECTION USER=JOE(D/L) SPID=1,",
                        "SELECT * FROM FOO",
                        "go",
                        "-- 2001-02-03 NOTE",
                        "UPDATE FOO",
                        "-- 1999-12-31 DISCONNECTION",
                        "DELETE X",
                        "-- FILTER STARTED USER=BOB(D/X) SPID=10,",
                        "SET A",
                        "-- end"};
    const Lines tab = {
        "CONNECT\tjoe\tx\t1\t2001-02-03\tf\tapp\tselect * from foo\t8\t9\t10\t11\td\tl\tt1",
        "SQL\tbob\tx\t10\t1999-12-31\tf\tapp\tupdate foo", "DISCONNECT\tjoe\tx\t1",
        "RPC\tjoe\tx\t21\t2001-02-03\tf\tapp\tdelete foo\t8\t9\t10\t11\td\tl\tt1"};
    // Seven box sets, two forms, two include texts and with or without a user make 56 setups, each
    // run by both passes.
    for (const char *boxes :
         {"Select", "Select Comments", "All", "Rev", "New End", "Comments", "Update Rev NoStop"})
        for (const bool grid : {false, true})
            for (const char *include : {"", "FOO"})
                for (const bool user : {false, true}) {
                    PassSetup setup;
                    setup.Grid = grid;
                    setup.Lines = grid ? tab : text;
                    setup.Options = Boxes(boxes);
                    setup.Options.IncludeText = include;
                    setup.Options.DateText = user ? "2001" : "";
                    if (user)
                        setup.Selection = TreeSelection{"JOE(D/L)", "", false};
                    setup.BuildUsers = !user;
                    // Small enough that "All" without a user overfills the text box with its ten
                    // lines, so both passes must also agree on where they stop.
                    setup.Capacity = 4;
                    const PassResult lines = RunPass(setup);
                    // None of the box sets above ticks "Whole", so the first run goes line by line
                    // and this flag is the one thing that differs in the second.
                    setup.Options.WholeChk = true;
                    const PassResult whole = RunPass(setup);
                    const std::string name = std::string(boxes) + (grid ? " grid" : " text") +
                                             " include '" + include + "'" + (user ? " user" : "");
                    EXPECT_EQ(whole.Text, lines.Text) << name;
                    EXPECT_EQ(whole.TextLines, lines.TextLines) << name;
                    EXPECT_EQ(whole.Grid, lines.Grid) << name;
                    EXPECT_EQ(whole.Filtered, lines.Filtered) << name;
                    EXPECT_EQ(whole.Found, lines.Found) << name;
                    EXPECT_EQ(whole.Shown, lines.Shown) << name;
                    EXPECT_EQ(whole.Users, lines.Users) << name;
                    EXPECT_EQ(whole.Record, lines.Record) << name;
                }
}

} // namespace
