/*
 * Puts what a pass finds into the text box or the grid, and answers each line with whether it was
 * shown and whether the pass should stop.
 */
#include "results_output.h"

#include <utility>

#include "string_grid.h"
#include "text_box.h"

ResultsOutput::ResultsOutput(ui::TextBox &box, ui::StringGrid &grid, bool stopWhenFull, Hooks hooks)
    : box_(box), grid_(grid), stopWhenFull_(stopWhenFull), hooks_(std::move(hooks))
{
}

PassOutput::Taken ResultsOutput::AddTextLine(std::int64_t line, std::string_view text)
{
    // The box refuses a line once it is full: its count does not grow.
    const std::int64_t lines = box_.AddLine(text, line + 1);
    if (lines > boxLines_) {
        boxLines_ = lines;
        return Taken::Shown;
    }
    return stopWhenFull_ ? Taken::Stop : Taken::NotShown;
}

PassOutput::Taken ResultsOutput::AddGridRow(const TraceRecord &record, const LineView &line)
{
    // Row 0 is the header: the first record goes to row 1, and the grid needs row + 1 rows.
    const std::int64_t row = ++gridRows_;
    ui::GridCells &cells = grid_.Cells();
    cells.SetRowCount(row + 1);
    cells.SetLogRow(row, line.Line, line.LineText, record.RecordCols);
    hooks_.RowAdded(row);
    // Stop comes with the row that fills the grid, already added: at row 500, 501 > 500.
    return stopWhenFull_ && row + 1 > kMaxGridRows ? Taken::Stop : Taken::Shown;
}
