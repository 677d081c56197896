// The grid's rows read back from the log must be the rows the pass wrote,
// whatever the lines carried over, wherever the blocks of rows fall.
#include "records/grid_rows.h"

#include "pass_harness.h"
#include "random_picks.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "store/io_error.h"
#include "store/log_reader.h"

namespace {

// The pass's grid, both as it wrote it and as GridRows keeps it.
class RowsOutput : public FakeOutput {
public:
    explicit RowsOutput(std::shared_ptr<const LogLines> log) { Rows.Clear(std::move(log)); }
    Taken AddGridRow(const TraceRecord &record, const LineView &line) override
    {
        Rows.Add(line.Line, line.LineText, record.RecordCols);
        return FakeOutput::AddGridRow(record, line);
    }
    GridRows Rows;
};

Row RowAt(const GridRows &rows, std::int64_t row)
{
    Row cells;
    for (int c = 0; c < kGridColumns; ++c)
        cells[static_cast<std::size_t>(c)] = rows.Cell(row, c);
    return cells;
}

// Tab lines of every length: short ones leave the columns they lack to the
// lines before, a long field cuts what follows it short in the record.
std::vector<std::string> TabLines(std::mt19937 &random, int count)
{
    const std::vector<std::string> fields = {"",        "SQL",      "RPC",       "sa", "web",
                                             "-- note", "SELECT 1", "2024-01-0", "x y"};
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string line;
        const int width = static_cast<int>(random() % 17);
        for (int f = 0; f < width; ++f) {
            if (f > 0)
                line += '\t';
            line += random() % 40 == 0 ? std::string(2100, 'L') : Pick(random, fields);
        }
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::int64_t> Visits(std::mt19937 &random, std::int64_t rows)
{
    std::vector<std::int64_t> order;
    for (std::int64_t r = 0; r < rows; ++r)
        order.push_back(r);
    std::vector<std::int64_t> visits = order;
    visits.insert(visits.end(), order.rbegin(), order.rend());
    std::shuffle(order.begin(), order.end(), random);
    visits.insert(visits.end(), order.begin(), order.end());
    return visits;
}

TEST(GridRows, ReadBackAsThePassWroteThem)
{
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round) {
        PassSetup setup;
        setup.Lines = TabLines(random, 50 + static_cast<int>(random() % 400));
        setup.Grid = true;
        setup.ReadSize = 1 + random() % 3000;
        setup.Options.AllChk = random() % 2 == 0;
        setup.Options.SelectChk = !setup.Options.AllChk;
        setup.Options.RevChk = random() % 3 == 0;
        setup.Options.ScreenStopChk = false;
        setup.Options.StartLine = static_cast<std::int32_t>(random() % 20);
        setup.Record = {"kept", "from", "before", "the", "pass"};
        RowsOutput output(LogOf(setup.Lines, setup.ReadSize));
        const PassResult result = RunPass(setup, output);
        ASSERT_EQ(output.Rows.Count(), static_cast<std::int64_t>(result.Grid.size()));
        for (const std::int64_t row : Visits(random, output.Rows.Count()))
            ASSERT_EQ(RowAt(output.Rows, row), result.Grid[static_cast<std::size_t>(row)])
                << "round " << round << ", row " << row;
    }
}

// What a row keeps does not grow with rows that carry nothing, nor with rows
// that carry the same as the row before.
TEST(GridRows, KeepsLittleForRowsTheirLinesGiveBack)
{
    const struct {
        const char *name;
        std::vector<std::string> lines;
    } cases[] = {
        {"whole lines", {"SQL\tsa\t\t1\t2024\t2025\tapp\tSELECT 1\t\t\t\t\tdom\tlogin\thost"}},
        {"short lines carrying the same", {"SQL\tsa", "RPC\tweb"}},
    };
    for (const auto &c : cases) {
        const auto log = LogOf(c.lines);
        GridRows rows;
        rows.Clear(log);
        TraceRecord record = RecordOf({"", "", "7", "2024", "SELECT 2", "app"});
        constexpr int kRows = 200000;
        for (int r = 0; r < kRows; ++r) {
            const std::size_t line = static_cast<std::size_t>(r) % c.lines.size();
            RecordLayout layout(c.lines[line]);
            for (unsigned m = layout.Present(); m != 0; m &= m - 1)
                record.RecordCols[static_cast<std::size_t>(std::countr_zero(m))] =
                    layout.Column(std::countr_zero(m));
            // The same log line stands for every row: only the count matters.
            rows.Add(static_cast<std::int64_t>(r), c.lines[line], record.RecordCols);
        }
        EXPECT_LT(rows.MemoryBytes(), std::size_t{kRows} / 8 + 4096) << c.name;
    }
}

TEST(GridRows, TruncateKeepsTheFirstRows)
{
    const std::vector<std::string> lines = {"A\ta", "B", "C\tc\t\t1", "D\td"};
    const auto log = LogOf(lines);
    GridRows rows;
    rows.Clear(log);
    const Row cells[] = {{"A", "a", "x"}, {"B", "a", "x"}, {"C", "c", "1"}, {"D", "d", "1"}};
    for (std::size_t r = 0; r < std::size(cells); ++r)
        rows.Add(static_cast<std::int64_t>(r), lines[r], cells[r]);
    rows.Truncate(2);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(RowAt(rows, 0), cells[0]);
    EXPECT_EQ(RowAt(rows, 1), cells[1]);
    rows.Add(3, lines[3], cells[3]);
    EXPECT_EQ(rows.LineOf(2), 3);
    EXPECT_EQ(RowAt(rows, 2), cells[3]);
}

// Rows not read before the file changed are refused, not read from the new
// bytes.
TEST(GridRows, RefusesRowsOfAChangedFile)
{
    TempDir dir;
    const std::string path = dir.File("trace.log");
    std::string data;
    for (int i = 0; i < 1000; ++i)
        data += "SQL\tuser" + std::to_string(i) + "\r\n";
    WriteBytes(path, data);
    const auto log = ReadLogFile(path, nullptr);
    GridRows rows;
    rows.Clear(log);
    for (int i = 0; i < 1000; ++i)
        rows.Add(i, "SQL\tuser" + std::to_string(i), {"SQL", "user" + std::to_string(i)});
    EXPECT_EQ(rows.Cell(0, 1), "user0");
    WriteBytes(path, data + "more\r\n");
    try {
        (void)rows.Cell(900, 1);
        FAIL() << "no error";
    } catch (const IoError &e) {
        EXPECT_STREQ(e.what(), kLogFileChanged);
    }
}

} // namespace
