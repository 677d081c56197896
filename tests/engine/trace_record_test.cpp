/*
 * Checks how a tab-separated trace line is spread over a record's columns and their upper-case
 * copies. The record outlives the line: a column the line does not reach keeps its earlier value,
 * so the tests start from a filled record or split several lines into one. ExpectSplit takes only
 * the columns that should change and checks that all others stayed as they were. It trims the line
 * first, which decides what happens to tabs at either end; tests that call SplitRecord directly
 * skip that step.
 */
#include "records/trace_record.h"
#include "reference.h"
#include "text/byte_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A record whose columns all hold something, so that carry-over shows.
TraceRecord OldRecord()
{
    // Each column gets its own text, such as "old3" with "OLD3", so a value that lands in the
    // wrong column is noticed. The upper copy must match the plain one, because ExpectSplit
    // derives the upper text it expects from the plain text.
    TraceRecord record;
    for (int c = 0; c < kGridColumns; ++c) {
        record.RecordCols[c] = "old" + std::to_string(c);
        record.RecordColsUpper[c] = "OLD" + std::to_string(c);
    }
    return record;
}

// Puts tabs only between fields, so empty ones survive: "a", "" and "c" become "a\t\tc".
std::string Join(const std::vector<std::string> &fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i ? "\t" : "") + fields[i];
    return line;
}

// The number in each value is its zero-based field position, which shows where a column's text
// came from.
std::vector<std::string> Fields(int count)
{
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i)
        fields.push_back("f" + std::to_string(i));
    return fields;
}

// Splits the line as the pass does (trimmed first) and checks every column:
// those named get the value, the others must keep their old one.
void ExpectSplit(const std::string &raw, const std::map<GridColumn, std::string> &written,
                 const std::string &label)
{
    TraceRecord record = OldRecord();
    reference::SplitRecord(text::Trim(raw), record);
    const TraceRecord old = OldRecord();
    for (int c = 0; c < kGridColumns; ++c) {
        // A column missing from the map is expected to keep its old text; one mapped to "" must
        // really be emptied.
        const auto it = written.find(static_cast<GridColumn>(c));
        const std::string expected = it == written.end() ? old.RecordCols[c] : it->second;
        EXPECT_EQ(record.RecordCols[c], expected) << label << ", column " << kGridHeaders[c];
        EXPECT_EQ(record.RecordColsUpper[c], text::UpperCase(expected))
            << label << ", column " << kGridHeaders[c];
    }
}

TEST(SplitRecord, FieldTableAndCarryOver)
{
    // f2 is absent because the third field is stored in no column, which puts every later field
    // one column nearer the front.
    const std::map<GridColumn, std::string> all15 = {
        {kTypeCol, "f0"},     {kDbUserCol, "f1"},         {kIdCol, "f3"},
        {kDateTimeCol, "f4"}, {kFinishDateTimeCol, "f5"}, {kApplicationCol, "f6"},
        {kCommandCol, "f7"},  {kDurationCol, "f8"},       {kCpuCol, "f9"},
        {kReadsCol, "f10"},   {kWritesCol, "f11"},        {kDomainCol, "f12"},
        {kLoginIdCol, "f13"}, {kTerminalIdCol, "f14"}};

    ExpectSplit("a\tb\t\td", {{kTypeCol, "a"}, {kDbUserCol, "b"}, {kIdCol, "d"}}, "four fields");
    // Trimming removes the leading tab, so "a" is the first field rather than the second.
    ExpectSplit("\ta\tb", {{kTypeCol, "a"}, {kDbUserCol, "b"}}, "leading tab");
    ExpectSplit("no tab at all", {{kTypeCol, "no tab at all"}}, "no tab");
    // An empty field between tabs overwrites the old value, unlike a field the line never reaches.
    ExpectSplit("a\t\tc", {{kTypeCol, "a"}, {kDbUserCol, ""}}, "empty field is stored");
    ExpectSplit("a\t b \tc\t d", {{kTypeCol, "a"}, {kDbUserCol, " b "}, {kIdCol, " d"}},
                "fields keep their blanks");
    ExpectSplit(Join(Fields(15)), all15, "15 fields");
    ExpectSplit(Join(Fields(20)), all15, "20 fields");
    // Ten fields: Duration and CPU are written, Reads and Writes carry over.
    auto ten = all15;
    for (const GridColumn beyond : {kReadsCol, kWritesCol, kDomainCol, kLoginIdCol, kTerminalIdCol})
        ten.erase(beyond);
    ExpectSplit(Join(Fields(10)), ten, "ten fields");

    // Trimming takes the closing tabs away, so the line ends at f12. The last two fields then
    // count as missing, not empty, and their columns carry over.
    auto twoTrailing = Fields(15);
    twoTrailing[13] = twoTrailing[14] = "";
    auto written = all15;
    written.erase(kLoginIdCol);
    written.erase(kTerminalIdCol);
    ExpectSplit(Join(twoTrailing) + "\t", written, "two trailing empty fields");

    ExpectSplit("Connect\tJoe\t\t51\t2001\tEnd\tApp\tSELECT *",
                {{kTypeCol, "Connect"},
                 {kDbUserCol, "Joe"},
                 {kIdCol, "51"},
                 {kDateTimeCol, "2001"},
                 {kFinishDateTimeCol, "End"},
                 {kApplicationCol, "App"},
                 {kCommandCol, "SELECT *"}},
                "case kept, upper copy");
    ExpectSplit("t\xE9\tu\xFF", {{kTypeCol, "t\xE9"}, {kDbUserCol, "u\xFF"}}, "bytes above 127");
}

// Tabs use up the 2000 characters too. In the later-tab case, 1500 b's with their tab take 1501
// and "x" with its tab takes 2, which leaves 497 of the 600 d's.
TEST(SplitRecord, NothingBeyond2000CharactersAfterTheFirstTabIsRead)
{
    // The first field has no limit.
    const std::string longType(5000, 't');
    ExpectSplit(longType + "\tu", {{kTypeCol, longType}, {kDbUserCol, "u"}}, "long first field");

    // A 3000-character Command with fields 8 to 14 behind it: Command holds
    // what is left of the 2000 characters after the first tab.
    auto fields = Fields(15);
    fields[7] = std::string(3000, 'c');
    // Six two-character fields with a tab each make 18, so Command keeps 1982 of its 3000
    // characters and the fields behind it are not reached.
    std::size_t before = 0; // characters after the first tab, before Command
    for (int i = 1; i < 7; ++i)
        before += fields[static_cast<std::size_t>(i)].size() + 1;
    ExpectSplit(Join(fields),
                {{kTypeCol, "f0"},
                 {kDbUserCol, "f1"},
                 {kIdCol, "f3"},
                 {kDateTimeCol, "f4"},
                 {kFinishDateTimeCol, "f5"},
                 {kApplicationCol, "f6"},
                 {kCommandCol, std::string(2000 - before, 'c')}},
                "3000-character command");

    // The cut after a later tab cannot reach past the first cut.
    ExpectSplit("a\t" + std::string(1500, 'b') + "\tx\t" + std::string(600, 'd'),
                {{kTypeCol, "a"},
                 {kDbUserCol, std::string(1500, 'b')},
                 {kIdCol, std::string(2000 - 1501 - 2, 'd')}},
                "cut after a later tab");

    // A field that ends exactly at the cut is whole, and the next is missing.
    ExpectSplit("a\t" + std::string(1999, 'b') + "\tzzz",
                {{kTypeCol, "a"}, {kDbUserCol, std::string(1999, 'b')}}, "tab at the cut");
}

TEST(SplitRecord, SecondLineInheritsTheColumnsItLacks)
{
    TraceRecord record;
    auto first = Fields(15);
    first[7] = "select * from t";
    reference::SplitRecord(Join(first), record);
    // Five fields reach only as far as the date column, and g2 is dropped like f2 before it.
    // Command and the columns after it must still hold the first line's values.
    reference::SplitRecord("g0\tg1\tg2\tg3\tg4", record);

    EXPECT_EQ(record.RecordCols[kTypeCol], "g0");
    EXPECT_EQ(record.RecordCols[kDbUserCol], "g1");
    EXPECT_EQ(record.RecordCols[kIdCol], "g3");
    EXPECT_EQ(record.RecordCols[kDateTimeCol], "g4");
    EXPECT_EQ(record.RecordCols[kCommandCol], "select * from t");
    // The upper copy carries over together with its column.
    EXPECT_EQ(record.RecordColsUpper[kCommandCol], "SELECT * FROM T");
    EXPECT_EQ(record.RecordCols[kApplicationCol], "f6");
    EXPECT_EQ(record.RecordCols[kLoginIdCol], "f13");
    EXPECT_EQ(record.RecordCols[kTerminalIdCol], "f14");
    EXPECT_EQ(record.RecordCols[kDomainCol], "f12");
    EXPECT_EQ(record.RecordCols[kFinishDateTimeCol], "f5");

    // A shorter value overwrites a longer one completely.
    reference::SplitRecord("x", record);
    // With no tab the whole line is the first field, so only this column changes.
    EXPECT_EQ(record.RecordCols[kTypeCol], "x");
    EXPECT_EQ(record.RecordColsUpper[kTypeCol], "X");
}

TEST(SplitRecord, EmptyLineChangesNothing)
{
    TraceRecord record = OldRecord();
    // An empty line is not taken as one empty field: the type column keeps "old" text instead of
    // being cleared.
    reference::SplitRecord("", record);
    const TraceRecord old = OldRecord();
    EXPECT_EQ(record.RecordCols, old.RecordCols);
    EXPECT_EQ(record.RecordColsUpper, old.RecordColsUpper);
}

} // namespace
