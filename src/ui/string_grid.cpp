#include "string_grid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QToolTip>

#include "cell_marks.h"
#include "text_codec.h"

namespace ui {

GridCells::GridCells(QObject *parent) : QAbstractTableModel(parent)
{
    rowStart_.push_back(0);
    lengths_.push_back({});
}

// Tells the views what changed since they last looked, without a model reset
// (a reset would also reset the column widths).
void GridCells::Changed()
{
    if (frozen_) {
        dirty_ = true;
        return;
    }
    const auto rows = static_cast<int>(std::min<std::size_t>(rowStart_.size(), INT32_MAX));
    if (rows > shownRows_) {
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
    frozen_ = false;
    if (dirty_) {
        dirty_ = false;
        Changed();
    }
}

void GridCells::SetRowCount(std::int64_t rows)
{
    const auto dataRows = static_cast<std::size_t>(std::max<std::int64_t>(rows - 1, 0));
    if (dataRows < rowStart_.size()) {
        bytes_.resize(dataRows == 0 ? 0 : rowStart_[dataRows]);
        rowStart_.resize(dataRows);
        lengths_.resize(dataRows);
        numbers_.resize(dataRows);
        std::erase_if(edits_, [&](const auto &e) { return e.first >= EditKey(0, rows); });
    }
    while (rowStart_.size() < dataRows) {
        rowStart_.push_back(bytes_.size());
        lengths_.push_back({});
        numbers_.push_back(0);
    }
    Changed();
}

void GridCells::Clear()
{
    SetRowCount(1);
    std::string().swap(bytes_);
    std::vector<std::uint64_t>().swap(rowStart_);
    std::vector<Lengths>().swap(lengths_);
    std::vector<std::int64_t>().swap(numbers_);
}

void GridCells::SetRowNumber(std::int64_t row, std::int64_t number)
{
    numbers_[static_cast<std::size_t>(row - 1)] = number;
}

std::int64_t GridCells::RowNumber(std::int64_t row) const
{
    return numbers_[static_cast<std::size_t>(row - 1)];
}

std::string_view GridCells::Cell(int col, std::int64_t row) const
{
    if (row == 0)
        return header_[static_cast<std::size_t>(col)];
    if (const auto edit = edits_.find(EditKey(col, row)); edit != edits_.end())
        return edit->second;
    const auto r = static_cast<std::size_t>(row - 1);
    std::uint64_t start = rowStart_[r];
    for (int c = 0; c < col; ++c)
        start += lengths_[r][static_cast<std::size_t>(c)];
    return std::string_view(bytes_).substr(start, lengths_[r][static_cast<std::size_t>(col)]);
}

void GridCells::SetCell(int col, std::int64_t row, std::string_view text)
{
    if (row == 0)
        header_[static_cast<std::size_t>(col)] = text;
    else
        edits_[EditKey(col, row)] = text;
    Changed();
}

void GridCells::SetLastRow(const std::array<std::string, kColumns> &cells)
{
    const std::size_t r = rowStart_.size() - 1;
    const std::int64_t row = static_cast<std::int64_t>(r) + 1;
    bytes_.resize(rowStart_[r]);
    for (int c = 0; c < kColumns; ++c) {
        const std::string &cell = cells[static_cast<std::size_t>(c)];
        bytes_ += cell;
        lengths_[r][static_cast<std::size_t>(c)] = cell.size();
        edits_.erase(EditKey(c, row));
    }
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
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) ||
        static_cast<std::size_t>(index.row()) >= rowStart_.size())
        return {};
    // Every paint converts what it shows: only the start of a huge cell.
    QString text = ToQString(Cell(index.column(), index.row() + 1).substr(0, kMaxShownChars));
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
    edits_[EditKey(index.column(), index.row() + 1)] = ToBytes(value.toString());
    emit dataChanged(index, index);
    return true;
}

QVariant GridCells::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 ||
            static_cast<std::size_t>(section) >= numbers_.size() ||
            numbers_[static_cast<std::size_t>(section)] <= 0)
            return {};
        return QString::number(numbers_[static_cast<std::size_t>(section)]);
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= kColumns)
        return {};
    return ToQString(header_[static_cast<std::size_t>(section)]);
}

Qt::ItemFlags GridCells::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

StringGrid::StringGrid(QWidget *parent)
    : QTableView(parent), cells_(new GridCells(this)), marks_(new CellMarks(this))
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
    setSelectionMode(SingleSelection);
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
    std::vector<Highlight> shown;
    const QRect area = viewport()->rect();
    const int firstRow = rowAt(area.top());
    if (firstRow < 0)
        return shown;
    const int lastRow = rowAt(area.bottom()) < 0 ? model()->rowCount() - 1 : rowAt(area.bottom());
    const int firstCol = std::max(columnAt(area.left()), 0);
    const int lastCol =
        columnAt(area.right()) < 0 ? GridCells::kColumns - 1 : columnAt(area.right());
    for (int row = firstRow; row <= lastRow; ++row)
        for (int col = firstCol; col <= lastCol; ++col)
            for (const CharRange &mark : marks_->Marks(model()->index(row, col)))
                shown.push_back({row + 1, col, mark.Begin, mark.End});
    return shown;
}

void StringGrid::setVisible(bool visible)
{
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
    emit DblClick(row >= 0 && row + 1 < cells_->RowCount() ? cells_->RowNumber(row + 1) : 0);
}

bool StringGrid::viewportEvent(QEvent *event)
{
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
    const bool marked = text.contains(GridCells::kLineEndMark);
    if (text.isEmpty() ||
        (!marked && fontMetrics().horizontalAdvance(text) + margins <= cell.width())) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(event.globalPos(), index.data(Qt::ToolTipRole).toString(), viewport(), cell);
}

} // namespace ui
