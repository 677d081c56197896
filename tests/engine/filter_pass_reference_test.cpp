// The pass against a plain, literal implementation of its rules on many
// generated logs and option sets. The reference shares no code with the
// engine: its text helpers, splitting, classification and tree are its own.
#include "options_helpers.h"
#include "pass_harness.h"
#include "plain_text.h"
#include "random_picks.h"
#include "reference.h"
#include "statements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using reference::plain::Has;
using reference::plain::Trimmed;
using reference::plain::Upper;

// Lays the line's tab-separated fields over the values already in cols and upper, so a column the
// line does not reach keeps what an earlier line gave it. An empty field between tabs does
// overwrite its column. An empty one after a closing tab does not, because the loop ends as soon
// as nothing is left: "a\t" sets the first field only.
void RSplit(const std::string &lineText, Row &cols, Row &upper)
{
    const auto &column = reference::kColumnOfField;
    std::string rest = lineText;
    for (int field = 0; !rest.empty(); ++field) {
        const auto tab = rest.find('\t');
        std::string value;
        if (tab == std::string::npos) {
            value = rest;
            rest.clear();
        } else {
            value = rest.substr(0, tab);
            // After a tab at most 2000 characters are kept. The first cut settles it for the whole
            // line, since later remainders are shorter still.
            rest = rest.substr(tab + 1, 2000);
        }
        // The field count can run past the 15 entries of the column table, so the bound must be
        // tested before the table is read. A negative entry marks a field that has no column.
        if (field < 15 && column[field] >= 0) {
            cols[static_cast<std::size_t>(column[field])] = value;
            upper[static_cast<std::size_t>(column[field])] = Upper(value);
        }
    }
}

// Reads "USER=...)" and then "SPID=...," out of an upper-case key and files the id under the user.
// Users and ids stay in order of first appearance, without duplicates, and the comparison with the
// pass depends on that order. A user whose id cannot be read still gets its node.
void RAddUser(Tree &tree, const std::string &key)
{
    const auto u = key.find("USER=");
    if (u == std::string::npos)
        return;
    // The closing bracket must come within 100 characters of "USER=", or the key adds nothing.
    const std::string run = key.substr(u + 5, 100);
    const auto close = run.find(')');
    if (close == std::string::npos)
        return;
    const std::string user = run.substr(0, close + 1);
    auto node =
        std::find_if(tree.begin(), tree.end(), [&](const auto &n) { return n.first == user; });
    if (node == tree.end()) {
        tree.emplace_back(user, std::vector<std::string>{});
        // The search ended at the old end of the tree and adding may move the nodes, so the
        // iterator is taken afresh.
        node = tree.end() - 1;
    }
    const auto s = key.find("SPID=");
    if (s == std::string::npos)
        return;
    // The comma must be among the 10 characters after "SPID=", so an id has at most 9:
    // "123456789," is read, while "1234567890," is left out because its comma comes eleventh.
    const std::string idRun = key.substr(s + 5, 10);
    const auto comma = idRun.find(',');
    if (comma == std::string::npos)
        return;
    const std::string id = idRun.substr(0, comma);
    if (std::find(node->second.begin(), node->second.end(), id) == node->second.end())
        node->second.push_back(id);
}

// Works out the expected result one line at a time: split the columns, choose by boxes, feed the
// tree, reverse, apply the include and exclude texts, apply user and date, then write. The order
// matters, because Reverse turns round only what stands before it and the later filters narrow its
// outcome. Read size and line ends are not looked at, so one result serves for each way of reading
// the same lines.
PassResult Reference(const PassSetup &s)
{
    const FilterOptions &o = s.Options;
    const auto &statements = reference::plain::kStatementWords;
    const auto &types = reference::plain::kEventTypes;
    struct Phrase {
        const char *text;
        bool FilterOptions::*box;
        bool feeds;
    };
    // The last member tells whether such a comment names a user for the tree. A disconnection can
    // be selected by its box but adds no user.
    const Phrase phrases[] = {{"ACTIVE CONNECTIONS", &FilterOptions::ActiveChk, true},
                              {"NEW CONNECTION", &FilterOptions::NewChk, true},
                              {"DISCONNECTION", &FilterOptions::EndChk, false},
                              {"FILTER STARTED", &FilterOptions::StartChk, true}};
    bool anyStatementBox = false;
    for (const auto &st : statements)
        anyStatementBox = anyStatementBox || o.*st.second;

    PassResult r;
    Row cols = s.Record, upper;
    for (std::size_t c = 0; c < cols.size(); ++c)
        upper[c] = Upper(cols[c]);

    // While the tree is being built its selection is ignored, so the users found do not come with
    // lines filtered by an older choice.
    const bool userFilter = !s.BuildUsers && s.Selection.has_value();
    std::string selUser, selSpid;
    if (userFilter) {
        // A selected child holds the id and its parent the user; a selected top node is the user
        // itself, and then any id will do.
        selUser = Upper(s.Selection->HasParent ? s.Selection->ParentText : s.Selection->Text);
        selSpid = s.Selection->HasParent ? Upper(s.Selection->Text) : "";
    }

    // "pending" is the latest comment not yet written, and "previous" is what was pending before
    // the current line. A line that is not a comment clears it, so a comment can head only the
    // line right after it.
    std::optional<std::string> pending, previous;
    std::int64_t match = 0;
    bool headerPassed = true, stopped = false;
    // The verdict of the last comment line that names a connection.
    bool eventMatch = true;
    std::string lastHandled;
    std::size_t stopLine = 0;
    // Whether the box took the line.
    const auto box = [&](const std::string &line) {
        // A capacity of 0 takes no line at all. Lines are compared as counts, whatever their
        // length.
        if (static_cast<std::int64_t>(r.Text.size()) >= s.Capacity)
            return false;
        r.Text.push_back(line);
        return true;
    };
    // Puts the columns into the form RAddUser reads, for example "USER=JOE(D/L)SPID=1,". With
    // column 7 empty the key stops before its closing bracket, so names without brackets of their
    // own then add no user.
    const auto key = [&] {
        std::string k = "USER=" + upper[1] + "(" + upper[8];
        if (!upper[7].empty())
            k += "/" + upper[6] + ")SPID=" + upper[2] + ",";
        return k;
    };

    // Tab form: "Type" and "Command" come from each line, the other columns
    // from its event read whole (from the line itself before the first
    // event), written at the event's first line.
    std::vector<std::string> trimmed;
    for (const std::string &line : s.Lines)
        trimmed.push_back(Trimmed(line));
    bool inEvent = false;
    // Brings cols and upper to line i. It must be called once for each line in order, since
    // columns carry over and inEvent, once set, stays set. Inside an event a continuing line
    // changes columns 0 and 4 only.
    const auto split = [&](std::size_t i) {
        Row lineCols = cols, lineUpper = upper;
        RSplit(trimmed[i], lineCols, lineUpper);
        for (const std::size_t c : {0, 4}) {
            cols[c] = lineCols[c];
            upper[c] = lineUpper[c];
        }
        const bool starts = reference::BeginsEvent(trimmed[i]);
        inEvent = inEvent || starts;
        if (!starts && inEvent)
            return;
        Row eventCols = cols, eventUpper = upper;
        if (starts) {
            // The fields come from the trimmed lines starting at i, which is why the whole log is
            // trimmed before the first split.
            const std::vector<std::string> fields = reference::EventFields(trimmed, i);
            const auto &column = reference::kColumnOfField;
            for (std::size_t f = 0; f < fields.size() && f < 15; ++f)
                if (column[f] >= 0) {
                    eventCols[static_cast<std::size_t>(column[f])] = fields[f];
                    eventUpper[static_cast<std::size_t>(column[f])] = Upper(fields[f]);
                }
        } else {
            eventCols = lineCols;
            eventUpper = lineUpper;
        }
        for (std::size_t c = 0; c < cols.size(); ++c)
            if (c != 0 && c != 4) {
                cols[c] = eventCols[c];
                upper[c] = eventUpper[c];
            }
    };

    for (std::size_t i = 0; i < s.Lines.size() && !stopped; ++i) {
        const std::string lt = Trimmed(s.Lines[i]);
        const std::string ut = Upper(lt);
        if (s.Grid)
            split(i);

        // Statement words are matched as prefixes, so a ticked SELECT also takes "SELECTED FOO",
        // while " SELECT X" in the command column fails on its blank. Event types must equal
        // column 0 exactly.
        const std::string &subject = s.Grid ? upper[4] : ut;
        bool kind = false;
        for (const auto &st : statements)
            kind = kind || (o.*st.second && subject.rfind(st.first, 0) == 0);
        if (s.Grid)
            for (const auto &t : types)
                kind = kind || (o.*t.second && upper[0] == t.first);
        bool sel = kind;
        const bool comment = lt.rfind("-- ", 0) == 0;
        if (o.AllChk)
            sel = true;
        // This has to be saved before the line replaces it: with two comments in a row, the second
        // is headed by the first.
        previous = pending;
        if (comment)
            pending = lt;
        // With no statement box ticked, comments are wanted for themselves. Clearing "pending"
        // keeps this one from being written again as the header of the next line.
        if (comment && !anyStatementBox && o.CommentsChk) {
            sel = true;
            pending.reset();
        }
        bool feeds = false;
        if (!s.Grid && comment)
            for (const auto &p : phrases)
                if (ut.find(p.text) != std::string::npos) {
                    feeds = feeds || p.feeds;
                    if (o.*p.box) {
                        sel = true;
                        pending.reset();
                    }
                }
        // The tree is fed before the filters below, so a line that they reject still adds its
        // user.
        if (s.BuildUsers && (feeds || (s.Grid && !upper[1].empty())))
            RAddUser(r.Users, s.Grid ? key() : ut);
        if (o.RevChk)
            sel = !sel;
        // A comment whose columns also matched a statement or type is dropped once either text is
        // set. Only the tab form can bring this about, through column 4 or 0.
        if (!o.IncludeText.empty())
            sel = sel && Has(ut, o.IncludeText) && !(comment && kind);
        if (!o.ExcludeText.empty())
            sel = sel && !Has(ut, o.ExcludeText) && !(comment && kind);

        // With a user or date filter in the text form, only the first line after a matching
        // comment may pass. After a matching comment, "SELECT 1" and "UPDATE T" give the first
        // alone, because it uses up headerPassed. The flag starts true, so the log's first line
        // needs no comment before it.
        if (!s.Grid) {
            if (comment) {
                headerPassed = true;
            } else if (userFilter || !o.DateText.empty()) {
                sel = sel && headerPassed;
                headerPassed = false;
            } else {
                headerPassed = true;
            }
        }
        if (s.Grid) {
            // The tab form looks for the user anywhere in the label, so "JOE(D/L)" also finds
            // "BIGJOE(D/L)". An empty user switches this test off, whereas in the text form it
            // matches no connection.
            if (userFilter && !selUser.empty()) {
                const std::string label = upper[1] + "(" + upper[8] + "/" + upper[6] + ")";
                sel = sel && Has(label, selUser) && (selSpid.empty() || Has(upper[2], selSpid));
            }
            if (!o.DateText.empty())
                sel = sel && Has(upper[3], o.DateText);
        } else if (comment && (userFilter || !o.DateText.empty())) {
            // A comment naming no connection keeps the verdict of the last one that did. "USER="
            // in front of the name keeps JOE apart from BIGJOE, but an id is matched by its
            // beginning: "SPID=1" also takes "SPID=10".
            if (Has(ut, "ID=") || Has(ut, "USER=")) {
                eventMatch = !userFilter || (!selUser.empty() && Has(ut, "USER=" + selUser) &&
                                             (selSpid.empty() || Has(ut, "SPID=" + selSpid)));
                // The date is sought in the 22 characters after "-- " only, so the "10" of a later
                // "SPID=10" does not count as a date.
                eventMatch = eventMatch &&
                             (o.DateText.empty() ||
                              Has(ut.substr(std::min<std::size_t>(3, ut.size()), 22), o.DateText));
            }
            sel = sel && eventMatch;
            headerPassed = eventMatch;
        }

        lastHandled = lt;
        stopLine = i;
        if (sel) {
            ++match;
            // StartLine passes over that many matches, and a skipped match does not count its
            // header. With StartLine 1, "-- a", "select 1", "-- b", "select 2" and the boxes
            // SELECT and Comments, the first select is match 1 and is skipped; the second is match
            // 2 and is written after "-- b", giving Found 2.
            if (o.StartLine < match && o.CommentsChk && previous) {
                // Filtered takes the line before the box is asked. A stop on a full box therefore
                // leaves it there uncounted, and without a stop Filtered and Found go on growing
                // while Shown stands still.
                r.Filtered.push_back(*previous);
                if (box(*previous))
                    ++r.Shown;
                else if (o.ScreenStopChk) {
                    stopped = true;
                    break;
                }
                ++r.Found;
                ++match;
            }
            if (o.StartLine < match) {
                if (s.Grid) {
                    r.Grid.push_back(cols);
                    r.Filtered.push_back(lt);
                    // Full at 500 rows.
                    if (r.Grid.size() + 1 > 500 && o.ScreenStopChk) {
                        stopped = true;
                        break;
                    }
                    ++r.Shown;
                } else {
                    r.Filtered.push_back(lt);
                    if (box(lt))
                        ++r.Shown;
                    else if (o.ScreenStopChk) {
                        stopped = true;
                        break;
                    }
                }
                ++r.Found;
                // Written as a line of its own: no header any more.
                if (comment)
                    pending.reset();
            }
        }
        if (!comment)
            pending.reset();
    }
    // The end step counts its line only when the box takes it.
    if (o.CommentsChk && pending && box(lastHandled)) {
        // This closing comment goes to the box alone, not to Filtered, so Found can exceed the
        // number of filtered lines.
        ++r.Shown;
        ++r.Found;
    }
    // After an early stop the tree still gets every user of the log; the
    // record stays as the stop left it.
    if (stopped && s.BuildUsers) {
        const Row kept = cols;
        for (std::size_t i = stopLine + 1; i < s.Lines.size(); ++i) {
            const std::string lt = Trimmed(s.Lines[i]);
            const std::string ut = Upper(lt);
            if (s.Grid) {
                // Splitting has to go on from the stop line without a gap, because a continuing
                // line takes its user from the event before it.
                split(i);
                if (!upper[1].empty())
                    RAddUser(r.Users, key());
            } else if (lt.rfind("-- ", 0) == 0 &&
                       (Has(ut, "ACTIVE CONNECTIONS") || Has(ut, "NEW CONNECTION") ||
                        Has(ut, "FILTER STARTED"))) {
                RAddUser(r.Users, ut);
            }
        }
        cols = kept;
    }
    r.Record = cols;
    return r;
}

// Draws comments in three cases of eight, blank or nearly-comment lines in one, and statements in
// the rest. Some comments are indented, so they count as such only once trimmed.
std::string TextLine(std::mt19937 &random)
{
    static const std::vector<std::string> dates = {"2001-02-03 10:00:00.000",
                                                   "1999-12-31 23:59:59.000", "10:00"};
    static const std::vector<std::string> phrases = {
        "NEW CONNECTION", "ACTIVE CONNECTIONS", "DISCONNECTION", "FILTER STARTED", "NOTE", ""};
    // One name ends in another and some ids contain others, to tell prefix matches from matches
    // anywhere. The ten-digit id is too long for the tree.
    static const std::vector<std::string> users = {"JOE(D/L)", "BIGJOE(D/L)", "BOB(D/X)", ""};
    static const std::vector<std::string> ids = {"1", "10", "21", "5", "", "1234567890"};
    // The last entry carries a phrase, a user and an id without being a comment, so it must not
    // feed the tree. "EXEC P 2001-02" likewise puts a date where the date filter must not look.
    static const std::vector<std::string> statements = {"SELECT * FROM FOO",
                                                        "select bar",
                                                        "UPDATE T SET A=1",
                                                        "INSERT INTO FOO",
                                                        "DELETE X",
                                                        "SET NOCOUNT ON",
                                                        "setuser x",
                                                        "SELECT",
                                                        "SELECTED FOO",
                                                        "EXEC P 2001-02",
                                                        "  from bar",
                                                        "DROP T",
                                                        "KILL 5",
                                                        "GRANT ALL",
                                                        "REVOKE ALL",
                                                        "CREATE T",
                                                        "X NEW CONNECTION USER=JOE(D/L) SPID=1,"};
    switch (random() % 8) {
    case 0:
    case 1:
    case 2: {
        std::string line = "-- " + Pick(random, dates) + " " + Pick(random, phrases);
        const std::string &user = Pick(random, users);
        if (!user.empty())
            line += " USER=" + user;
        if (random() % 2)
            line += " SPID=" + Pick(random, ids) + ",";
        if (random() % 4 == 0)
            line = "  " + line;
        return MixCase(random, line);
    }
    case 3:
        return Pick(random, std::vector<std::string>{"", "   ", "--", "-- ", "--x", "\t-- FOO"});
    default:
        return MixCase(random, Pick(random, statements));
    }
}

// Field f is drawn from pool f. Lines have 1 to 17 fields, so short ones leave columns to carry
// over, and the longest run past the 15 fields that are read; the last pool serves both extra
// ones.
std::string GridLine(std::mt19937 &random)
{
    static const std::vector<std::vector<std::string>> pools = {
        {"connect", "CONNECT", "disconnect", "Active", "START", "other", "-- note", ""},
        {"joe", "bigjoe", "bob", ""},
        {"x"},
        {"1", "10", "21", "2", ""},
        {"2001-02-03", "1999-12-31", ""},
        {"f"},
        {"app"},
        {"select * from foo", "SELECT", "update bar", " select x", "set x", ""},
        {"8"},
        {"9"},
        {"10"},
        {"11"},
        {"d", "DX", ""},
        {"l", ""},
        {"t1", ""},
        {"extra"}};
    const std::size_t count = 1 + random() % 17;
    std::string line;
    for (std::size_t f = 0; f < count; ++f) {
        if (f)
            line += '\t';
        line += Pick(random, pools[std::min(f, pools.size() - 1)]);
    }
    // The tab is also the field separator, so here the order of trimming and splitting shows in
    // the result.
    if (random() % 10 == 0)
        line = "\t" + line;
    return line;
}

// Draws a log of 0 to 29 lines with its options. Empty texts and unset limits are frequent on
// purpose of the weights: filters that were always on would leave few lines to compare.
PassSetup RandomSetup(std::mt19937 &random, bool grid)
{
    PassSetup s;
    s.Grid = grid;
    const std::size_t lines = random() % 30;
    for (std::size_t i = 0; i < lines; ++i)
        s.Lines.push_back(grid ? GridLine(random) : TextLine(random));

    static const char *const boxNames[] = {"INSERT",   "UPDATE", "SELECT", "CREATE", "DROP",
                                           "EXEC",     "KILL",   "GRANT",  "REVOKE", "SET",
                                           "DELETE",   "Active", "New",    "End",    "Start",
                                           "Comments", "All",    "Rev",    "NoStop"};
    std::string names;
    for (const char *name : boxNames)
        if (random() % 5 == 0)
            names += std::string(name) + " ";
    s.Options = Boxes(names);
    static const std::vector<std::string> texts = {"",    "",        "",   "FOO",
                                                   "BAR", "2001-02", "10", "JOE"};
    s.Options.IncludeText = Pick(random, texts);
    s.Options.ExcludeText = Pick(random, texts);
    s.Options.DateText = random() % 3 ? "" : Pick(random, texts);
    s.Options.StartLine = random() % 3 ? 0 : static_cast<std::int32_t>(random() % 6);
    s.BuildUsers = random() % 3 == 0;
    switch (random() % 4) {
    case 0:
        // The lower-case name checks that the selection is compared without regard to case.
        s.Selection = TreeSelection{"joe(d/l)", "", false};
        break;
    case 1:
        s.Selection = TreeSelection{"1", "JOE(D/L)", true};
        break;
    case 2:
        if (random() % 2)
            s.Selection = TreeSelection{"", "", false};
        break;
    default:
        break;
    }
    // Capacities of 0 to 5 fill the box within these short logs, which brings out the stop and the
    // counting past it.
    if (random() % 2)
        s.Capacity = static_cast<std::int64_t>(random() % 6);
    // Old values show through wherever the first lines have no field: "select old" makes a line
    // without a command count as a SELECT.
    if (grid && random() % 2)
        s.Record = {"t", "old", "", "", "select old", "", "", "", "", ""};
    // Reads of 1 to 64 bytes make lines, and even their line ends, fall across two reads.
    if (random() % 2)
        s.ReadSize = 1 + random() % 64;
    return s;
}

// Ticked boxes and the starting record are not printed. To get them back, run the same seed up to
// the reported round.
std::string Describe(const PassSetup &s)
{
    std::string d = s.Grid ? "grid" : "text";
    d += s.BuildUsers ? ", building users" : "";
    d += ", reads of " + std::to_string(s.ReadSize);
    d += ", capacity " + std::to_string(s.Capacity) + ", start " +
         std::to_string(s.Options.StartLine);
    d += ", include '" + s.Options.IncludeText + "', exclude '" + s.Options.ExcludeText +
         "', date '" + s.Options.DateText + "'";
    if (s.Selection)
        d += ", selected '" + s.Selection->Text + "' under '" + s.Selection->ParentText + "'";
    d += "\n" + testing::PrintToString(s.Lines);
    return d;
}

// Saved is left out because Reference does not fill it; it is compared between the two runs of the
// pass instead.
bool Same(const PassResult &got, const PassResult &want)
{
    return got.Text == want.Text && got.Grid == want.Grid && got.Filtered == want.Filtered &&
           got.Found == want.Found && got.Shown == want.Shown && got.Users == want.Users &&
           got.Record == want.Record;
}

// Each log is also filtered with its lines ended by LF alone, as a copy made
// on this platform has them: the same lines, so the same results.
void CompareWithReference(bool grid, unsigned seed, int rounds)
{
    // One generator serves all rounds, so a draw added anywhere above changes every later round
    // for this seed.
    std::mt19937 random(seed);
    for (int round = 0; round < rounds; ++round) {
        PassSetup setup = RandomSetup(random, grid);
        const PassResult want = Reference(setup);
        const PassResult got = RunPass(setup);
        setup.LineEnd = "\n";
        const PassResult gotLf = RunPass(setup);
        EXPECT_TRUE(Same(gotLf, got) && gotLf.Saved == got.Saved)
            << "LF line ends, round " << round << ": " << Describe(setup);
        // The members are compared singly only after a mismatch, to show which differ. FAIL then
        // returns, so the first wrong round ends the test, while a difference in the LF run lets
        // the rounds go on.
        if (!Same(got, want)) {
            EXPECT_EQ(got.Text, want.Text);
            EXPECT_EQ(got.Grid, want.Grid);
            EXPECT_EQ(got.Filtered, want.Filtered);
            EXPECT_EQ(got.Found, want.Found);
            EXPECT_EQ(got.Shown, want.Shown);
            EXPECT_EQ(got.Users, want.Users);
            EXPECT_EQ(got.Record, want.Record);
            FAIL() << "round " << round << ": " << Describe(setup);
        }
    }
}

TEST(FilterPassReference, TextForm)
{
    CompareWithReference(false, 11, 4000);
}

TEST(FilterPassReference, GridForm)
{
    CompareWithReference(true, 12, 4000);
}

} // namespace
