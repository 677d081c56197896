// The results' menu: copying what is selected, selecting all, and the font.
#include "main_form.h"

#include <QCursor>
#include <QMenu>

#include "application.h"
#include "dialogs.h"
#include "string_grid.h"
#include "text_box.h"

// Builds the one menu that serves both the text box and the grid, and carries out its items. A
// right click in either view reaches ResultsMouseDown, which pops the menu up, so
// CreateResultsMenu must have run by then. Copying and selecting ask Session.GridMode() when they
// are clicked, and act on the grid or on the text box accordingly.
void TMainForm::CreateResultsMenu()
{
    ResultsMenu = new QMenu(this);
    ResultsMenu->setObjectName("ResultsMenu");
    const auto add = [this](const char *name, const QString &caption,
                            void (TMainForm::*click)(QObject *)) {
        QAction *action = ResultsMenu->addAction(caption);
        action->setObjectName(name);
        ui::Connect(action, &QAction::triggered, this, [this, click] { (this->*click)(nullptr); });
        return action;
    };
    add("CopyAction", "&Copy", &TMainForm::ResultsCopyClick)->setShortcut(QKeySequence::Copy);
    add("SelectAllAction", "Select &All", &TMainForm::ResultsSelectAllClick)
        ->setShortcut(QKeySequence::SelectAll);
    ResultsCsvAction = add("CsvAction", "Copy as C&SV", &TMainForm::ResultsCsvClick);
    ResultsMenu->addSeparator();
    add("FontAction", "&Font...", &TMainForm::ResultsFontClick);
    // The keys are the boxes' own: the menu only shows them.
    for (QAction *action : ResultsMenu->actions())
        action->setShortcutContext(Qt::WidgetShortcut);
}

void TMainForm::ResultsMouseDown(QObject *, Qt::MouseButton Button)
{
    if (Button != Qt::RightButton)
        return;
    // Set again at each right click, as the mode may have changed since the menu was last shown.
    ResultsCsvAction->setEnabled(Session.GridMode());
    ResultsMenu->popup(QCursor::pos());
}

void TMainForm::ResultsCopyClick(QObject *)
{
    if (Session.GridMode())
        Grid->CopyRows(ui::StringGrid::RowsForm::Tsv);
    else
        Results->copy();
}

void TMainForm::ResultsSelectAllClick(QObject *)
{
    if (Session.GridMode())
        Grid->selectAll();
    else
        Results->selectAll();
}

void TMainForm::ResultsCsvClick(QObject *)
{
    // The text form has no columns to write, so outside grid mode this copies nothing and leaves
    // the clipboard as it was.
    if (Session.GridMode())
        Grid->CopyRows(ui::StringGrid::RowsForm::Csv);
}

void TMainForm::ResultsFontClick(QObject *)
{
    const auto font = ui::Dialogs().ChooseFont(this, Results->font());
    // No font chosen: the results keep the one they have.
    if (!font)
        return;
    TakeResultsFont(*font);
}
