/*
 * Runs the filter pass over small made-up logs and checks what comes out: text box lines or grid
 * rows, the filtered lines, the users tree and the found and shown counts. Most text-form tests
 * are tables of cases that go through one helper, which fills a setup, runs the pass and compares
 * the results. Tests that need to see the state after an exception or a second run build the pass
 * by hand, so that the record, users and filtered lines stay in the test's own hands. The expected
 * values fix the order in which the pass stores, writes and counts a line, which shows mainly
 * where it stops early.
 */
#include "options_helpers.h"
#include "pass_harness.h"
#include "store/io_error.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

std::string Numbered(const char *prefix, int n)
{
    return prefix + std::to_string(n);
}

// The numbers start at `from`, so Repeat("select ", 15, 10) gives "select 10" to "select 24", the
// tail of a log made with Repeat("select ", 25).
Lines Repeat(const char *prefix, int count, int from = 0)
{
    Lines out;
    for (int i = from; i < from + count; ++i)
        out.push_back(Numbered(prefix, i));
    return out;
}

// Fits only setups in the text form, because it also requires the grid to stay empty. The checks
// are EXPECT, so one wrong case reports all its differences and the cases after it still run; the
// name tells them apart.
void ExpectPass(const PassSetup &setup, const Lines &text, const Lines &filtered,
                std::int64_t found, std::int64_t shown, const std::string &name)
{
    const PassResult r = RunPass(setup);
    EXPECT_EQ(r.Text, text) << name;
    EXPECT_EQ(r.Filtered, filtered) << name;
    EXPECT_EQ(r.Found, found) << name;
    EXPECT_EQ(r.Shown, shown) << name;
    EXPECT_TRUE(r.Grid.empty()) << name;
}

// One row of a table test. Members left out keep defaults that filter nothing, so a case names
// only what it is about.
struct TextCase {
    const char *name;
    const char *boxes = "";
    Lines lines{};
    std::string include{}, exclude{}, date{};
    std::int32_t start = 0;
    std::optional<TreeSelection> selection{};
    // With this default the text box never fills up, so only cases that set a capacity can meet a
    // refused line.
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    Lines text{};
    // Unless given: FilteredLines equal the text box, and both counts its size.
    std::optional<Lines> filtered{};
    // A negative value means "not given", so that an expected count of 0 can still be stated.
    std::int64_t found = -1, shown = -1;
};

// Each case gets a fresh setup, so no option, selection or capacity leaks from one row to the
// next.
void RunTextCases(const std::vector<TextCase> &cases)
{
    for (const auto &c : cases) {
        PassSetup setup;
        setup.Lines = c.lines;
        setup.Options = Boxes(c.boxes);
        setup.Options.IncludeText = c.include;
        setup.Options.ExcludeText = c.exclude;
        setup.Options.DateText = c.date;
        setup.Options.StartLine = c.start;
        setup.Selection = c.selection;
        setup.Capacity = c.capacity;
        const auto size = static_cast<std::int64_t>(c.text.size());
        // The defaults say that every line shown was also found and kept. A case overrides them
        // where the three part: with a capacity of 3 and five matches under NoStop, the text holds
        // 3 lines, filtered 5, found is 5 and shown is 3.
        ExpectPass(setup, c.text, c.filtered.value_or(c.text), c.found < 0 ? size : c.found,
                   c.shown < 0 ? size : c.shown, c.name);
    }
}

// Six combinations, both forms with three sets of boxes. With no line read there is also no
// comment line pending, so "Comments" must not write one at the end.
TEST(FilterPass, EmptyLog)
{
    for (bool grid : {false, true})
        for (const char *boxes : {"", "All Comments", "Rev Comments"}) {
            PassSetup setup;
            setup.Grid = grid;
            setup.BuildUsers = true;
            setup.Options = Boxes(boxes);
            const PassResult r = RunPass(setup);
            EXPECT_TRUE(r.Text.empty() && r.Grid.empty() && r.Filtered.empty() && r.Users.empty());
            EXPECT_EQ(r.Found, 0);
            EXPECT_EQ(r.Shown, 0);
        }
}

TEST(FilterPass, KindsHeadersAndTextFilters)
{
    // Only the last comment line before a selected line is its header: "-- c3" gives way to "--
    // c4", and "-- c2" is dropped because "update b" is not selected. The text filters judge the
    // selected line, not its header. A comment line still pending when the log ends is shown and
    // counted but not put among the filtered lines, hence the cases that give `filtered` apart
    // from `text`.
    RunTextCases({
        {.name = "no box", .lines = {"select a", "-- c"}, .text = {}},
        {.name = "Reverse alone",
         .boxes = "Rev",
         .lines = {"  select a ", "", "-- c"},
         .text = {"select a", "", "-- c"}},
        {.name = "headers before selected lines",
         .boxes = "SELECT Comments",
         .lines = {"-- c1", "select a", "-- c2", "update b", "-- c3", "  -- c4 ", "select c",
                   "select d"},
         .text = {"-- c1", "select a", "-- c4", "select c", "select d"}},
        {.name = "include does not keep a header away",
         .boxes = "SELECT Comments",
         .lines = {"-- no", "select foo", "-- foo", "select bar"},
         .include = "FOO",
         .text = {"-- no", "select foo"}},
        {.name = "exclude does not keep a header away",
         .boxes = "SELECT Comments",
         .lines = {"-- bar", "select foo", "-- x", "select bar"},
         .exclude = "BAR",
         .text = {"-- bar", "select foo"}},
        {.name = "include text taken as typed",
         .boxes = "SELECT",
         .lines = {"select foo"},
         .include = "foo",
         .text = {}},
        {.name = "log ending in a comment line",
         .boxes = "SELECT Comments",
         .lines = {"select a", "-- trailing"},
         .text = {"select a", "-- trailing"},
         .filtered = Lines{"select a"}},
        {.name = "trailing comment line shown whatever the filters say",
         .boxes = "SELECT Comments",
         .lines = {"select a", "-- trailing"},
         .include = "ZZZ",
         .text = {"-- trailing"},
         .filtered = Lines{}},
        {.name = "comment line shown by Comments is not shown again at the end",
         .boxes = "Comments",
         .lines = {"select a", "-- c"},
         .text = {"-- c"}},
        {.name = "Reverse inverts only the kind",
         .boxes = "SELECT Rev",
         .lines = {"select t1", "update t1", "update t2", "-- t1 note", "-- t2"},
         .include = "T1",
         .text = {"update t1", "-- t1 note"}},
    });
}

TEST(FilterPass, RegularExpressionTexts)
{
    // Word boundaries let "id" and "Id" through but not "idx". With both texts set a line must
    // match the first and not the second: "x=12" falls to the exclude text, "select b" to the
    // include text, and their headers go with them. Without the Regex box the backslashes are
    // ordinary characters, so only the line that contains them matches.
    RunTextCases({
        {.name = "include as an expression, case ignored",
         .boxes = "All Regex",
         .lines = {"select id from t", "select idx from t", "-- Id 7"},
         .include = R"(\bid\b)",
         .text = {"select id from t", "-- Id 7"}},
        {.name = "exclude as an expression",
         .boxes = "SELECT Regex",
         .lines = {"select a from t1", "select b from t22", "select c from t3"},
         .exclude = R"(t\d\d)",
         .text = {"select a from t1", "select c from t3"}},
        {.name = "both at once, headers as with literal texts",
         .boxes = "SELECT Comments Regex",
         .lines = {"-- h1", "select a where x=1", "-- h2", "select a where x=12", "-- h3",
                   "select b where x=3"},
         .include = "^select a",
         .exclude = "=\\d{2}",
         .text = {"-- h1", "select a where x=1"}},
        {.name = "unticked, the same text is literal",
         .boxes = "All",
         .lines = {"select id from t", "a \\BID\\B b"},
         .include = R"(\BID\B)",
         .text = {"a \\BID\\B b"}},
    });
}

// The expression is searched in the whole tab-delimited line. A tab is no word character, so "sa"
// between tabs has a boundary on both sides, while in "nosa" it has none in front.
TEST(FilterPass, RegularExpressionOnTheRecordLines)
{
    PassSetup setup;
    setup.Grid = true;
    setup.Options = Boxes("All Regex");
    setup.Options.IncludeText = R"(\bsa\b)";
    setup.Lines = {"CONNECT\tsa\t1", "CONNECT\tnosa\t2", "SELECT\tSA\t3"};
    const PassResult r = RunPass(setup);
    EXPECT_EQ(r.Filtered, (Lines{"CONNECT\tsa\t1", "SELECT\tSA\t3"}));
}

TEST(FilterPass, InvalidExpressionRunsNoPass)
{
    // Each text is made invalid in turn while the other stays empty, so an error in either one
    // alone must end the run.
    for (const char *field : {"include", "exclude"}) {
        PassSetup setup;
        setup.Options = Boxes("All Regex");
        (field[0] == 'i' ? setup.Options.IncludeText : setup.Options.ExcludeText) = "(a";
        setup.Lines = {"a", "b"};
        // Owned by the test rather than by RunPass, so it can still be looked at after the
        // exception. It must be empty: the expression fails before any line is written.
        FakeOutput output;
        EXPECT_THROW(RunPass(setup, output), InvalidExpression) << field;
        EXPECT_TRUE(output.Text.empty()) << field;
    }
}

TEST(FilterPass, CommentLineWrittenAsALineIsNoHeaderAfterwards)
{
    // A comment line that was itself selected has already been written, so heading the next line
    // with it would show "-- c" twice. In the last case the start line uses up "-- c" as the one
    // match to skip; it was never written, so it stays pending and appears above "select x".
    RunTextCases({
        {.name = "selected through Reverse",
         .boxes = "SELECT Comments Rev",
         .lines = {"-- c", "update x"},
         .text = {"-- c", "update x"}},
        {.name = "selected through All",
         .boxes = "All SELECT Comments",
         .lines = {"-- c", "select x"},
         .text = {"-- c", "select x"}},
        {.name = "a skipped comment line still heads the next line",
         .boxes = "All SELECT Comments",
         .lines = {"-- c", "select x"},
         .start = 1,
         .text = {"-- c", "select x"}},
    });
}

TEST(FilterPass, UserSelectedInTheTextForm)
{
    // A comment line naming a user decides for itself and for the one line after it. "select x"
    // therefore passes for JOE and "select y" does not. The empty line uses up the verdict of the
    // last comment line, which leaves "select w" out.
    const Lines log = {
        "select first",                             // before any comment line: may pass
        "select second",                            //
        "-- new connection USER=joe(d/l) SPID=51,", // the user's
        "select x",                                 //
        "select y",                                 // second line after the comment
        "-- USER=BOB(D/L) SPID=6,",                 //
        "select z",                                 //
        "-- USER=JOE(D/L) SPID=5,",                 //
        "",                                         // takes the comment line's verdict
        "select w",                                 //
    };
    // With false the first text is a user. The cases with true put a connection number there and
    // its user second, and both must match: connection 6 belongs to BOB in this log, so asking for
    // it under JOE leaves only "select first".
    const TreeSelection joe{"JOE(D/L)", "", false};
    RunTextCases({
        {.name = "SELECT and a user",
         .boxes = "SELECT Comments",
         .lines = log,
         .selection = joe,
         .text = {"select first", "-- new connection USER=joe(d/l) SPID=51,", "select x"}},
        {.name = "All and a user",
         .boxes = "All",
         .lines = log,
         .selection = joe,
         .text = {"select first", "-- new connection USER=joe(d/l) SPID=51,", "select x",
                  "-- USER=JOE(D/L) SPID=5,", ""}},
        {.name = "connection 5 matches SPID=51 too",
         .boxes = "SELECT",
         .lines = log,
         .selection = TreeSelection{"5", "joe(d/l)", true},
         .text = {"select first", "select x"}},
        {.name = "another connection",
         .boxes = "SELECT",
         .lines = log,
         .selection = TreeSelection{"6", "JOE(D/L)", true},
         .text = {"select first"}},
    });
}

TEST(FilterPass, DateRegionOfCommentLines)
{
    // Twenty characters put "ab" at places 21 and 22 after "-- ", the last two that are read. One
    // more "x" moves the "b" to place 23, and the line no longer matches.
    const std::string x20(20, 'x');
    // The date is looked for only in comment lines, so "select b 2001-02" fails in spite of its
    // own text. In the notes case the verdict of the header with a SPID reaches through the note
    // to the select after it, both when it passes and when it fails.
    RunTextCases({
        {.name = "date in the comment line before",
         .boxes = "All",
         .lines = {"-- 2001-02-03 10:00:00.000 x SPID=1,", "select a", "select b 2001-02",
                   "-- 1999-12-31 10:00:00.000 2001-02-03 SPID=1,", "select c", "select 2001-02"},
         .date = "2001-02",
         .text = {"-- 2001-02-03 10:00:00.000 x SPID=1,", "select a"}},
        {.name = "the region is the 22 characters after the marker",
         .boxes = "All",
         .lines = {"-- " + x20 + "ab ID=1", "-- " + x20 + "xab ID=1", "--ab", "--  ab ID=1"},
         .date = "AB",
         .text = {"-- " + x20 + "ab ID=1", "--  ab ID=1"}},
        // A note (no connection named) keeps the verdict of the header before.
        {.name = "a note's date is not read",
         .boxes = "All",
         .lines = {"-- 2001-02-03 SPID=1,", "-- 1999-12-31 note", "select a",
                   "-- 1999-12-31 SPID=1,", "-- 2001-02-03 note", "select b"},
         .date = "2001-02",
         .text = {"-- 2001-02-03 SPID=1,", "-- 1999-12-31 note", "select a"}},
    });
}

TEST(FilterPass, StartLineSkipsMatches)
{
    const Lines selects = Repeat("select ", 25);
    // Skipped matches are not counted either: 10 of 25 leaves found and shown at 15. Headers do
    // not use up the start line. With a start of 2, "select 1" and "select 2" are skipped and
    // writing begins at "-- c3"; had "-- c1" counted as a match, "select 2" would have been
    // written.
    RunTextCases({
        {.name = "10 of 25",
         .boxes = "SELECT",
         .lines = selects,
         .start = 10,
         .text = Repeat("select ", 15, 10)},
        {.name = "start beyond the matches",
         .boxes = "SELECT",
         .lines = selects,
         .start = 25,
         .text = {}},
        {.name = "negative start",
         .boxes = "SELECT",
         .lines = {"select a"},
         .start = -3,
         .text = {"select a"}},
        {.name = "a header counts once writing has begun",
         .boxes = "SELECT Comments",
         .lines = {"-- c1", "select 1", "-- c2", "select 2", "-- c3", "select 3", "-- c4",
                   "select 4"},
         .start = 1,
         .text = {"-- c2", "select 2", "-- c3", "select 3", "-- c4", "select 4"}},
        {.name = "no header while skipping",
         .boxes = "SELECT Comments",
         .lines = {"-- c1", "select 1", "-- c2", "select 2", "-- c3", "select 3"},
         .start = 2,
         .text = {"-- c3", "select 3"}},
    });
}

TEST(FilterPass, TextBoxThatRefusesLines)
{
    const Lines selects = Repeat("select ", 5);
    // A line joins the filtered lines before the box is asked to take it, and is counted only
    // afterwards. With room for 3 the fourth select is therefore kept but not counted, and the
    // pass stops there: filtered 4, found 3, shown 3. A refused header stops the pass in the same
    // way, before its select is reached. A trailing comment line that is refused changes neither
    // the counts nor the filtered lines.
    RunTextCases({
        {.name = "stop on full box",
         .boxes = "SELECT",
         .lines = selects,
         .capacity = 3,
         .text = Repeat("select ", 3),
         .filtered = Repeat("select ", 4)},
        {.name = "no stop",
         .boxes = "SELECT NoStop",
         .lines = selects,
         .capacity = 3,
         .text = Repeat("select ", 3),
         .filtered = selects,
         .found = 5,
         .shown = 3},
        {.name = "header refused: the end step's line is not counted",
         .boxes = "SELECT Comments",
         .lines = {"-- c", "select a", "-- d", "select b"},
         .capacity = 2,
         .text = {"-- c", "select a"},
         .filtered = Lines{"-- c", "select a", "-- d"}},
        {.name = "trailing comment line refused",
         .boxes = "SELECT Comments NoStop",
         .lines = {"select a", "-- trailing"},
         .capacity = 1,
         .text = {"select a"}},
        {.name = "a box that takes nothing",
         .boxes = "All",
         .lines = {"a", "b"},
         .capacity = 0,
         .text = {},
         .filtered = Lines{"a"}},
    });
}

TEST(FilterPass, FoundCountShownAtEveryHundred)
{
    FakeOutput output;
    PassSetup setup;
    setup.Lines = Repeat("select ", 250);
    setup.Options = Boxes("SELECT");
    RunPass(setup, output);
    // 250 matches give two reports, at 100 and at 200. The 50 left over give none.
    EXPECT_EQ(output.FoundShown,
              (std::vector<std::pair<std::int64_t, std::size_t>>{{100, 100}, {200, 200}}));
}

// A record line of 16 fields, so that an empty "Terminal Id" is present.
std::string Record(const std::string &type, const std::string &user, const std::string &id,
                   const std::string &date, const std::string &command,
                   const std::string &terminal = "t", const std::string &domain = "dom",
                   const std::string &login = "log")
{
    // The order here is that of the log, not of the grid: the third field, "x", appears in no row,
    // and "end" and "app" change places with others. The field after the terminal keeps an empty
    // terminal from being the end of the line.
    return type + "\t" + user + "\tx\t" + id + "\t" + date + "\tend\tapp\t" + command +
           "\t8\t9\t10\t11\t" + domain + "\t" + login + "\t" + terminal + "\t15";
}

TEST(FilterPass, GridRowsAndFilteredLines)
{
    PassSetup setup;
    setup.Grid = true;
    setup.Options = Boxes("SELECT");
    // The spaces around the first record must be gone from both its first cell and its filtered
    // line. The second line has four fields and leaves the rest to the line before. The third is
    // not selected, but still updates the record.
    setup.Lines = {"  " + Record("Exec", "Joe", "5", "2001", "select *") + " ", "exec\tbob\tx\t7",
                   Record("Exec", "Joe", "5", "2001", "update t")};
    const PassResult r = RunPass(setup);
    ASSERT_EQ(r.Grid.size(), 2u);
    EXPECT_EQ(r.Grid[0], (Row{"Exec", "Joe", "5", "2001", "select *", "app", "log", "t", "dom",
                              "end", "8", "9", "10", "11"}));
    // The short line keeps the command of the line before, and is selected by it.
    EXPECT_EQ(r.Grid[1], (Row{"exec", "bob", "7", "2001", "select *", "app", "log", "t", "dom",
                              "end", "8", "9", "10", "11"}));
    EXPECT_EQ(r.Filtered,
              (Lines{Record("Exec", "Joe", "5", "2001", "select *"), "exec\tbob\tx\t7"}));
    EXPECT_EQ(r.Found, 2);
    EXPECT_EQ(r.Shown, 2);
    EXPECT_TRUE(r.Text.empty());
    // The record carries the last line into the next pass.
    EXPECT_EQ(r.Record[kCommandCol], "update t");
}

TEST(FilterPass, GridStopsAt500Rows)
{
    PassSetup setup;
    setup.Grid = true;
    for (int i = 0; i < 600; ++i)
        setup.Lines.push_back(Record("x", "u", std::to_string(i), "d", "select *"));
    setup.Options = Boxes("SELECT");
    const PassResult stopped = RunPass(setup);
    EXPECT_EQ(stopped.Grid.size(), 500u);
    EXPECT_EQ(stopped.Grid.back()[kIdCol], "499");
    // The row that fills the grid is written and kept among the filtered lines, but the pass stops
    // before counting it. So 500 rows go with counts of 499.
    EXPECT_EQ(stopped.Found, 499);
    EXPECT_EQ(stopped.Shown, 499);
    EXPECT_EQ(stopped.Filtered.size(), 500u);

    // The same lines without the stop: nothing cuts the count short, and all four numbers agree at
    // 600.
    setup.Options = Boxes("SELECT NoStop");
    const PassResult all = RunPass(setup);
    EXPECT_EQ(all.Grid.size(), 600u);
    EXPECT_EQ(all.Found, 600);
    EXPECT_EQ(all.Shown, 600);
    EXPECT_EQ(all.Filtered.size(), 600u);
}

TEST(FilterPass, GridFilters)
{
    struct Case {
        const char *name;
        const char *boxes;
        std::string include, date;
        std::optional<TreeSelection> selection;
        // Several records share the id "1", so the expected list also depends on how many rows are
        // shown and in what order.
        std::vector<std::string> ids; // of the rows shown
    };
    // The ids in log order are 2, 1, 10, 21, 31, 1, 1. The last two differ from the first "1" in
    // one point each: bob is another user, and "other" another domain.
    const Lines log = {
        // A comment line with a kind; before the first event, a line of its own.
        Record("-- c", "joe", "2", "2001-02-03", "select x"),
        Record("connect", "joe", "1", "2001-02-03", "select a"),
        Record("SQL", "bigjoe", "10", "2001-02-04", "update b"),
        Record("SQL", "joe", "21", "1999-12-31", "set c", ""),
        "SQL\tjoe\tx\t31", // keeps the date, domain and login before
        Record("SQL", "bob", "1", "2001-02-03", "select d"),
        Record("SQL", "joe", "1", "2001-02-03", "select e", "t", "other"),
    };
    const Case cases[] = {
        {"date", "All", "", "2001-02", std::nullopt, {"2", "1", "10", "1", "1"}},
        {"date carried over", "All", "", "1999", std::nullopt, {"21", "31"}},
        {"user, by substring",
         "All",
         "",
         "",
         TreeSelection{"joe(dom/log)", "", false},
         {"2", "1", "10", "21", "31"}},
        {"connection 1 matches 10, 21 and 31",
         "All",
         "",
         "",
         TreeSelection{"1", "JOE(DOM/LOG)", true},
         {"1", "10", "21", "31"}},
        {"empty selection filters by none",
         "All",
         "",
         "",
         TreeSelection{"", "", false},
         {"2", "1", "10", "21", "31", "1", "1"}},
        {"comment line with a kind", "SELECT", "", "", std::nullopt, {"2", "1", "1", "1"}},
        {"comment line with a kind and an include text",
         "SELECT",
         "JOE",
         "",
         std::nullopt,
         {"1", "1"}},
        {"event type", "New", "", "", std::nullopt, {"1"}},
    };
    for (const auto &c : cases) {
        PassSetup setup;
        setup.Grid = true;
        setup.Lines = log;
        setup.Options = Boxes(c.boxes);
        setup.Options.IncludeText = c.include;
        setup.Options.DateText = c.date;
        setup.Selection = c.selection;
        const PassResult r = RunPass(setup);
        std::vector<std::string> ids;
        for (const auto &row : r.Grid)
            ids.push_back(row[kIdCol]);
        EXPECT_EQ(ids, c.ids) << c.name;
    }
}

TEST(FilterPass, BuildingUsers)
{
    PassSetup setup;
    setup.BuildUsers = true;
    setup.Options = Boxes("All");
    // A selection does not filter a pass that builds the tree.
    setup.Selection = TreeSelection{"NOBODY)", "", false};
    setup.Lines = {"-- new connection user=a) spid=1,",     "-- disconnection USER=B) SPID=2,",
                   "-- filter started USER=C) SPID=3,",     "select USER=D) SPID=4,",
                   "-- active connections USER=A) SPID=5,", "-- USER=E) SPID=6,"};
    const PassResult r = RunPass(setup);
    // Only new, existing and filter-start connection lines feed the tree. The disconnection, the
    // select with a USER in it and the plain comment line add nothing. Names are put in capitals,
    // so "a)" and "A)" become one user with two connections.
    EXPECT_EQ(r.Users, (Tree{{"A)", {"1", "5"}}, {"C)", {"3"}}}));
    EXPECT_EQ(r.Text.size(), setup.Lines.size());

    // Tab-delimited: a record with an empty "Terminal Id" adds nothing.
    setup.Grid = true;
    setup.Lines = {Record("x", "joe", "5", "d", "c", ""), Record("x", "joe", "6", "d", "c"),
                   "x\tjoe\tx\t7", Record("x", "", "8", "d", "c")};
    // Connection 7 comes from a short line that takes terminal, domain and login from the record
    // before it. The record without a user is left out like the one without a terminal. Nothing of
    // the first run's tree may remain.
    EXPECT_EQ(RunPass(setup).Users, (Tree{{"JOE(DOM/LOG)", {"6", "7"}}}));
}

TEST(FilterPass, EarlyStopStillCollectsEveryUser)
{
    PassSetup text;
    text.BuildUsers = true;
    text.Options = Boxes("SELECT");
    text.Capacity = 2;
    // "select 3" is refused by the full box and ends the writing. The two connections after it
    // must still reach the tree, one as a new user and one under the user already there.
    text.Lines = {"-- new connection USER=A) SPID=1,",
                  "select 1",
                  "select 2",
                  "select 3",
                  "-- new connection USER=B) SPID=2,",
                  "-- new connection USER=A) SPID=3,"};
    const PassResult t = RunPass(text);
    EXPECT_EQ(t.Text, (Lines{"select 1", "select 2"}));
    EXPECT_EQ(t.Users, (Tree{{"A)", {"1", "3"}}, {"B)", {"2"}}}));

    PassSetup grid;
    grid.Grid = true;
    grid.BuildUsers = true;
    grid.Options = Boxes("SELECT");
    for (int i = 0; i < 520; ++i)
        grid.Lines.push_back(Record("x", "u", std::to_string(i), "d", "select *"));
    // The lines after the stop must go on carrying fields over: "late" has an empty terminal and
    // "later" inherits it, so neither is added. "latest" brings its own terminal and is.
    grid.Lines.push_back(Record("x", "late", "1", "d", "update", "", "dom2"));
    grid.Lines.push_back("x\tlater\tx\t2"); // inherits the empty terminal of the line before
    grid.Lines.push_back("x\tlatest\tx\t3\td\te\tapp\tupdate\t8\t9\t10\t11\tdom3\tlog3\tt3");
    const PassResult g = RunPass(grid);
    EXPECT_EQ(g.Grid.size(), 500u);
    ASSERT_EQ(g.Users.size(), 2u);
    EXPECT_EQ(g.Users[0].first, "U(DOM/LOG)");
    // 500 connections come from the rows shown and 20 from the records after the stop.
    EXPECT_EQ(g.Users[0].second.size(), 520u);
    EXPECT_EQ(g.Users[1], (Tree::value_type{"LATEST(DOM3/LOG3)", {"3"}}));
    // The record is the one of the line at which the pass stopped.
    EXPECT_EQ(g.Record, g.Grid.back());
}

// Cancelled while it collects the users after the stop: the record is still
// the one of the line at which the pass stopped.
TEST(FilterPass, CancelWhileCollectingUsersKeepsTheRecord)
{
    // Every line has its own user, so the number of users tells how many lines were read for the
    // tree. The log must be long enough for a pause to come after row 500.
    std::vector<std::string> lines;
    for (int i = 0; i < 10000; ++i)
        lines.push_back(Record("x", "u" + std::to_string(i), std::to_string(i), "d", "select *"));
    const auto log = LogOf(lines);
    FakeOutput output;
    const PassOptions options{Boxes("SELECT")};
    output.OnPause = [] { return PassOutput::Pause::Cancel; };
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    // The record, users and filtered lines are handed in and stay readable after Run has thrown.
    FilterPass pass({log, true, true, record, users, filtered}, options, output);
    EXPECT_THROW(pass.Run(), OperationCancelled);
    ASSERT_EQ(output.Grid.size(), 500u);
    EXPECT_EQ(record.RecordCols, output.Grid.back());
    // The copy in capitals must go back together with the record itself. User u499 belongs to the
    // 500th row, at which the pass stopped.
    EXPECT_EQ(record.RecordColsUpper[kDbUserCol], "U499");
    // More users than rows shows that the cancel came during the collecting and not before the
    // stop; otherwise the checks above would prove nothing.
    EXPECT_GT(users.Users().size(), 500u);
}

TEST(FilterPass, CancelGivesUpWithWhatWasWritten)
{
    const auto log = LogOf(Repeat("select ", 10000));
    FakeOutput output;
    const PassOptions options{Boxes("SELECT")};
    output.OnPause = [] { return PassOutput::Pause::Cancel; };
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    FilterPass pass({log, false, false, record, users, filtered}, options, output);
    EXPECT_THROW(pass.Run(), OperationCancelled);
    // Where the first pause falls is left open: some lines must have been written and some not.
    // What has to hold at any such point is that text, both counts and filtered lines agree.
    EXPECT_GT(pass.FoundCount(), 0);
    EXPECT_LT(pass.FoundCount(), 10000);
    EXPECT_EQ(pass.FoundCount(), static_cast<std::int64_t>(output.Text.size()));
    EXPECT_EQ(pass.ShownCount(), pass.FoundCount());
    EXPECT_EQ(filtered.Count(), pass.FoundCount());
}

TEST(FilterPass, RunningTheSamePassAgainStartsFromScratch)
{
    const auto log = LogOf({"-- c", "select a", "-- d"});
    const PassOptions options{Boxes("SELECT Comments")};
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    FakeOutput first;
    FilterPass pass({log, false, false, record, users, filtered}, options, first);
    pass.Run();
    EXPECT_EQ(first.Text, (Lines{"-- c", "select a", "-- d"}));
    EXPECT_EQ(pass.FoundCount(), 3);
    // The output is the test's own and only collects, so it is emptied by hand. The counts, the
    // pending comment line and the filtered lines are for Run to reset; a count carried over would
    // give 6 instead of 3.
    first.Text.clear();
    pass.Run();
    EXPECT_EQ(first.Text, (Lines{"-- c", "select a", "-- d"}));
    EXPECT_EQ(pass.FoundCount(), 3);
    EXPECT_EQ(pass.ShownCount(), 3);
    EXPECT_EQ(EntriesOf(filtered), (Lines{"-- c", "select a"}));
}

TEST(FilterPass, FilteredLinesOutliveTheLog)
{
    FilteredLines filtered;
    {
        // The test's hold on the log ends with this block, as do the options, record and output.
        // The texts read after it must depend on none of them.
        auto log = LogOf({"  select a  ", "update b", "select c\t"});
        const PassOptions options{Boxes("SELECT")};
        FakeOutput output;
        TraceRecord record;
        UsersTree users;
        FilterPass({log, false, false, record, users, filtered}, options, output).Run();
    }
    EXPECT_EQ(EntriesOf(filtered), (Lines{"select a", "select c"}));
}

} // namespace
