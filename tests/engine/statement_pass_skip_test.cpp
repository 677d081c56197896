// Whole statements with an include text: the pass goes over the statements
// that cannot hold it without looking at them, and must find what looking at
// every one finds. Each log is read in blocks of several sizes, so that
// statements cross block ends.
#include <gtest/gtest.h>

#include "options_helpers.h"
#include "pass_harness.h"
#include "statements.h"
#include "store/io_error.h"

namespace {

// Holds the whole-statement pass to a reference run over the same log and options. RunCases turns
// each SkipCase into a pass setup, checks the reference against the handwritten lines, then runs
// the pass once per read size and compares rows, counts and the final record as well as the lines
// found. Two tests feed it tables, one for the text form and one for the tab form. The last test
// fills the grid and starts a second pass from the record the first one left.
struct SkipCase {
    const char *name;
    bool grid;
    std::vector<std::string> lines;
    const char *boxes;
    // Given in capitals while most logs hold it in lower case, so these hits also show that case
    // is ignored.
    const char *include;
    std::vector<std::string> filtered; // the lines found
    const char *date = "";
};

// The read size and the capacity are not handed over, so one reference result serves for every
// read size.
reference::WholeOutput Reference(const PassSetup &s)
{
    reference::WholeInput in;
    in.Lines = s.Lines;
    in.Grid = s.Grid;
    in.Options = s.Options;
    in.Record = s.Record;
    return reference::WholeStatements(in);
}

void RunCases(const std::vector<SkipCase> &cases)
{
    for (const SkipCase &c : cases) {
        PassSetup setup;
        setup.Grid = c.grid;
        setup.Lines = c.lines;
        // The blank after NoStop keeps it apart from the case's first box name. A case names just
        // the boxes it adds.
        setup.Options = Boxes(std::string("Whole NoStop ") + c.boxes);
        setup.Options.IncludeText = c.include;
        setup.Options.DateText = c.date;
        // Each column starts with a value of its own, so one that no event has set, or that was
        // filled from the wrong field, shows up when rows and records are compared.
        setup.Record = {"t0", "u0", "s0", "d0", "c0", "a0", "h0", "n0", "l0", "o0"};
        const reference::WholeOutput want = Reference(setup);
        // The reference must first give the handwritten lines; otherwise a mistake it shared with
        // the pass would go unseen.
        EXPECT_EQ(want.Filtered, c.filtered) << c.name << ": the reference";
        // Reads of one byte split every line end and tab sequence; 7 and 40 end at odd places
        // inside lines. The elements must all be std::size_t, because the loop deduces a single
        // type from the list.
        for (const std::size_t readSize : {std::size_t{1}, std::size_t{7}, std::size_t{40},
                                           std::size_t{BlockReader::kReadSize}}) {
            setup.ReadSize = readSize;
            const PassResult got = RunPass(setup);
            const std::string where =
                std::string(c.name) + ", reads of " + std::to_string(readSize);
            EXPECT_EQ(got.Filtered, want.Filtered) << where;
            EXPECT_EQ(got.Text, want.Text) << where;
            EXPECT_EQ(got.Grid, want.Grid) << where;
            EXPECT_EQ(got.Found, want.Found) << where;
            EXPECT_EQ(got.Shown, want.Shown) << where;
            // Events passed over must still leave their columns here, since a later pass can start
            // from this record.
            EXPECT_EQ(got.Record, want.Record) << where;
        }
    }
}

TEST(StatementPassSkip, TextFormFindsWhatLookingAtEveryStatementFinds)
{
    // In the long statement the hit stands nine lines below "select a", yet all ten lines are
    // expected, so a hit must bring back the statement from its start. With GO as the text, "-- 2
    // GONE" is a hit inside a word and brings "select b" with it, while "-- 1 note" and "select a"
    // stay out.
    RunCases({
        {"a hit in the header",
         false,
         {"-- 1 a", "select a", "-- 2 CUSTOMERS", "", "select b", "  from t", "-- 3 c", "select c"},
         "SELECT",
         "CUSTOMERS",
         {"select b", "from t"}},
        {"a hit in a continuation line",
         false,
         {"-- 1", "select a", "from t", "-- 2", "select b", "", "  from customers", "-- 3",
          "select c"},
         "SELECT",
         "CUSTOMERS",
         {"select b", "", "from customers"}},
        {"a text split over two lines is no hit",
         false,
         {"-- 1", "select a from cust", "omers", "-- 2", "select customers"},
         "SELECT",
         "CUSTOMERS",
         {"select customers"}},
        {"a long statement whose hit comes last, after go lines",
         false,
         {"go", "select a", "b", "c", "d", "e", "f", "g", "h", "i", "j customers", "GO 5",
          "select z", "  Go"},
         "SELECT",
         "CUSTOMERS",
         {"select a", "b", "c", "d", "e", "f", "g", "h", "i", "j customers"}},
        {"statements before the first comment line and at the log's end",
         false,
         {"select customers", "from t", "-- 1", "select a", "-- 2", "update b", "-- 3",
          "select customers"},
         "SELECT",
         "CUSTOMERS",
         {"select customers", "from t", "select customers"}},
        {"go lines and comment lines of their own",
         false,
         {"-- 1 note", "select a", "go", "-- 2 GONE", "select b", "GO", "select go"},
         "All",
         "GO",
         {"go", "-- 2 GONE", "select b", "GO", "select go"}},
        {"a header with the text heads a statement that is not selected",
         false,
         {"-- 1 customers", "update a", "-- 2", "select b", "-- 3 customers", "", "", "select c"},
         "SELECT Rev",
         "CUSTOMERS",
         {"-- 1 customers", "update a", "-- 3 customers"}},
    });
}

// An event line: its type, user, ID, date, application and command fields;
// more fields follow where given.
std::string Event(const std::string &type, const std::string &user, const std::string &id,
                  const std::string &date, const std::string &command, const std::string &more = "")
{
    // The command is the eighth field. The last argument is added as it stands and must bring its
    // own tabs: with five of them, "dom1" becomes the thirteenth field. Without it no tab ends the
    // command, so the next line can carry it on.
    return type + "\t" + user + "\t\t" + id + "\t" + date + "\t\tapp\t" + command + more;
}

TEST(StatementPassSkip, TabFormFindsWhatLookingAtEveryEventFinds)
{
    // What a skipped event leaves behind can decide a later one: "dan" with the text in its
    // application field has no command and counts as a select because of bob's event, two before
    // it. In the cut cases, 1982 letters put 1994 characters between the first tab and the
    // command, so 2000 leave "select"; 1983 leave just "selec". With 1981 letters and "select"
    // followed by a tab, that tab is the 2000th character and the command runs on; with 1980 an
    // "m" is kept behind it and it does not.
    RunCases({
        {"a hit in a continuation line",
         true,
         {Event("SQL", "ann", "1", "d1", "select a"), "from t",
          Event("SQL", "bob", "2", "d2", "select b"), "  from customers\tx\tx",
          Event("SQL", "cid", "3", "d3", "select c")},
         "SELECT",
         "CUSTOMERS",
         {Event("SQL", "bob", "2", "d2", "select b"), "from customers\tx\tx"}},
        {"events passed over leave their columns, the latest first",
         true,
         {Event("RPC", "ann", "1", "d1", "update a", "\t\t\t\tdom1\tlogin1\thost1"),
          "SQL\tbob\t\t2", "SQL\tcid", "ATTENTION", "SQL\tdan\t\t4\td4", "customers"},
         "SELECT UPDATE",
         "CUSTOMERS",
         {"SQL\tdan\t\t4\td4", "customers"}},
        {"an event without a command takes the kind of the one before",
         true,
         {Event("SQL", "ann", "1", "d1", "update a"), Event("SQL", "bob", "2", "d2", "select b"),
          "SQL\tcid\t\t3\td3", "SQL\tdan\t\t4\td4\t\tcustomers",
          Event("RPC", "eve", "5", "d5", "update e")},
         "SELECT",
         "CUSTOMERS",
         {"SQL\tdan\t\t4\td4\t\tcustomers"}},
        {"lines before the first event stand alone",
         true,
         {"customers", "note", Event("SQL", "ann", "1", "d1", "select customers"), "SQL\tbob\t\t2"},
         "All",
         "CUSTOMERS",
         {"customers", Event("SQL", "ann", "1", "d1", "select customers")}},
        {"a date filter reads the date of events passed over",
         true,
         {Event("SQL", "ann", "1", "2001-02-03", "select a"), "SQL\tbob\t\t2\t2001-02-04",
          "SQL\tcustomers\t\t3", Event("SQL", "eve", "5", "2001-02-03", "select customers")},
         "SELECT",
         "CUSTOMERS",
         {"SQL\tcustomers\t\t3"},
         "02-04"},
        {"an event looked at but not selected leaves its columns to the next row",
         true,
         {Event("SQL", "ann", "1", "d1", "update customers", "\t\t\t\t\tdom1\tlogin1\thost1"),
          Event("SQL", "bob", "2", "d2", "select customers"), "SQL\tcid\t\t3",
          Event("SQL", "dan", "4", "d4", "select customers")},
         "SELECT",
         "CUSTOMERS",
         {Event("SQL", "bob", "2", "d2", "select customers"),
          Event("SQL", "dan", "4", "d4", "select customers")}},
        {"an event whose first line has no command takes it from its next line",
         true,
         {Event("SQL", "ann", "1", "d1", "update a"), "SQL\tbob\t\t2\td2\t\tapp",
          "x\tselect customers\t1\t2", Event("SQL", "cid", "3", "d3", "update customers")},
         "SELECT",
         "CUSTOMERS",
         {"SQL\tbob\t\t2\td2\t\tapp", "x\tselect customers\t1\t2"}},
        {"a command cut 2000 characters behind the first tab runs on",
         true,
         {Event("SQL", std::string(1982, 'u'), "1", "d1", "select a from t"), "customers\t1\t2",
          Event("SQL", std::string(1983, 'u'), "2", "d2", "select b from t"), "customers\t1\t2"},
         "SELECT",
         "CUSTOMERS",
         {Event("SQL", std::string(1982, 'u'), "1", "d1", "select a from t"), "customers\t1\t2"}},
        {"a command cut right behind its tab runs on",
         true,
         {Event("SQL", std::string(1981, 'u'), "1", "d1", "select", "\tmore"), "customers\t1\t2",
          Event("SQL", std::string(1980, 'u'), "2", "d2", "select", "\tmore"), "customers\t1\t2"},
         "SELECT",
         "CUSTOMERS",
         {Event("SQL", std::string(1981, 'u'), "1", "d1", "select", "\tmore"), "customers\t1\t2"}},
    });
}

// The grid fills up: the record stays at the last row written, and the next
// pass goes on from there, with columns that only events passed over set.
TEST(StatementPassSkip, AFullGridLeavesTheRecordForTheNextPass)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 600; ++i) {
        const std::string n = std::to_string(i);
        // This event lacks the include text, yet it alone sets the dom, login and host columns,
        // which the select after it must show. Dates begin with "d" here and "e" there, so a
        // mix-up is visible.
        lines.push_back(Event("RPC", "p" + n, n, "d" + n, "update t",
                              "\t\t\t\t\tdom" + n + "\tlogin" + n + "\thost" + n));
        lines.push_back(Event("SQL", "s" + n, n, "e" + n, "select customers"));
        // Every third select runs on into a second line, so statements differ in length.
        if (i % 3 == 0)
            lines.push_back("from t\t1\t2");
    }
    for (const std::size_t readSize : {std::size_t{40}, std::size_t{BlockReader::kReadSize}}) {
        SCOPED_TRACE("reads of " + std::to_string(readSize));
        PassSetup setup;
        setup.Grid = true;
        setup.Lines = lines;
        setup.ReadSize = readSize;
        setup.Options = Boxes("Whole SELECT");
        setup.Options.IncludeText = "CUSTOMERS";
        const PassResult first = RunPass(setup);
        // Turned off so that the reference runs beyond the 500 rows to compare with. It stays off
        // for the second pass below.
        setup.Options.ScreenStopChk = false;
        const reference::WholeOutput whole = Reference(setup);
        // Must stop the test on failure: the next lines take 500 rows and the last row for
        // granted.
        ASSERT_EQ(first.Grid.size(), 500u);
        EXPECT_EQ(first.Grid, std::vector<Row>(whole.Grid.begin(), whole.Grid.begin() + 500));
        EXPECT_EQ(first.Record, first.Grid.back());

        // Only the column values are carried over; the lines are still the whole log.
        setup.Record = first.Record;
        const reference::WholeOutput want = Reference(setup);
        const PassResult second = RunPass(setup);
        EXPECT_EQ(second.Grid, want.Grid);
        EXPECT_EQ(second.Filtered, want.Filtered);
        EXPECT_EQ(second.Record, want.Record);
    }
}

} // namespace
