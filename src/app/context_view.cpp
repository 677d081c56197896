#include "context_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "text_box.h"

namespace {

// The move of the screen a paging key makes; none for any other key.
std::function<void(LogContext &)> PagingMove(const QKeyEvent &key)
{
    const bool control = key.modifiers() & Qt::ControlModifier;
    if (key.key() == Qt::Key_PageDown)
        return [](LogContext &c) { c.PageDown(); };
    if (key.key() == Qt::Key_PageUp)
        return [](LogContext &c) { c.PageUp(); };
    if (control && key.key() == Qt::Key_Home)
        return [](LogContext &c) { c.Home(); };
    if (control && key.key() == Qt::Key_End)
        return [](LogContext &c) { c.End(); };
    return {};
}

} // namespace

TContextView::TContextView(QWidget *parent)
    : QWidget(parent, Qt::Window), ContextLines(new ui::TextBox(this))
{
    setObjectName("ContextView");
    ContextLines->setObjectName("ContextLines");
    ContextLines->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ContextLines);
    resize(751, 420);
    ContextLines->installEventFilter(this);
    QScrollBar *bar = ContextLines->verticalScrollBar();
    const auto scrolled = [this, bar] {
        // While the thumb is dragged the held lines stay: it is let go first.
        if (!bar->isSliderDown())
            ui::RunHandler([this] { ContextLinesScroll(ContextLines); });
    };
    connect(bar, &QScrollBar::valueChanged, this, scrolled);
    connect(bar, &QScrollBar::sliderReleased, this, scrolled);
}

void TContextView::ShowAround(std::shared_ptr<const LogLines> log, std::int64_t line,
                              const QString &name, const QFont &font, const LineMatcher &marks)
{
    log->CheckUnchanged();
    // Read before anything changes, so a failure leaves the window as it was.
    const LogContext guess(log->Count(), line, ContextLines->ScreenRows());
    Held held = ReadHeld(guess, *log);
    Log = std::move(log);
    // Nothing to move while the window is shown and sized.
    Context.reset();
    ContextLines->setFont(font);
    ContextLines->SetCodec(ui::TextCodec(Log->Encoding()));
    ContextLines->SetHighlight(marks);
    setWindowTitle(name + " - line " + ui::GroupedNumber(line + 1) + " of " +
                   ui::GroupedNumber(Log->Count()));
    show();
    raise();
    activateWindow();
    // Shown, the box knows how many lines its screen holds.
    Context = LogContext(Log->Count(), line, ContextLines->ScreenRows());
    if (Context->First() != guess.First() || Context->Last() != guess.Last())
        held = ReadHeld(*Context, *Log);
    ShowHeld(held);
}

TContextView::Held TContextView::ReadHeld(const LogContext &context, const LogLines &log)
{
    Held held;
    context.ReadHeld(
        log, [&](std::int64_t line, std::string_view text) { held.emplace_back(line, text); });
    return held;
}

void TContextView::ShowHeld(const Held &held)
{
    Moving = true;
    ContextLines->Clear();
    for (const auto &[line, text] : held)
        ContextLines->AddLine(text, line + 1);
    ContextLines->Flush();
    ContextLines->MarkLine(Context->Hit() + 1);
    Moving = false;
    ScrollToTopLine();
}

void TContextView::ScrollToTopLine()
{
    Moving = true;
    ContextLines->ScrollToLine(Context->Top() + 1);
    Moving = false;
}

void TContextView::Move(const std::function<void(LogContext &)> &move)
{
    if (!Context)
        return;
    LogContext moved = *Context;
    move(moved);
    if (moved.First() == Context->First() && moved.Last() == Context->Last()) {
        Context = moved;
        ScrollToTopLine();
        return;
    }
    const Held held = ReadHeld(moved, *Log);
    Context = moved;
    ShowHeld(held);
}

void TContextView::ContextLinesKeyDown(QObject *, QKeyEvent *Key)
{
    if (const auto move = PagingMove(*Key))
        Move(move);
}

void TContextView::ContextLinesScroll(QObject *)
{
    if (Moving || !Context)
        return;
    const std::int64_t top = ContextLines->TopLine() - 1;
    Move([top](LogContext &c) { c.ScrollTo(top); });
}

// The paging keys move through the whole log, not the lines held; Esc
// closes the window.
bool TContextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != ContextLines || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (!PagingMove(*static_cast<QKeyEvent *>(event)))
        return QWidget::eventFilter(watched, event);
    ui::RunHandler([&] { ContextLinesKeyDown(ContextLines, static_cast<QKeyEvent *>(event)); });
    return true;
}

void TContextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int rows = ContextLines->ScreenRows();
    if (Context && rows != Context->Rows())
        ui::RunHandler([&] { Move([rows](LogContext &c) { c.SetRows(rows); }); });
}
