// The time range boxes and the timeline window.
#include "main_form.h"

#include <QLabel>

#include "application.h"
#include "edit_box.h"
#include "status_bar.h"
#include "status_panels.h"
#include "text_codec.h"
#include "timeline_view.h"

void TMainForm::FromTextExit(QObject *)
{
    EditTextExit(FromText, LastFrom);
}

void TMainForm::ToTextExit(QObject *)
{
    EditTextExit(ToText, LastTo);
}

void TMainForm::TimelineBtnClick(QObject *)
{
    const bool counted = TimelineView->isVisible();
    TimelineView->show();
    TimelineView->raise();
    TimelineView->activateWindow();
    // The counts come with a pass; one that ran while the window was closed
    // did not count.
    if (!counted)
        ApplyFilter(false);
}

// The span dragged over filters at once, as the Filter button would.
void TMainForm::TimelineViewRangePick(QObject *, EventTime From, EventTime To)
{
    FromText->setText(QString::fromStdString(FormatEventTime(From)));
    ToText->setText(QString::fromStdString(FormatEventTime(To)));
    LastFrom = FromText->text();
    LastTo = ToText->text();
    ApplyFilter(false);
}

// After a pass: the timeline, and in panel 4 a guessed order of dates and
// the events whose time could not be read.
void TMainForm::ShowTimes()
{
    QStringList said;
    if (Session.Times().Order && Session.Times().Order->Guessed)
        said << "dates read month first (a guess)";
    if (const std::int64_t unreadable = Session.Times().Counts.Unreadable())
        said << QString::number(unreadable) + " events without a readable time";
    TimesText = said.join("; ");
    if (!Operations.Busy())
        Status->SetPanelText(status_panel::kMessage, IdleText());
    if (TimelineView->isVisible())
        TimelineView->ShowCounts(&Session.Times().Counts);
}
