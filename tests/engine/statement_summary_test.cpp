// The statement summary: the groups of the generator's template statements
// against those it wrote beside the log, and the figures of each group on
// small logs of both forms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <sstream>

#include "pass_harness.h"
#include "summary/summary_columns.h"
#include "summary/summary_pass.h"
#include "temp_dir.h"

namespace {

// Runs the summary pass over the log with the given filters. The pass also wants a record, a users
// tree and filtered lines to work with; these are local and dropped. The groups are returned by
// value and so outlive the local summary.
std::vector<SummaryGroup> Summarise(const std::shared_ptr<LogLines> &log, bool grid,
                                    const FilterOptions &options,
                                    std::optional<TreeSelection> selection = std::nullopt)
{
    TraceRecord record;
    UsersTree users;
    FilteredLines filtered;
    StatementSummary summary;
    RunSummaryPass({log, grid, false, record, users, filtered}, PassOptions(options, selection),
                   summary);
    return summary.Groups();
}

FilterOptions All()
{
    FilterOptions options;
    options.AllChk = true;
    return options;
}

// "count<TAB>statement" lines, as the generator writes the groups.
std::string CountsOf(const std::vector<SummaryGroup> &groups)
{
    std::string text;
    // The result is compared with the generator's file as one text, so the order of the groups has
    // to match as well as their counts and statements.
    for (const SummaryGroup &group : groups)
        text += std::to_string(group.Count) + "\t" + group.Statement + "\n";
    return text;
}

// The parameter is the form's name, used both as the generator's argument and to choose how the
// log is read.
class GeneratedStatements : public testing::TestWithParam<const char *> {};

// Statements from templates, with fresh literals, blanks, line breaks,
// comments and letter case: exactly the template's groups, in both forms
// and whichever blocks the log is read in.
TEST_P(GeneratedStatements, FormTheTemplatesGroups)
{
    TempDir dir;
    const std::string log = dir.File("trace.log");
    const std::string groups = dir.File("groups.txt");
    const std::string command = std::string(GEN_TRACE_LOG) + " --form " + GetParam() +
                                " --size 300K --seed 7 --groups " + groups + " -o " + log;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Made a string_view so that the characters are compared; two char pointers would be compared
    // by address.
    const bool grid = std::string_view(GetParam()) == "tab";
    // The first size is larger than the 300K asked of the generator, while the second cuts the log
    // into many blocks, with statements lying across their ends.
    for (const std::size_t readSize : {std::size_t{1} << 20, std::size_t{4096}}) {
        const auto lines = LogLines::FromText(ReadBytes(log), readSize);
        EXPECT_EQ(CountsOf(Summarise(lines, grid, All())), ReadBytes(groups));
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, GeneratedStatements, testing::Values("text", "tab"));

TEST(StatementSummary, TextFormTakesDateUserAndConnectionFromTheHeader)
{
    // Three spellings of one SELECT: on one line, over two lines in capitals after a blank line,
    // and without blanks around "=" but with a semicolon. The headers' times are out of order, so
    // the earliest, 09:00, belongs to the second statement. The third has no go line and ends at
    // the next header.
    const std::vector<std::string> lines = {
        "-- 01/02/03 10:00:00.000 SQL (ID=1, SPID=12, USER=joe(D/L), APP='a')",
        "select * from t where id = 1",
        "go",
        "-- 01/02/03 09:00:00.000 SQL (ID=2, SPID=13, USER=bob(D/L), APP='a')",
        "",
        "SELECT *",
        "  FROM t WHERE id = 2",
        "-- 01/02/03 11:00:00.000 SQL (ID=1, SPID=12, USER=joe(D/L), APP='a')",
        "select * from t where id=3;",
        "-- 01/02/03 12:00:00.000 SQL (ID=1, SPID=12, USER=joe(D/L), APP='a')",
        "delete from t",
    };
    // With "All" the comment lines pass too, and still head their statements.
    for (const bool all : {true, false}) {
        FilterOptions options;
        options.AllChk = all;
        // Without "All" the two kinds in the log are ticked instead, so both rounds must give the
        // same two groups.
        options.SelectChk = options.DeleteChk = !all;
        const auto groups = Summarise(LogOf(lines), false, options);
        ASSERT_EQ(groups.size(), 2u);
        const SummaryGroup &select = groups[0];
        EXPECT_EQ(select.Statement, "select * from t where id = ?");
        EXPECT_EQ(select.Count, 3);
        EXPECT_EQ(select.First, "01/02/03 09:00:00.000");
        EXPECT_EQ(select.Last, "01/02/03 11:00:00.000");
        EXPECT_EQ(select.Users, 2);
        EXPECT_EQ(select.Connections, 2);
        // JOE has two of the three statements and BOB one. The name comes out in capitals although
        // the header has "joe".
        EXPECT_EQ(select.TopUser, "JOE(D/L)");
        // The example is the group's first statement in the log with its literals kept, not the
        // one with the earliest date.
        EXPECT_EQ(select.Example, "select * from t where id = 1");
        // Text logs carry no figures, so nothing is measured and the duration cell below is empty
        // rather than "0".
        EXPECT_EQ(select.Metrics[kDuration].Measured, 0);
        // The last argument is the number of all statements: 3 of 4 is 75.00 percent.
        EXPECT_EQ(SummaryCell(select, SummaryColumn::Share, 4), "75.00");
        EXPECT_EQ(SummaryCell(select, SummaryColumn::Duration, 4), "");
    }
}

// Fields 0 to 14 of a tab-delimited event; the four numbers are 8 to 11.
std::string Event(const std::string &user, const std::string &spid, const std::string &date,
                  const std::string &command, const std::string &numbers)
{
    // The numbers argument holds four values with tabs between them, so it fills fields 8 to 11 by
    // itself.
    return "SQL\t" + user + "\tx\t" + spid + "\t" + date + "\tend\tapp\t" + command + "\t" +
           numbers + "\tDOM\tlogin\tHOST";
}

TEST(StatementSummary, TabFormAddsUpTheEventsFigures)
{
    // The three SELECTs form one group; the last event has an empty command and counts nowhere.
    // Durations 10, 30 and 20 give 60 and a mean of 20. The "?" drops out of CPU, so 4 and 6 give
    // a mean of 5 over two events. The 0 in reads is a figure like any other: 100, 50 and 0 give a
    // mean of 50 over three.
    const std::vector<std::string> lines = {
        Event("joe", "12", "2001-02-03 10:00", "select a from t where b = 1", "10\t4\t100\t1"),
        // A command over two lines: the figures stand on the last.
        "SQL\tbob\tx\t13\t2001-02-03 09:00\tend\tapp\tSELECT a",
        "FROM t WHERE b = 'x'\t30\t6\t50\t0\tDOM\tlogin\tHOST",
        // A figure that is no number is not counted.
        Event("joe", "14", "2001-02-03 11:00", "select a from t where b=2", "20\t?\t0\t2"),
        Event("joe", "12", "2001-02-03 12:00", "", "1\t1\t1\t1"),
    };
    FilterOptions options;
    options.SelectChk = true;
    const auto groups = Summarise(LogOf(lines), true, options);
    ASSERT_EQ(groups.size(), 1u);
    const SummaryGroup &group = groups[0];
    EXPECT_EQ(group.Count, 3);
    EXPECT_EQ(group.Example, "select a from t where b = 1");
    EXPECT_EQ(group.First, "2001-02-03 09:00");
    EXPECT_EQ(group.Last, "2001-02-03 11:00");
    EXPECT_EQ(group.Users, 2);
    // Connections 12, 13 and 14. JOE uses two of them and still counts as one user.
    EXPECT_EQ(group.Connections, 3);
    EXPECT_EQ(group.TopUser, "JOE(DOM/LOGIN)");
    // Each figure's total, mean and maximum over the statements that have it.
    const std::pair<SummaryColumn, const char *> cells[] = {
        {SummaryColumn::Duration, "60"},     {SummaryColumn::DurationMean, "20.00"},
        {SummaryColumn::DurationMax, "30"},  {SummaryColumn::Cpu, "10"},
        {SummaryColumn::CpuMean, "5.00"},    {SummaryColumn::CpuMax, "6"},
        {SummaryColumn::Reads, "150"},       {SummaryColumn::ReadsMean, "50.00"},
        {SummaryColumn::ReadsMax, "100"},    {SummaryColumn::Writes, "3"},
        {SummaryColumn::WritesMean, "1.00"}, {SummaryColumn::WritesMax, "2"}};
    for (const auto &[column, text] : cells)
        EXPECT_EQ(SummaryCell(group, column, 3), text) << kSummaryColumnNames[int(column)];
    // A group none of whose statements had a figure leaves its cells empty.
    for (const SummaryColumn column :
         {SummaryColumn::Cpu, SummaryColumn::CpuMean, SummaryColumn::CpuMax})
        EXPECT_EQ(SummaryCell(SummaryGroup{}, column, 3), "");
}

TEST(StatementSummary, TextLogsKeepTheirColumnsTabLogsTakeEachFiguresMeanAndMax)
{
    const auto names = [](bool tab) {
        std::string text;
        // The column's value is the index into the names, so the enum and the name table have to
        // keep the same order.
        for (const SummaryColumn column : SummaryColumnsOf(tab))
            text += std::string(kSummaryColumnNames[static_cast<std::size_t>(column)]) + " ";
        return text;
    };
    EXPECT_EQ(names(false), "count share first last users connections top_user duration "
                            "duration_mean duration_max cpu reads writes statement example ");
    EXPECT_EQ(names(true), "count share first last users connections top_user duration "
                           "duration_mean duration_max cpu cpu_mean cpu_max reads reads_mean "
                           "reads_max writes writes_mean writes_max statement example ");
}

TEST(StatementSummary, SummarisesOnlyWhatTheOptionsSelect)
{
    // With BOB picked, the first event falls out by its user, the third by its kind and the fourth
    // by the exclude text, which matches "from u" in any letter case. That leaves the second
    // alone.
    const std::vector<std::string> lines = {
        Event("joe", "12", "d1", "select a from t where b = 1", "1\t1\t1\t1"),
        Event("bob", "13", "d2", "select a from t where b = 2", "1\t1\t1\t1"),
        Event("bob", "13", "d3", "delete from t where b = 2", "1\t1\t1\t1"),
        Event("bob", "13", "d4", "select c from u", "1\t1\t1\t1"),
    };
    FilterOptions options;
    options.SelectChk = true;
    options.ExcludeText = "FROM U";
    // Whatever the start line and "Whole" say, every statement counts.
    options.StartLine = 5;
    const auto groups =
        Summarise(LogOf(lines), true, options, TreeSelection{"BOB(DOM/LOGIN)", "", false});
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Statement, "select a from t where b = ?");
    EXPECT_EQ(groups[0].Count, 1);
    // Turns round the choice of kinds: with Select ticked the DELETE passes now. The exclude text
    // is not turned round, or "select c from u" would be counted too. No user is picked in this
    // call.
    options.RevChk = true;
    EXPECT_EQ(CountsOf(Summarise(LogOf(lines), true, options)), "1\tdelete from t where b = ?\n");
}

TEST(StatementSummary, SortsByAnyColumn)
{
    // Groups b (3 statements, CPU 5 each), a (2, no CPU), c (1, CPU 9).
    StatementSummary summary;
    // A figure counts when its bit is set in MetricsPresent. Without a CPU value the bit stays
    // clear, so the group has no CPU figure at all rather than a total of 0.
    const auto add = [&](std::string_view text, std::optional<std::int64_t> cpu) {
        StatementFacts facts;
        facts.Text = text;
        if (cpu) {
            facts.Metrics[kCpu] = *cpu;
            facts.MetricsPresent = 1u << kCpu;
        }
        summary.Add(facts);
    };
    for (int i = 0; i < 3; ++i)
        add("b", 5);
    add("a", std::nullopt);
    add("a", std::nullopt);
    add("c", 9);
    std::vector<std::uint32_t> order = summary.ByCount();
    const auto sorted = [&](SummaryColumn column) {
        // Sorts the shared order in place, so each call starts from what the one before it left.
        // The calls below depend on that sequence wherever cells are equal.
        SortSummary(summary, order, column);
        std::string text;
        for (const std::uint32_t index : order)
            text += summary.Group(index).Statement;
        return text;
    };
    EXPECT_EQ(sorted(SummaryColumn::Count), "bac");
    EXPECT_EQ(sorted(SummaryColumn::Cpu), "bca"); // a group without the figure last
    // The total puts b first with 3 times 5, which is 15, against 9 for c. By mean and by maximum
    // c leads with 9 against 5.
    EXPECT_EQ(sorted(SummaryColumn::CpuMean), "cba");
    EXPECT_EQ(sorted(SummaryColumn::CpuMax), "cba");
    // Statements sort upwards from a, while the counts and figures above sort from the largest
    // down.
    EXPECT_EQ(sorted(SummaryColumn::Statement), "abc");
    // Equal cells keep the order they had.
    EXPECT_EQ(sorted(SummaryColumn::Users), "abc");
    EXPECT_EQ(SummaryColumnNamed("duration_mean"), SummaryColumn::DurationMean);
    EXPECT_EQ(SummaryColumnNamed("writes_max"), SummaryColumn::WritesMax);
    // Names are matched with their letter case, and an unknown one gives no column.
    EXPECT_FALSE(SummaryColumnNamed("Count"));
}

} // namespace
