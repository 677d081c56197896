/*
 * Shows the groups of a statement summary in a sortable table and writes that table as CSV.
 * ShowGroups fills the table anew and does not keep the groups: each cell carries the statement of
 * its group under Qt::UserRole. A double click or the timeline button reads it back from there and
 * sends it out by a signal, whatever order the rows are in by then. The export likewise takes its
 * text from the cells.
 */
#include "summary_view.h"

#include <algorithm>

#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "application.h"
#include "dialogs.h"
#include "export/csv_fields.h"
#include "store/io_error.h"
#include "summary/summary_columns.h"
#include "text_codec.h"

namespace {

// A cell shown as the command line writes it; a numeric one sorts by its
// number, and an empty one below every number.
class CellItem : public QTableWidgetItem {
public:
    CellItem(const std::string &text, SummaryColumn column, const ui::TextCodec &codec)
        : QTableWidgetItem(codec.ToQString(text)), numeric_(IsNumericSummaryColumn(column))
    {
        // std::stod throws on text that does not begin with a number and stops at the first
        // character that does not fit, so a numeric column needs plain digits: "1,234" would sort
        // as 1.
        number_ = numeric_ && !text.empty() ? std::stod(text) : -1;
        if (numeric_)
            setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }

    // The table sorts through this operator. As text "10" comes before "9"; by number_ it comes
    // after. Text columns keep Qt's own comparison.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const auto *cell = dynamic_cast<const CellItem *>(&other);
        if (numeric_ && cell)
            return number_ < cell->number_;
        return QTableWidgetItem::operator<(other);
    }

private:
    bool numeric_;
    double number_;
};

// One CSV field, in UTF-8.
void AppendCsvField(const QString &field, QByteArray &out)
{
    std::string quoted;
    csv::AppendField(field.toStdString(), quoted);
    out.append(quoted.data(), static_cast<qsizetype>(quoted.size()));
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent, which still deletes it.
TSummaryView::TSummaryView(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName("SummaryView");
    setWindowTitle("Statement Summary");
    resize(900, 420);
    SummaryTable = new QTableWidget(this);
    SummaryTable->setObjectName("SummaryTable");
    // Gives the table its headers before any groups arrive. SetColumns works on SummaryTable, so
    // the table has to exist by now.
    SetColumns(SummaryColumnsOf(false));
    SummaryTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    SummaryTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SummaryTable->verticalHeader()->hide();
    GroupTimelineBtn = new QPushButton("&Timeline...", this);
    GroupTimelineBtn->setObjectName("GroupTimelineBtn");
    ExportBtn = new QPushButton("&Export CSV...", this);
    ExportBtn->setObjectName("ExportBtn");
    SummaryStatus = new QLabel(this);
    SummaryStatus->setObjectName("SummaryStatus");
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(SummaryStatus, 1);
    bottom->addWidget(GroupTimelineBtn);
    bottom->addWidget(ExportBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(SummaryTable);
    layout->addLayout(bottom);
    ui::Connect(ExportBtn, &QPushButton::clicked, this, [this] { ExportBtnClick(ExportBtn); });
    ui::Connect(GroupTimelineBtn, &QPushButton::clicked, this,
                [this] { GroupTimelineBtnClick(GroupTimelineBtn); });
    QObject::connect(SummaryTable, &QTableWidget::cellDoubleClicked, this,
                     [this](int row, int) { SummaryTableDblClick(SummaryTable, row); });
}

// Columns tells which SummaryColumn stands at each table column. It changes only here, together
// with the table's column count, because ShowGroups uses one to index the other.
void TSummaryView::SetColumns(std::vector<SummaryColumn> columns)
{
    Columns = std::move(columns);
    SummaryTable->setColumnCount(static_cast<int>(Columns.size()));
    QStringList headers;
    for (const SummaryColumn column : Columns) {
        // The names are indexed by the enum's value, so their order has to follow that of
        // SummaryColumn.
        const std::string_view name = kSummaryColumnNames[static_cast<std::size_t>(column)];
        headers << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    }
    SummaryTable->setHorizontalHeaderLabels(headers);
}

void TSummaryView::ShowGroups(std::vector<SummaryGroup> groups, std::int64_t statements,
                              const ui::TextCodec &codec, bool tabForm)
{
    // With sorting on, setting a cell in the sorted column could move its row at once, and the
    // rest of that row's cells would land in another group's row.
    SummaryTable->setSortingEnabled(false);
    SummaryTable->clearContents();
    SetColumns(SummaryColumnsOf(tabForm));
    SummaryTable->setRowCount(static_cast<int>(groups.size()));
    for (int row = 0; row < static_cast<int>(groups.size()); ++row) {
        const std::string &statement = groups[std::size_t(row)].Statement;
        for (int c = 0; c < SummaryTable->columnCount(); ++c) {
            const SummaryColumn column = Columns[static_cast<std::size_t>(c)];
            SummaryTable->setItem(
                row, c,
                new CellItem(SummaryCell(groups[std::size_t(row)], column, statements), column,
                             codec));
            // The bytes are kept as they were before the codec, since the receivers want the
            // engine's text and not the shown one. Each column gets them, so whichever cell is
            // current can name its group.
            SummaryTable->item(row, c)->setData(
                Qt::UserRole, QByteArray(statement.data(), qsizetype(statement.size())));
        }
    }
    SummaryTable->setSortingEnabled(true);
    // Both forms need a Count column: its position is used below without checking that it was
    // found.
    const auto count = std::find(Columns.begin(), Columns.end(), SummaryColumn::Count);
    SummaryTable->sortItems(static_cast<int>(count - Columns.begin()), Qt::DescendingOrder);
    SummaryStatus->setText(ui::GroupedNumber(statements) + " statements in " +
                           ui::GroupedNumber(static_cast<std::int64_t>(groups.size())) + " groups");
}

void TSummaryView::keyPressEvent(QKeyEvent *event)
{
    // A plain QWidget does not close on Esc by itself as a dialog does. Other keys go on to the
    // base class.
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}

void TSummaryView::SummaryTableDblClick(QObject *, int Row)
{
    // The bytes move with their item when the table is sorted, so the row as displayed gives the
    // right group.
    emit GroupChosen(SummaryTable->item(Row, 0)->data(Qt::UserRole).toByteArray());
}

void TSummaryView::GroupTimelineBtnClick(QObject *)
{
    // A cell can stay current after its row is deselected, so being current is not enough to count
    // as chosen.
    const QTableWidgetItem *current = SummaryTable->currentItem();
    emit TimelineWanted(current && current->isSelected() ? current->data(Qt::UserRole).toByteArray()
                                                         : QByteArray());
}

void TSummaryView::ExportBtnClick(QObject *)
{
    const auto name = ui::Dialogs().SaveFile(this, {"Export Summary", {}, "summary.csv"});
    if (!name)
        return;
    QByteArray csv;
    for (int c = 0; c < SummaryTable->columnCount(); ++c) {
        csv += c ? "," : "";
        AppendCsvField(SummaryTable->horizontalHeaderItem(c)->text(), csv);
    }
    csv += "\r\n";
    for (int row = 0; row < SummaryTable->rowCount(); ++row) {
        for (int c = 0; c < SummaryTable->columnCount(); ++c) {
            csv += c ? "," : "";
            AppendCsvField(SummaryTable->item(row, c)->text(), csv);
        }
        csv += "\r\n";
    }
    QFile file(*name);
    // The open has to be tried first, as the write needs an open file; a write that takes fewer
    // bytes than csv holds counts as a failure too.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(csv) != csv.size())
        throw IoError("Cannot create output file");
}
