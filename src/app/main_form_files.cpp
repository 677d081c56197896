// Logs that reach the window from outside: named on the command line or
// dropped on it.
#include "main_form.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>

#include "application.h"
#include "edit_box.h"

namespace {

// The one local file a drag carries; empty for anything else (several files,
// a folder, text, a remote address).
QString DraggedLogName(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir())
        return {};
    return url.toLocalFile();
}

} // namespace

void TMainForm::OpenLogFile(const QString &Name)
{
    Filename->setText(Name);
    FilenameExit(Filename);
    // Queued: the window is shown first, and a drop's source is not kept
    // waiting for the import.
    QTimer::singleShot(0, this, [this] { ui::RunHandler([this] { ImportBtnClick(nullptr); }); });
}

void TMainForm::FormDragOver(QObject *, QDragMoveEvent *Event)
{
    if (DraggedLogName(Event->mimeData()).isEmpty())
        Event->ignore();
    else
        Event->acceptProposedAction();
}

void TMainForm::FormDragDrop(QObject *, QDropEvent *Event)
{
    const QString name = DraggedLogName(Event->mimeData());
    if (name.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    OpenLogFile(name);
}

void TMainForm::dragEnterEvent(QDragEnterEvent *event)
{
    FormDragOver(this, event);
}

void TMainForm::dropEvent(QDropEvent *event)
{
    FormDragDrop(this, event);
}

// An edit box would take dragged files' names as text; the window takes one
// file as a log and refuses the rest. Text alone is left to the box.
bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        if (!drop->mimeData() || !drop->mimeData()->hasUrls())
            return false;
        if (event->type() == QEvent::Drop)
            FormDragDrop(watched, drop);
        else
            FormDragOver(watched, static_cast<QDragMoveEvent *>(drop));
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}
