/*
 * Serves a table whose rows come from a log, with user edits laid over them, and the view that
 * shows it. Cell() looks in the header, then in the edits, then in the stored rows; writes by code
 * go through Changed(), which brings the view's row count into line or, while frozen, just notes
 * that something changed. The view hands its matchers to the delegate and works out copies, tips
 * and visible marks from the same cells. Grid rows count the header as row 0, so grid row 1 is
 * model row 0.
 */
#include "string_grid.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>
#include <set>

#include "application.h"
#include "cell_marks.h"
#include "export/csv_fields.h"
#include "store/io_error.h"

namespace ui {

GridCells::GridCells(QObject *parent) : QAbstractTableModel(parent)
{
    rows_.Clear(LogLines::FromText({}));
}

// Tells the views what changed since they last looked, without a model reset
// (a reset would also reset the column widths).
void GridCells::Changed()
{
    if (frozen_) {
        dirty_ = true;
        return;
    }
    // One less than rowCount_, which counts the header: 5 rows there are 4 in the model. Capped
    // because Qt numbers model rows with int.
    const auto rows = static_cast<int>(std::min<std::int64_t>(rowCount_ - 1, INT32_MAX));
    if (rows > shownRows_) {
        // Qt needs the count to change between the begin and end calls. Going from 3 to 5 rows
        // announces rows 3 to 4.
        beginInsertRows({}, shownRows_, rows - 1);
        shownRows_ = rows;
        endInsertRows();
    } else if (rows < shownRows_) {
        beginRemoveRows({}, rows, shownRows_ - 1);
        shownRows_ = rows;
        endRemoveRows();
    }
    if (shownRows_ > 0) {
        emit dataChanged(index(0, 0), index(shownRows_ - 1, kColumns - 1));
        emit headerDataChanged(Qt::Vertical, 0, shownRows_ - 1);
    }
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

void GridCells::Thaw()
{
    // Cleared first, or Changed() would only set dirty_ again.
    frozen_ = false;
    if (dirty_) {
        dirty_ = false;
        Changed();
    }
}

void GridCells::SetRowCount(std::int64_t rows)
{
    rows = std::max<std::int64_t>(rows, 1);
    if (rows < rowCount_) {
        rows_.Truncate(rows - 1);
        // With ten columns and `rows` 3, keys from 30 up go: row 3 and those after it. Key 29, the
        // last cell of row 2, stays.
        std::erase_if(edits_, [&](const auto &e) { return e.first >= EditKey(0, rows); });
    }
    rowCount_ = rows;
    Changed();
}

void GridCells::Clear(std::shared_ptr<const LogLines> log)
{
    SetRowCount(1);
    // Read before the next line moves `log` away. A null log gives the default codec.
    codec_ = log ? TextCodec(log->Encoding()) : TextCodec();
    rows_.Clear(std::move(log));
    unreadableTold_ = false;
}

std::int64_t GridCells::RowNumber(std::int64_t row) const
{
    // Data rows count from 1 and stored rows from 0, hence the - 1; the + 1 makes the log's line
    // number count from 1. `row` must not be 0, the header.
    return row <= rows_.Count() ? rows_.LineOf(row - 1) + 1 : 0;
}

std::string_view GridCells::Cell(int col, std::int64_t row) const
{
    if (row == 0)
        return header_[static_cast<std::size_t>(col)];
    if (const auto edit = edits_.find(EditKey(col, row)); edit != edits_.end())
        return edit->second;
    return row <= rows_.Count() ? rows_.Cell(row - 1, col) : std::string_view();
}

void GridCells::SetCell(int col, std::int64_t row, std::string_view text)
{
    if (row == 0)
        header_[static_cast<std::size_t>(col)] = text;
    else
        edits_[EditKey(col, row)] = text;
    Changed();
}

void GridCells::SetLogRow(std::int64_t row, std::int64_t line, std::string_view LineText,
                          const GridRows::Cells &cells)
{
    // Add() takes no row number, so `row` must be the next one in turn; otherwise the edits erased
    // below would belong to another row.
    rows_.Add(line, LineText, cells);
    for (int c = 0; c < kColumns; ++c)
        edits_.erase(EditKey(c, row));
    // Row 7 needs a count of 8, the header included; a larger count stays.
    rowCount_ = std::max(rowCount_, row + 1);
    Changed();
}

int GridCells::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows_;
}

int GridCells::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant GridCells::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole))
        return {};
    QString text;
    // Reading a row can throw, and an exception must not pass through the Qt code that calls
    // data().
    try {
        // Every paint converts what it shows: only the start of a huge cell.
        text = codec_.ToQString(Cell(index.column(), index.row() + 1).substr(0, kMaxShownChars));
    } catch (const IoError &e) {
        // Never the bytes of a changed file as the log's: the row shows empty.
        if (!unreadableTold_) {
            // Set before the signal, so a slot that makes the view ask again brings no second one.
            unreadableTold_ = true;
            emit RowsUnreadable(QString::fromUtf8(e.what()));
        }
        return {};
    }
    // A cell is one line high: its line ends show as a mark, and its tip
    // shows them as they are.
    if (role == Qt::DisplayRole)
        text.replace(QLatin1Char('\n'), kLineEndMark);
    return text;
}

bool GridCells::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    // Kept as bytes in the log's encoding, as Cell() hands out bytes whatever their source.
    edits_[EditKey(index.column(), index.row() + 1)] = codec_.ToBytes(value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant GridCells::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        const std::int64_t number = section < 0 ? 0 : RowNumber(section + 1);
        if (role != Qt::DisplayRole || number <= 0)
            return {};
        return QString::number(number);
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return codec_.ToQString(header_[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags GridCells::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// cells_ must be declared before marks_: members are initialised in that order, and marks_ is
// built on *cells_.
StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent), cells_(new GridCells(this)), marks_(new CellMarks(*cells_, this))
{
    setModel(cells_);
    setItemDelegate(marks_);
    // Row headers show each row's line in the log.
    verticalHeader()->setDefaultAlignment(Qt::AlignRight | Qt::AlignVCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Widths come from the text's length: the style's minimum would widen a
    // short column in a small font.
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setHighlightSections(false);
    setSelectionMode(ContiguousSelection);
    setSelectionBehavior(SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setEditTriggers(EditKeyPressed | AnyKeyPressed);
    viewport()->installEventFilter(this);
    connect(verticalHeader(), &QHeaderView::sectionDoubleClicked, this, &StringGrid::RowDblClick);
}

int StringGrid::ColWidth(int col) const
{
    return horizontalHeader()->sectionSize(col);
}

void StringGrid::SetColWidth(int col, int width)
{
    horizontalHeader()->resizeSection(col, width);
}

int StringGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void StringGrid::SetDefaultRowHeight(int height)
{
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(height);
}

void StringGrid::SetHighlight(LineMatcher matcher)
{
    marks_->SetMatcher(std::move(matcher));
    viewport()->update();
}

std::vector<StringGrid::Highlight> StringGrid::VisibleHighlights() const
{
    return VisibleMarks(&CellMarks::Marks);
}

void StringGrid::SetFindMarks(LineMatcher matcher)
{
    marks_->SetFindMatcher(std::move(matcher));
    viewport()->update();
}

std::vector<StringGrid::Highlight> StringGrid::VisibleFindMarks() const
{
    return VisibleMarks(&CellMarks::FindHits);
}

bool StringGrid::SelectFindHit(std::int64_t row, int ordinal)
{
    if (row < 1 || row > model()->rowCount())
        return false;
    for (int col = 0; col < GridCells::kColumns; ++col) {
        const QModelIndex cell = model()->index(static_cast<int>(row - 1), col);
        // Counts `ordinal` down by each cell's places until it falls below 0. With 2, 0 and 3
        // places in the first cells, ordinal 3 goes 1, 1, -2 and ends in column 2.
        ordinal -= static_cast<int>(marks_->FindHits(cell).size());
        if (ordinal < 0) {
            setCurrentIndex(cell);
            scrollTo(cell);
            return true;
        }
    }
    return false;
}

std::vector<StringGrid::Highlight>
StringGrid::VisibleMarks(std::vector<CharRange> (CellMarks::*marks)(const QModelIndex &)
                             const) const
{
    std::vector<Highlight> shown;
    const QRect area = viewport()->rect();
    const int firstRow = rowAt(area.top());
    if (firstRow < 0)
        return shown;
    // rowAt() gives -1 below the last row: when the rows end above the bottom edge, the last one
    // is the limit. Columns are treated alike.
    const int lastRow = rowAt(area.bottom()) < 0 ? model()->rowCount() - 1 : rowAt(area.bottom());
    const int firstCol = std::max(columnAt(area.left()), 0);
    const int lastCol =
        columnAt(area.right()) < 0 ? GridCells::kColumns - 1 : columnAt(area.right());
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col)
            for (const CharRange &mark : (marks_->*marks)(model()->index(row, col)))
                shown.push_back({row + 1, col, mark.Begin, mark.End});
    return shown;
}

std::vector<std::int64_t> StringGrid::SelectedRows() const
{
    // The set sorts the rows and merges cells of one row: cells in view rows 4, 4 and 2 give 3 and
    // 5.
    std::set<std::int64_t> rows;
    for (const QModelIndex &cell : selectionModel()->selectedIndexes())
        rows.insert(cell.row() + 1);
    if (rows.empty() && currentIndex().isValid())
        rows.insert(currentIndex().row() + 1);
    return {rows.begin(), rows.end()};
}

QString StringGrid::RowsText(const std::vector<std::int64_t> &rows, RowsForm form) const
{
    std::string text;
    const auto appendRow = [&](std::int64_t row) {
        for (int c = 0; c < GridCells::kColumns; ++c) {
            if (c > 0)
                text += form == RowsForm::Csv ? ',' : '\t';
            // The view lasts until the next Cell() call, so the text is copied out before the next
            // column.
            const std::string_view cell = cells_->Cell(c, row);
            if (form == RowsForm::Csv) {
                csv::AppendField(cell, text);
                continue;
            }
            // A tab or line end of a cell would split the row.
            for (const char ch : cell)
                text += ch == '\t' || ch == '\r' || ch == '\n' ? ' ' : ch;
        }
        text += form == RowsForm::Csv ? csv::kRowEnd : "\n";
    };
    appendRow(0);
    for (const std::int64_t row : rows)
        appendRow(row);
    return cells_->Codec().ToQString(text);
}

void StringGrid::CopyRows(RowsForm form) const
{
    QApplication::clipboard()->setText(RowsText(SelectedRows(), form));
}

void StringGrid::keyPressEvent(QKeyEvent *event)
{
    // Not while a cell is being edited: there Ctrl+C concerns the editor's text, not the rows.
    if (event->matches(QKeySequence::Copy) && state() != EditingState) {
        RunHandler([this] { CopyRows(RowsForm::Tsv); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void StringGrid::setVisible(bool visible)
{
    // Frozen before hiding and thawed after showing. The freeze is a flag, not a count: however
    // often the grid is hidden, one showing ends it.
    if (!visible)
        cells_->Freeze();
    QTableView::setVisible(visible);
    if (visible)
        cells_->Thaw();
}

bool StringGrid::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress)
        emit MouseDown(static_cast<QMouseEvent *>(event)->button());
    if (watched == viewport() && event->type() == QEvent::MouseButtonDblClick)
        RowDblClick(rowAt(static_cast<QMouseEvent *>(event)->position().toPoint().y()));
    return QTableView::eventFilter(watched, event);
}

void StringGrid::RowDblClick(int row)
{
    // View row r is data row r + 1, which must stay below RowCount(), as that counts the header:
    // with 4 rows, r may be 0 to 2.
    emit DblClick(row >= 0 && row + 1 < cells_->RowCount() ? cells_->RowNumber(row + 1) : 0);
}

bool StringGrid::viewportEvent(QEvent *event)
{
    // The base class would show a cell's tip whether or not its text is cut off.
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    ShowCutOffText(*static_cast<QHelpEvent *>(event));
    return true;
}

void StringGrid::ShowCutOffText(const QHelpEvent &event)
{
    const QModelIndex index = indexAt(event.pos());
    const QString text = index.isValid() ? index.data().toString() : QString();
    const QRect cell = visualRect(index);
    // The item delegate leaves this much on either side of the text.
    const int margins = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // Marked text gets a tip even if it fits, as the cell shows its lines run together.
    const bool marked = text.contains(GridCells::kLineEndMark);
    // With margins of 6, a text of 95 pixels is cut off in a column of 100, one of 94 is not.
    if (text.isEmpty() ||
        (!marked && fontMetrics().horizontalAdvance(text) + margins <= cell.width())) {
        QToolTip::hideText();
        return;
    }
    // Given the cell's rectangle, Qt takes the tip away once the mouse leaves it.
    QToolTip::showText(event.globalPos(), index.data(Qt::ToolTipRole).toString(), viewport(), cell);
}

} // namespace ui
