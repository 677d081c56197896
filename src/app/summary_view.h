#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "summary/statement_summary.h"

class QKeyEvent;
class QLabel;
class QPushButton;
class QTableWidget;

// The statement summary in a window of its own: a row per group, most
// frequent first, sortable by a click on any column's header, and the table
// exported as CSV. A double click on a row asks for that group's statements
// in the main results. Esc closes it; the main window's results stay as
// they are.
namespace ui {
class TextCodec;
}

class TSummaryView : public QWidget {
    Q_OBJECT
public:
    explicit TSummaryView(QWidget *parent);

    // The groups of a finished summary pass over `statements` statements.
    // The texts converted with the codec of the log they come from.
    void ShowGroups(std::vector<SummaryGroup> groups, std::int64_t statements,
                    const ui::TextCodec &codec);

    // Writes the table, as it is sorted now, to a CSV file the user names.
    void ExportBtnClick(QObject *Sender);
    void SummaryTableDblClick(QObject *Sender, int Row);

signals:
    // The normalised text of the group double-clicked, as the engine has it.
    void GroupChosen(const QByteArray &statement);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTableWidget *SummaryTable = nullptr;
    QPushButton *ExportBtn = nullptr;
    QLabel *SummaryStatus = nullptr;
};
