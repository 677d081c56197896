// "Follow": a log still being written is looked at every half second, and
// the lines appended to it since join the results, the counts and the Users
// tree.
#include "main_form.h"

#include <QScrollBar>
#include <QTimer>

#include "application.h"
#include "check_box.h"
#include "edit_box.h"
#include "status_bar.h"
#include "status_panels.h"
#include "store/io_error.h"
#include "string_grid.h"
#include "text_box.h"
#include "tree_view.h"

namespace {

constexpr int kFollowEveryMs = 500;

} // namespace

void TMainForm::CreateFollowControls()
{
    // The margin below "Timeline" is the one free place that moves nothing:
    // room for the box alone, its name in the tip.
    FollowChk = new ui::CheckBox(QString(), this);
    FollowChk->setObjectName("FollowChk");
    FollowChk->setGeometry(1, 62, 15, 17);
    FollowChk->setToolTip("Follow: lines appended to the log as it is written join the results");
    FollowChk->setAccessibleName("Follow");
    FollowTimer = new QTimer(this);
    FollowTimer->setObjectName("FollowTimer");
    FollowTimer->setInterval(kFollowEveryMs);
    ui::Connect(FollowChk, &ui::CheckBox::Click, this, [this] { FollowChkClick(FollowChk); });
    ui::Connect(FollowTimer, &QTimer::timeout, this, [this] { FollowTimerTimer(FollowTimer); });
}

void TMainForm::FollowChkClick(QObject *)
{
    if (FollowChk->isChecked())
        FollowTimer->start();
    else
        FollowTimer->stop();
    if (Session.FromFile())
        ShowLineCount();
}

void TMainForm::FollowTimerTimer(QObject *)
{
    // A look waits for whatever runs, the count of all found on its thread
    // included, as it extends the log they read: the next one sees the same
    // lines.
    if (!Session.FromFile() || Operations.Busy() || TotalCounter.Running())
        return;
    const std::int64_t before = Session.Lines().Count();
    LogGrowth growth;
    try {
        growth = Session.Follow();
    } catch (const IoError &) {
        growth.Change = LogGrowth::Replaced;
    }
    switch (growth.Change) {
    case LogGrowth::Unchanged:
        break;
    case LogGrowth::Appended:
        ShowGrownLog(growth.FirstChanged == before ? before : -1);
        break;
    case LogGrowth::Replaced:
        // A log that cannot be imported again is told once: following ends.
        FollowChk->setChecked(false);
        FollowTimer->stop();
        ImportBtnClick(FollowTimer);
        FollowChk->setChecked(true);
        FollowTimer->start();
        Status->SetPanelText(status_panel::kMessage,
                             "The log file was replaced or cut short: imported again");
        break;
    }
}

void TMainForm::ShowGrownLog(std::int64_t from)
{
    QScrollBar *bar = (Session.GridMode() ? static_cast<QAbstractScrollArea *>(Grid) : Results)
                          ->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();
    const int position = bar->value();
    ShowLineCount();
    if (from < 0 || !ResumeLastPass(from)) {
        const std::optional<TreeSelection> node = UsersShown->Selection();
        ApplyFilter(true);
        // The pass that builds the tree filters by no node: the one chosen, if
        // still there, filters the results again.
        if (UsersShown->Reselect(node))
            ApplyFilter(false);
    }
    bar->setValue(atEnd ? bar->maximum() : position);
}

// Only the lines appended are read: the results, the counts and the tree
// grow by theirs.
bool TMainForm::ResumeLastPass(std::int64_t from)
{
    if (!LastPass || !LastPass->CanResume(from) || UsersFromStatements)
        return false;
    ui::OperationQueue::Scope scope(Operations);
    ++Passes;
    const std::optional<TreeSelection> node = UsersShown->Selection();
    UsersShown->StartTree(false);
    // Should the box fill, all are counted from the record a pass over the
    // whole log starts from: the one the last pass left, as ApplyFilter's.
    RunLastPass(true, {Session.Aside(), nullptr, LastPass->Options()},
                [&] { LastPass->Resume(from); });
    UsersShown->Reselect(node);
    return true;
}
