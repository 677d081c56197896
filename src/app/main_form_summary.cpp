// The statement summary as the window runs it: a pass of its own over the
// statements the options select, with the window's record and results left
// as they are.
#include "main_form.h"

#include "application.h"
#include "busy_cursor.h"
#include "status_bar.h"
#include "store/io_error.h"
#include "summary/summary_pass.h"
#include "summary_view.h"
#include "timeline_view.h"

void TMainForm::SummaryBtnClick(QObject *)
{
    // One operation at a time; a summary asked for meanwhile is dropped.
    if (Operations.Busy())
        return;
    // The same button undoes a filter by group.
    if (GroupFilter) {
        GroupFilter.reset();
        ApplyFilter(false);
    }
    CheckExpressions();
    ui::OperationQueue::Scope scope(Operations);
    Session.Lines().CheckUnchanged();
    ui::BusyCursor busy;
    // A pass aside: the next filter pass starts from the window's own record.
    SidePass aside = Session.Aside();
    ::FilteredLines filtered;
    StatementSummary summary;
    // The time range holds for the summary too; its timeline is the passes'.
    LogTimes times;
    times.Order = Session.Times().Order;
    PassContext context = aside.Context(filtered);
    context.Times = &times;
    try {
        RunSummaryPass(std::move(context), CurrentPassOptions(), summary, [this] {
            return Operations.KeepGoing() ? PassOutput::Pause::Continue : PassOutput::Pause::Cancel;
        });
    } catch (const OperationCancelled &) {
        SayIfStopped("Summary stopped");
        throw;
    }
    if (!SummaryView) {
        SummaryView = new TSummaryView(this);
        QObject::connect(SummaryView, &TSummaryView::GroupChosen, this,
                         [this](const QByteArray &statement) {
                             ui::RunHandler([&] { ShowGroup(statement.toStdString()); });
                         });
        QObject::connect(SummaryView, &TSummaryView::TimelineWanted, this,
                         [this](const QByteArray &statement) {
                             ui::RunHandler([&] { ShowGroupTimeline(statement.toStdString()); });
                         });
    }
    SummaryView->ShowGroups(summary.Groups(), summary.Statements(), LogCodec(), Session.GridMode());
    SummaryView->show();
    SummaryView->raise();
}

void TMainForm::ShowGroup(const std::string &statement)
{
    GroupFilter = statement;
    ApplyFilter(false);
}

// The timeline with a group's statements as the events selected; with none,
// the timeline as its own button opens it.
void TMainForm::ShowGroupTimeline(const std::string &statement)
{
    if (statement.empty()) {
        TimelineBtnClick(nullptr);
        return;
    }
    TimelineView->show();
    TimelineView->raise();
    TimelineView->activateWindow();
    ShowGroup(statement);
}
