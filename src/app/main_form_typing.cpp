// Type to filter: with AutoFilter ticked, a pause in typing in the include or
// exclude box filters as leaving the box does.
#include "main_form.h"

#include <QTimer>

#include "application.h"
#include "check_box.h"
#include "edit_box.h"
#include "string_grid.h"
#include "text_box.h"

void TMainForm::CreateTypingTimer()
{
    TypingTimer = new QTimer(this);
    TypingTimer->setObjectName("TypingTimer");
    TypingTimer->setSingleShot(true);
    for (ui::EditBox *box : {IncludeText, ExcludeText})
        connect(box, &QLineEdit::textEdited, this, [this, box] { FilterTextEdited(box); });
    ui::Connect(TypingTimer, &QTimer::timeout, this, [this] { TypingTimerTimer(TypingTimer); });
}

void TMainForm::FilterTextEdited(QObject *Sender)
{
    if (!AutoFilter->isChecked())
        return;
    TypedBox = Sender;
    TypingTimer->start(kTypingPause);
}

// A pass still running gives way: it is stopped, and the new one starts once
// it has unwound. An import or a save goes on; the pass waits behind it.
void TMainForm::TypingTimerTimer(QObject *)
{
    // A pass hides the results while it fills them.
    const bool passRunning =
        Operations.Busy() &&
        !(Session.GridMode() ? static_cast<QWidget *>(Grid) : Results)->isVisible();
    if (passRunning) {
        Operations.Stop();
        TypingTimer->start(1);
        return;
    }
    if (TypedBox == IncludeText)
        IncludeTextExit(IncludeText);
    else if (TypedBox == ExcludeText)
        ExcludeTextExit(ExcludeText);
}
