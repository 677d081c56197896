#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pass/line_matcher.h"
#include "records/grid_rows.h"
#include "text_codec.h"
#include "text_marks.h"

namespace ui {

class CellMarks;

// The cells of a ten-column string grid: row 0 is the fixed header row, rows
// 1 on hold data. A data row written by a pass is a line of the log, read
// from the log again when it is looked at (see GridRows); rows beyond those
// are empty. Cells edited by the user are kept apart. A cell longer than
// kMaxShownChars is shown cut short, as the text box shows a long line;
// Cell() and the results keep it whole.
class GridCells : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = kGridColumns;
    static constexpr std::size_t kMaxShownChars = 32 * 1024;
    // What a line end inside a cell shows as.
    static constexpr QChar kLineEndMark = QChar(0x00B6);

    explicit GridCells(QObject *parent);

    // Rows including the header row.
    std::int64_t RowCount() const { return rowCount_; }
    // Keeps the first `rows` rows (header included) and adds empty ones.
    void SetRowCount(std::int64_t rows);
    // Keeps the header row only and gives the memory of the others back; the
    // rows written next are lines of `log`.
    void Clear(std::shared_ptr<const LogLines> log);
    // Converts the cells' text: that of the log of the last Clear.
    const TextCodec &Codec() const { return codec_; }
    // The text of a cell, valid until the next call. Throws
    // IoError(kLogFileChanged) when its row can no longer be read from the log.
    std::string_view Cell(int col, std::int64_t row) const;
    // The number the row header shows for data row `row` (0: none): the
    // row's line in the log.
    std::int64_t RowNumber(std::int64_t row) const;
    void SetCell(int col, std::int64_t row, std::string_view text);
    // Writes data row `row`, which must be the first that is not yet a line:
    // `cells` as log line `line` (trimmed: `LineText`) left them. The fast
    // path of a pass.
    void SetLogRow(std::int64_t row, std::int64_t line, std::string_view LineText,
                   const GridRows::Cells &cells);

    // While frozen, changes send no signals; Thaw() resets the views once.
    void Freeze() { frozen_ = true; }
    void Thaw();

    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A view asked for rows that the log no longer holds as imported; they
    // show empty. Told once until the next Clear.
    void RowsUnreadable(const QString &message) const;

private:
    static std::uint64_t EditKey(int col, std::int64_t row)
    {
        return static_cast<std::uint64_t>(row) * kColumns + static_cast<std::uint64_t>(col);
    }
    void Changed();

    std::array<std::string, kColumns> header_;
    GridRows rows_;
    TextCodec codec_;
    std::int64_t rowCount_ = 2;
    std::unordered_map<std::uint64_t, std::string> edits_;
    int shownRows_ = 1;
    bool frozen_ = false;
    bool dirty_ = false;
    mutable bool unreadableTold_ = false;
};

// The results grid: a fixed header row, per-column widths, a default row
// height and text measured in its font. Columns can be resized by dragging,
// not moved, so headers always stand over their fields. Shift with an arrow
// key or a click extends the selection to a block of cells. A cell cut off by its
// column shows its whole text as a tip.
class StringGrid : public QTableView {
    Q_OBJECT
public:
    explicit StringGrid(QWidget *parent);

    GridCells &Cells() { return *cells_; }
    const GridCells &Cells() const { return *cells_; }

    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int DefaultRowHeight() const;
    void SetDefaultRowHeight(int height);

    // Marks every place the matcher finds in the cells on screen; only those
    // are searched, whatever the grid holds.
    void SetHighlight(LineMatcher matcher);
    struct Highlight {
        std::int64_t Row; // as in Cell(): data rows count from 1
        int Col;
        qsizetype Begin, End;
        bool operator==(const Highlight &) const = default;
    };
    // The places marked in the cells on screen, row by row.
    std::vector<Highlight> VisibleHighlights() const;

    // Marks the find matcher's places too, in a colour of their own.
    void SetFindMarks(LineMatcher matcher);
    std::vector<Highlight> VisibleFindMarks() const;
    // Makes the cell of data row `row` that holds the `ordinal`th place (from
    // 0) the find matcher finds in the row current, scrolled into view; false
    // when the row holds fewer places.
    bool SelectFindHit(std::int64_t row, int ordinal);

    // Data rows `rows` (as in Cell()), all their columns, under a row of the
    // column names.
    enum class RowsForm { Tsv, Csv };
    QString RowsText(const std::vector<std::int64_t> &rows, RowsForm form) const;
    // The rows that hold a selected cell (the current cell's when none is
    // selected), in order.
    std::vector<std::int64_t> SelectedRows() const;
    // Ctrl+C: those rows, tab-separated, to the clipboard.
    void CopyRows(RowsForm form) const;

    // Hidden, the grid's cells change without telling the view; shown, the
    // view catches up once.
    void setVisible(bool visible) override;

signals:
    void MouseDown(Qt::MouseButton button);
    // A double click on a cell or a row header of the row that shows line
    // `number` of the log (0: none). It edits no cell: typing or F2 does.
    void DblClick(std::int64_t number);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::vector<Highlight>
    VisibleMarks(std::vector<CharRange> (CellMarks::*marks)(const QModelIndex &) const) const;
    // `row` of the view (-1: none).
    void RowDblClick(int row);
    // Shows a cell's whole text as a tip when its column cuts it off.
    void ShowCutOffText(const QHelpEvent &event);

    GridCells *cells_;
    CellMarks *marks_;
};

} // namespace ui
