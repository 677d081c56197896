#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "summary/summary_columns.h"
#include "text_codec.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;

// The statement summary in a window of its own: a row per group, most
// frequent first, sortable by a click on any column's header, and the table
// exported as CSV. A double click on a row asks for that group's statements
// in the main results; "Timeline" asks for them on the timeline, or for the
// log's timeline when no row is selected. Esc closes it; the main window's
// results stay as they are.
class TSummaryView : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryView(QWidget *parent);

    // The groups of a finished summary pass over `statements` statements,
    // their texts converted by the codec of the log they come from, in the
    // columns of the log's form.
    void ShowGroups(std::vector<SummaryGroup> groups, std::int64_t statements,
                    const ui::TextCodec &codec, bool tabForm);

    // Writes the table, as it is sorted now, to a CSV file the user names.
    void ExportBtnClick(QObject *Sender);
    void SummaryTableDblClick(QObject *Sender, int Row);
    void GroupTimelineBtnClick(QObject *Sender);

signals:
    // The normalised text of the group double-clicked, as the engine has it.
    void GroupChosen(const QByteArray &statement);
    // The normalised text of the group selected, or empty for none.
    void TimelineWanted(const QByteArray &statement);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetColumns(std::vector<SummaryColumn> columns);

    QTableWidget *SummaryTable = nullptr;
    QPushButton *GroupTimelineBtn = nullptr;
    QPushButton *ExportBtn = nullptr;
    QLabel *SummaryStatus = nullptr;
    std::vector<SummaryColumn> Columns;
};
