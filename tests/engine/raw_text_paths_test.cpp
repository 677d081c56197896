// The engine reads lines without copying them where it can: it compares raw
// text as its upper-case copy would read, and splits a tab-delimited line only
// as far as it needs. Each of these paths must give what the copying one gives.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "pass/filter_pass.h"
#include "pass_harness.h"
#include "records/line_classifier.h"
#include "records/option_boxes.h"
#include "records/trace_record.h"
#include "reference.h"
#include "statements.h"
#include "store/io_error.h"
#include "text/byte_text.h"
#include "users/users_tree.h"

namespace {

// Takes one draw per character, so a letter listed twice in `alphabet` comes twice as often. A
// length of 0 gives an empty string without a draw; for a greater one the alphabet must not be
// empty, as the draw is taken modulo its size.
std::string RandomText(std::mt19937 &random, std::string_view alphabet, std::size_t length)
{
    std::string s;
    for (std::size_t i = 0; i < length; ++i)
        s += alphabet[random() % alphabet.size()];
    return s;
}

// The upper-case copy searched with `find` is the measure here, for fixed cases first and then for
// 20000 random ones. Comparing positions also covers a needle that is not there, since both sides
// then have to give `npos`.
TEST(TextInUpper, AgreesWithSearchingTheUpperCaseCopy)
{
    struct Case {
        std::string_view haystack, needle;
    };
    // Letters next to the bytes that differ from them only in the 0x20 bit
    // ('@' and '`', '[' and '{'), bytes above 127, a needle with a lower-case
    // letter (found nowhere), matches at both ends of long texts.
    const Case cases[] = {
        {"select * from t", "FROM"},
        {"SeLeCt", "SELECT"},
        {"a@b", "A`B"},
        {"a`b", "A@B"},
        {"[x{", "{X["},
        {"\xE1\xC1", "\xC1\xC1"},
        {"abc", "aBC"},
        {"abc", "ABc"},
        {"abc", "AbC"},
        {"abc", ""},
        {"", "A"},
        {"ab", "ABC"},
        {"0123456789abcdefghijklmnopqrstuvwxyz", "XYZ"},
        {"0123456789abcdefghijklmnopqrstuvwxyz", "0123"},
        {"0123456789abcdefghijklmnopqrstuvwxyz", "9ABCDEFGHIJKLMNOPQ"},
        {"-- 03/15/99 Active Connections (USER=sa(CORP/sa))", "USER=SA(CORP/SA)"},
    };
    for (const auto &c : cases) {
        // For "select * from t" the copy is "SELECT * FROM T" and FROM stands at 9; for XYZ in the
        // 36 digits and letters the position is 33, at the very end.
        const std::string upper = text::UpperCase(c.haystack);
        EXPECT_EQ(text::IndexOfInUpper(c.haystack, c.needle), upper.find(c.needle))
            << c.haystack << " / " << c.needle;
        EXPECT_EQ(text::ContainsInUpper(c.haystack, c.needle), text::Contains(upper, c.needle))
            << c.haystack << " / " << c.needle;
    }

    std::mt19937 random(11);
    // Few distinct characters make chance matches and near matches frequent. The needle below
    // draws on the first 4 to 12 of these 13, from just "aAbB" up to all but the last byte.
    const std::string_view alphabet = "aAbB@`[{ zZ\xE1\xC1";
    for (int round = 0; round < 20000; ++round) {
        std::string haystack = RandomText(random, alphabet, random() % 90);
        std::string needle =
            RandomText(random, alphabet.substr(0, 4 + random() % 9), 1 + random() % 6);
        // Even rounds have a needle that can be found; in odd ones a letter left in lower case
        // must make the search fail, whatever the haystack holds.
        if (round % 2 == 0)
            needle = text::UpperCase(needle);
        if (round % 5 == 0 && !haystack.empty()) {
            // Plant the needle, its letters in either case.
            const std::size_t at = random() % haystack.size();
            // The needle is cut off at the haystack's end: 4 characters planted at 8 in a text of
            // 10 leave only 2. Setting 0x20 changes more than letters, turning '@' into '`' and
            // '[' into '{', so some planted needles become near misses instead of matches.
            for (std::size_t k = 0; k < needle.size() && at + k < haystack.size(); ++k)
                haystack[at + k] = random() % 2 ? needle[k] : static_cast<char>(needle[k] | 0x20);
        }
        EXPECT_EQ(text::IndexOfInUpper(haystack, needle), text::UpperCase(haystack).find(needle))
            << testing::PrintToString(haystack) << " / " << testing::PrintToString(needle);
    }
}

// The record split as a plain walk from tab to tab: each step looks at no more
// than the 2000 characters after its tab, within what the step before took.
void PlainSplit(std::string_view line, TraceRecord &record)
{
    std::string_view rest = line;
    // An empty rest ends the walk, so "a\t" gives one field and not two. Columns of fields that
    // are not reached keep what the record held before, which is how a short line carries older
    // values over.
    for (int field = 0; !rest.empty() && field < 15; ++field) {
        const auto tab = rest.find('\t');
        const std::string_view value = rest.substr(0, tab);
        // The first field is taken whole however long it is; the limit starts at the first tab,
        // and what is left then only shrinks. With 2000 characters left and the next tab at 1990,
        // the field after that gets at most 9.
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1, 2000);
        // A negative column marks a field the record does not keep. Its characters are used up all
        // the same, so the skip comes after `rest` has moved on.
        const int column = reference::kColumnOfField[field];
        if (column < 0)
            continue;
        record.RecordCols[column] = value;
        record.RecordColsUpper[column] = text::UpperCase(value);
    }
}

// Lines with few or many fields, empty fields, tabs at the end, and fields
// long enough to reach the 2000-character cut at every place.
std::string RandomRecordLine(std::mt19937 &random)
{
    std::string line;
    const int fields = static_cast<int>(random() % 20);
    for (int f = 0; f < fields; ++f) {
        if (f > 0)
            line += '\t';
        // One field in eight is 1990 to 2009 long, on both sides of the cut; a quarter of the
        // others are empty and the rest have 0 to 29 characters.
        const std::size_t length = random() % 8 == 0   ? 1990 + random() % 20
                                   : random() % 4 == 0 ? 0
                                                       : random() % 30;
        line += RandomText(random, "aBc ", length);
    }
    if (random() % 4 == 0)
        line += "\t";
    return line;
}

TEST(RecordLayout, SplitsAsThePlainWalk)
{
    std::mt19937 random(12);
    // Both records live through the whole loop and are not reset, so columns carried over from
    // earlier lines are compared along with the fresh ones.
    TraceRecord split;
    TraceRecord plain;
    // Runs of tabs longer than a step of the tab search, at every offset.
    std::vector<std::string> lines;
    for (std::size_t lead = 0; lead < 70; lead += 3)
        lines.push_back(std::string(lead, 'x') + std::string(130, '\t') + "end");
    for (int round = 0; round < 3000; ++round)
        lines.push_back(RandomRecordLine(random));
    // Up to 16 fields, short enough that the user's come at every place of
    // the steps, from lines of a few bytes to lines past the cut.
    for (int round = 0; round < 3000; ++round) {
        // The longest line possible here has 39 + 15 * 150 = 2289 characters, each further field
        // costing its tab and up to 149 letters.
        std::string line = RandomText(random, "aB ", random() % 40);
        for (int fields = 1 + static_cast<int>(random() % 16); fields > 1; --fields)
            line += "\t" + RandomText(random, "aB ", random() % 150);
        lines.push_back(line);
    }
    for (std::size_t size = 1990; size < 2010; ++size)
        lines.push_back(std::string(size - 4, 'x') + "\ta\tb");
    for (std::size_t round = 0; round < lines.size(); ++round) {
        const std::string &line = lines[round];
        reference::SplitRecord(line, split);
        PlainSplit(line, plain);
        ASSERT_EQ(split.RecordCols, plain.RecordCols) << round;
        ASSERT_EQ(split.RecordColsUpper, plain.RecordColsUpper) << round;

        // Looking only as far as "Command" finds the same fields up to it,
        // and looking for the user's fields alone finds those.
        const RecordLayout full(line);
        RecordLayout user;
        user.ScanUserFields(line);
        // The masks have to be equal as a whole, so the short scan also knows which of the other
        // columns the line has, though only the user's are read from it here.
        ASSERT_EQ(user.Present(), full.Present()) << round;
        // `Present()` has column c at bit c. The shift binds before the `&`, so this tests one
        // bit, and a column's text is asked for only when that bit is set.
        for (const int column : RecordLayout::kUserColumns)
            if (full.Present() >> column & 1u) {
                ASSERT_EQ(user.Column(column), full.Column(column)) << round;
            }
        const RecordLayout head(line, RecordLayout::kFieldsToCommand);
        for (int column = 0; column < kGridColumns; ++column) {
            const bool inHead =
                RecordLayout::kFieldOfColumn[column] < RecordLayout::kFieldsToCommand;
            const bool present = (full.Present() >> column & 1u) != 0;
            // Both ways are checked: a field before the limit must be found when the line has it,
            // and one behind the limit must be reported as missing even if the line has it.
            ASSERT_EQ((head.Present() >> column & 1u) != 0, inHead && present) << round;
            if (inHead && present) {
                ASSERT_EQ(head.Column(column), full.Column(column)) << round;
            }
        }
    }
}

// The same random case goes to the reference, with a record that holds upper-case copies, and to
// the function under test, with the raw texts. Both the result and the changed state must agree.
TEST(ClassifyLine, RawTextsClassifyAsTheirUpperCaseCopies)
{
    const std::vector<std::string> lines = {
        "select * from t",
        "SeLeCt x",
        "set rowcount 0",
        "setuser 'x'",
        "delete t",
        "DROP table t",
        "exec sp_who",
        "kill 5",
        "-- note",
        "-- New Connection (USER=a(B/c), SPID=1,)",
        "-- aCTIVE cONNECTIONS",
        "-- Disconnection",
        "-- filter STARTED",
        "go",
        "",
        "grant all",
        "revoke all",
        "insert t values (1)",
        "update t set a=1",
        "create table t",
    };
    const std::vector<std::string> types = {"ACTIVE", "active",  "Connect", "DISCONNECT",
                                            "start",  "started", "",        "x"};
    std::mt19937 random(13);
    for (int round = 0; round < 5000; ++round) {
        FilterOptions options;
        for (const OptionBox &box : kOptionBoxes)
            options.*box.Field = random() % 3 == 0;
        const bool grid = random() % 2 == 0;
        const std::string &lineText = lines[random() % lines.size()];
        const std::string &command = lines[random() % lines.size()];
        const std::string &type = types[random() % types.size()];

        TraceRecord record;
        record.RecordCols[kCommandCol] = command;
        record.RecordColsUpper[kCommandCol] = text::UpperCase(command);
        record.RecordCols[kTypeCol] = type;
        record.RecordColsUpper[kTypeCol] = text::UpperCase(type);
        const LineView line{lineText, round};

        // A comment is already pending when the line comes, so what the line does to it can be
        // compared. The second state is copied before either call, as each call is given its own
        // to change.
        ClassifyState copiedState{{"-- earlier", 1}, {}};
        ClassifyState rawState = copiedState;
        const LineClass a = reference::ClassifyLine(options, grid, line, record, copiedState);
        // In grid mode the command column is classified and otherwise the line itself; the choice
        // is made here, while the reference is handed both texts and the flag.
        const LineClass b =
            ClassifyLine(options, grid, line, grid ? command : lineText, type, rawState);
        ASSERT_EQ(std::tie(a.KindMatched, a.Selected, a.IsComment, a.FeedsUsers),
                  std::tie(b.KindMatched, b.Selected, b.IsComment, b.FeedsUsers))
            << lineText << " / " << command << " / " << type;
        ASSERT_EQ(copiedState.PendingComment.Line, rawState.PendingComment.Line);
        ASSERT_EQ(copiedState.PreviousComment.Line, rawState.PreviousComment.Line);
    }
}

TEST(UsersSelection, FieldsAndRawLinesMatchAsUpperCase)
{
    std::mt19937 random(14);
    // The second line is built to be mistaken for the first: "bigjoe" ends in "joe" and "15" in
    // "5". The third stops after its fifth field, so it has no text for the columns behind it.
    const std::vector<std::string> lines = {"x\tJoe\t\t5\td\t\t\tc\t\t\t\t\tCorp\tjoe\tT1",
                                            "x\tbigjoe\t\t15\td\t\t\tc\t\t\t\t\tcorp\tJOE\t",
                                            "x\tann\t\t1\td",
                                            "x\t\t\t\td\t\t\tc\t\t\t\t\tcorp\tjoe\tt"};
    const std::vector<TreeSelection> nodes = {{"JOE(CORP/JOE)", "", false}, {"joe", "", false},
                                              {"5", "JOE(CORP/JOE)", true}, {"1", "joe", true},
                                              {"ANN", "", false},           {"x", "", false}};
    for (const auto &line : lines) {
        TraceRecord record;
        reference::SplitRecord(line, record);
        std::array<std::string_view, kGridColumns> columns;
        for (int c = 0; c < kGridColumns; ++c)
            columns[c] = record.RecordCols[c];
        std::string key;
        BuildRecordUserKey(columns, key);
        EXPECT_EQ(key, reference::RecordUserKey(record)) << line;
        // One scratch string serves all nodes of a line, so text left in it by one match must not
        // affect the next.
        std::string scratch;
        for (const auto &node : nodes) {
            const UsersSelection selection(node);
            EXPECT_EQ(selection.MatchesFields(columns, scratch),
                      reference::MatchesRecord(selection, record))
                << line << " / " << node.Text;
        }
    }
    const std::vector<std::string> comments = {
        "-- New Connection (ID=1, SPID=5, USER=Joe(Corp/joe), APP='')",
        "-- x (SPID=15, user=bigjoe(corp/JOE))", "-- x (spid=1, USER=ann(a/b))", "-- nothing"};
    for (const auto &comment : comments) {
        for (const auto &node : nodes) {
            const UsersSelection selection(node);
            EXPECT_EQ(selection.MatchesCommentText(comment),
                      reference::MatchesComment(selection, text::UpperCase(comment)))
                << comment << " / " << node.Text;
        }
    }
}

// The record after each line, read the plain way: "Type" and "Command" from
// each line, the other columns from the line's event read whole (from the
// line itself before the first event).
std::vector<Row> RecordsLineByLine(const std::vector<std::string> &lines)
{
    std::vector<std::string> trimmed;
    for (const auto &line : lines)
        trimmed.emplace_back(text::Trim(line));
    std::vector<Row> after;
    TraceRecord record;
    bool inEvent = false;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        TraceRecord own = record;
        PlainSplit(trimmed[i], own);
        const bool starts = reference::BeginsEvent(trimmed[i]);
        inEvent = inEvent || starts;
        TraceRecord event = record;
        if (starts) {
            const std::vector<std::string> fields = reference::EventFields(trimmed, i);
            // Each field goes to the column that names it in `kFieldOfColumn`; a field that no
            // column names is dropped, and fields from `kFieldsRead` on are not looked at.
            for (std::size_t f = 0; f < fields.size() && f < RecordLayout::kFieldsRead; ++f)
                for (int c = 0; c < kGridColumns; ++c)
                    if (RecordLayout::kFieldOfColumn[c] == static_cast<int>(f))
                        event.RecordCols[c] = fields[f];
        }
        // "Type" and "Command" follow every line, while inside an event the other columns change
        // only where one starts. If an event starts with id 7 and a later line of it splits into a
        // single field, that field becomes the type and the id stays 7.
        for (int c = 0; c < kGridColumns; ++c) {
            if (c == kTypeCol || c == kCommandCol || !inEvent)
                record.RecordCols[c] = own.RecordCols[c];
            else if (starts)
                record.RecordCols[c] = event.RecordCols[c];
            // A later line of the event keeps the event's columns.
        }
        // Entry i is the record after line i. Only `RecordCols` is kept up to date here; the
        // upper-case columns of `record` are not filled, so the caller derives them.
        after.push_back(record.RecordCols);
    }
    return after;
}

// A pass keeps the fields of tab-delimited lines as views and stores them into
// the window's record only when something can see it. At each of those
// moments the record must be what reading every line so far would give.
TEST(FilterPass, RecordSeenOutsideIsTheSplitOfEveryLineSoFar)
{
    std::mt19937 random(15);
    std::vector<std::string> lines;
    // 9000 lines hold two pauses, 4096 lines apart, with 808 lines left over for the end of the
    // pass to store.
    for (int i = 0; i < 9000; ++i) {
        const char *command = random() % 50 == 0 ? "select x" : "update y";
        // Now and then a short line, whose missing columns carry over.
        const int fields = random() % 10 == 0 ? 1 + static_cast<int>(random() % 9) : 15;
        std::string line = random() % 7 == 0 ? "connect" : "x";
        // `values[f - 1]` belongs to field f, as field 0 is the type set above. The command is at
        // index 6 and so in field 7, which means that a short line of up to 7 fields has none.
        const std::string values[] = {"u" + std::to_string(random() % 5),
                                      "",
                                      std::to_string(i),
                                      "1999-03-" + std::to_string(10 + random() % 3),
                                      "",
                                      "app",
                                      command,
                                      "",
                                      "",
                                      "",
                                      "",
                                      "dom",
                                      "log",
                                      "t"};
        for (int f = 1; f < fields; ++f)
            line += "\t" + values[f - 1];
        lines.push_back(line);
    }
    const std::vector<Row> after = RecordsLineByLine(lines);

    struct Setting {
        const char *name;
        FilterOptions options;
        std::optional<TreeSelection> selection;
        bool buildUsers;
    };
    // `dated` and `events` are copied from this after both settings are made, so they look for
    // selects too and none of the passes stops for a full screen.
    FilterOptions select;
    select.SelectChk = true;
    select.ScreenStopChk = false;
    FilterOptions dated = select;
    dated.DateText = "03-11";
    FilterOptions events = select;
    events.NewChk = true;
    const Setting settings[] = {
        {"SELECT", select, std::nullopt, false},
        {"SELECT, date", dated, std::nullopt, false},
        {"SELECT, user", select, TreeSelection{"U1", "", false}, false},
        {"SELECT and connect, tree built", events, std::nullopt, true},
    };
    // Small reads leave blocks every few lines: the record is stored then too.
    for (const std::size_t readSize : {BlockReader::kReadSize, std::size_t{777}})
        for (const auto &setting : settings) {
            const PassOptions options{setting.options, setting.selection};
            TraceRecord record;
            UsersTree users;
            FilteredLines filtered;
            const auto log = LogOf(lines, readSize);
            PassContext context{log, true, setting.buildUsers, record, users, filtered};
            FakeOutput output;
            output.StopWhenFull = setting.options.ScreenStopChk;
            std::int64_t pauses = 0;
            // The first pause is held against entry 4095 and the second against 8191, the last
            // lines read by then.
            output.OnPause = [&] {
                // Pauses come after every 4096th line.
                EXPECT_EQ(record.RecordCols, after[static_cast<std::size_t>(++pauses * 4096 - 1)])
                    << setting.name;
                return PassOutput::Pause::Continue;
            };
            FilterPass pass(context, options, output);
            pass.Run();
            EXPECT_EQ(pauses, 2) << setting.name;
            ASSERT_EQ(output.Grid.size(), static_cast<std::size_t>(filtered.Count()))
                << setting.name;
            // Guards against comparing next to nothing: about one line in 50 is a select, so
            // dozens of rows are expected even when the date or the user narrows them down.
            ASSERT_GT(output.Grid.size(), 10u) << setting.name;
            for (std::size_t row = 0; row < output.Grid.size(); ++row) {
                const auto at =
                    static_cast<std::size_t>(filtered.LineOf(static_cast<std::int64_t>(row)));
                ASSERT_EQ(output.Grid[row], after[at]) << setting.name << ", row " << row;
            }
            EXPECT_EQ(record.RecordCols, after.back()) << setting.name;
            for (int c = 0; c < kGridColumns; ++c)
                EXPECT_EQ(record.RecordColsUpper[c], text::UpperCase(after.back()[c]))
                    << setting.name;
        }
}

TEST(FilterPass, RecordOfACancelledPassIsTheSplitOfTheLinesItRead)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 5000; ++i)
        lines.push_back("x\tu\t\t" + std::to_string(i) + "\td\t\t\tupdate");
    PassOptions options;
    options.Filter.SelectChk = true;
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    PassContext context{LogOf(lines), true, false, record, users, filtered};
    FakeOutput output;
    output.OnPause = [] { return PassOutput::Pause::Cancel; };
    FilterPass pass(context, options, output);
    EXPECT_THROW(pass.Run(), OperationCancelled);
    // The first pause, after 4096 of the 5000 lines, already cancels. Ids count from 0, so the
    // last line read has 4095, and its fields have to be stored before the exception leaves `Run`.
    EXPECT_EQ(record.RecordCols[kIdCol], "4095");
    EXPECT_EQ(record.RecordColsUpper[kCommandCol], "UPDATE");
}

} // namespace
