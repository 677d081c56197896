/*
 * Shows a stretch of the log in a text box and moves it as the user pages, scrolls or resizes.
 * Keys, scrolling and resizing go through Move, which changes a copy of the LogContext, reads the
 * held lines again if their range changed, and then fills or scrolls the box. Finding works on the
 * held lines, so ShowHeld searches again after each refill. Log and context count lines from 0 and
 * the box from 1, hence the + 1 and - 1 between them. Moving is set while the code itself moves
 * the box, so that its scroll signals don't start another move.
 */
#include "context_view.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "application.h"
#include "find_bar.h"
#include "text_box.h"
#include "text_codec.h"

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
    // An empty function tests as false, which is how the event filter and the key handler tell
    // that a key is not theirs. Plain Home and End come here too and stay with the box.
    return {};
}

} // namespace

TContextView::TContextView(QWidget *parent)
    : QWidget(parent, Qt::Window), ContextLines(new ui::TextBox(this)),
      FindBar(new ui::FindBar(this))
{
    setObjectName("ContextView");
    ContextLines->setObjectName("ContextLines");
    ContextLines->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ContextLines);
    layout->addWidget(FindBar);
    FindBar->setFixedHeight(ui::FindBar::kHeight);
    const auto key = [this](const QKeySequence &keys, void (TContextView::*handler)(QObject *)) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this,
                [this, handler] { ui::RunHandler([&] { (this->*handler)(nullptr); }); });
    };
    key(QKeySequence::Find, &TContextView::FindKeyPress);
    key(QKeySequence(Qt::Key_F3), &TContextView::FindNextClick);
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), &TContextView::FindPrevClick);
    ui::Connect(FindBar, &ui::FindBar::TextChanged, this, [this] { FindTextChange(FindBar); });
    ui::Connect(FindBar, &ui::FindBar::Next, this, [this] { FindNextClick(FindBar); });
    ui::Connect(FindBar, &ui::FindBar::Previous, this, [this] { FindPrevClick(FindBar); });
    ui::Connect(FindBar, &ui::FindBar::Closed, this, [this] {
        FindMatcher = {};
        ContextLines->SetFindMarks({});
        ContextLines->setFocus();
    });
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
    // The box may not have its final size yet, so the rows are a guess here. The lines are read
    // again below if the shown size gives another range.
    Held held = ReadHeld(guess, *log);
    Log = std::move(log);
    // Nothing to move while the window is shown and sized.
    Context.reset();
    ContextLines->setFont(font);
    ContextLines->SetCodec(ui::TextCodec(Log->Encoding()));
    ContextLines->SetHighlight(marks);
    Regex = marks.IsRegex();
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
    // Stored first, because FindInHeld below searches HeldLines and not the argument.
    HeldLines = held;
    Moving = true;
    ContextLines->Clear();
    for (const auto &[line, text] : held)
        ContextLines->AddLine(text, line + 1);
    ContextLines->Flush();
    ContextLines->MarkLine(Context->Hit() + 1);
    Moving = false;
    ScrollToTopLine();
    // Must come before the selection below: it turns CurrentFind into an index among the new hits,
    // or -1 if that place is no longer held.
    FindInHeld();
    // The place selected before the lines were read again, selected again.
    if (CurrentFind >= 0) {
        Moving = true;
        ContextLines->SelectFindHit(FindHits.At(CurrentFind).Entry + HeldFirst + 1,
                                    FindHits.At(CurrentFind).Ordinal);
        Moving = false;
    }
}

void TContextView::FindKeyPress(QObject *)
{
    FindBar->SetRegex(Regex);
    FindBar->Open();
    FindTextChange(FindBar);
}

void TContextView::FindTextChange(QObject *)
{
    // The find text is turned into bytes of the log's own encoding, since the held lines are
    // matched as bytes.
    const std::string text =
        Log ? ui::TextCodec(Log->Encoding()).ToBytes(FindBar->Text()) : std::string();
    try {
        FindMatcher = LineMatcher(text, Regex, Log ? Log->Letters() : LetterCase::Ascii);
    } catch (const InvalidExpression &e) {
        FindMatcher = {};
        FindBar->SetCount(QString::fromUtf8(e.what()));
        ContextLines->SetFindMarks({});
        return;
    }
    ContextLines->SetFindMarks(FindMatcher);
    // Dropped before the search, or FindInHeld would try to keep a place found for the previous
    // text.
    CurrentFind = -1;
    FindInHeld();
    if (!Context || FindHits.Count() == 0)
        return;
    // The first place from the line the view was opened on.
    ShowFindHit(FindHits.FirstFrom(Context->Hit() - HeldFirst));
}

void TContextView::FindNextClick(QObject *)
{
    if (!FindBar->isVisible())
        return FindKeyPress(nullptr);
    ShowFindHit(FindHits.Next(CurrentFind));
}

void TContextView::FindPrevClick(QObject *)
{
    if (!FindBar->isVisible())
        return FindKeyPress(nullptr);
    ShowFindHit(FindHits.Previous(CurrentFind));
}

void TContextView::FindInHeld()
{
    if (!Context || FindMatcher.Empty()) {
        FindHits = {};
        CurrentFind = -1;
        ShowFindCount();
        return;
    }
    // The current place by its line, which a new hold moves to another entry.
    std::optional<ResultHits::Hit> current;
    if (CurrentFind >= 0 && CurrentFind < FindHits.Count())
        current = ResultHits::Hit{FindHits.At(CurrentFind).Entry + HeldFirst,
                                  FindHits.At(CurrentFind).Ordinal};
    FindHits = {};
    for (const auto &[line, text] : HeldLines)
        FindHits.AddEntry(text, FindMatcher);
    // Entries count from the first held line, so this offset turns an entry into a log line. It
    // must change together with FindHits.
    HeldFirst = HeldLines.empty() ? 0 : HeldLines.front().first;
    CurrentFind = -1;
    for (std::int64_t i = 0; current && i < FindHits.Count(); ++i)
        if (FindHits.At(i).Entry + HeldFirst == current->Entry &&
            FindHits.At(i).Ordinal == current->Ordinal)
            CurrentFind = i;
    ShowFindCount();
}

void TContextView::ShowFindCount()
{
    if (FindHits.Count() == 0)
        FindBar->SetCount(FindBar->Text().isEmpty() ? QString() : "not found");
    else if (CurrentFind < 0)
        FindBar->SetCount(QString::number(FindHits.Count()) + " found");
    else
        FindBar->SetCount(QString::number(CurrentFind + 1) + " of " +
                          QString::number(FindHits.Count()));
}

void TContextView::ShowFindHit(std::int64_t index)
{
    // A negative index means there is no place to go to, and the current one stays.
    if (index < 0)
        return;
    CurrentFind = index;
    // The hit is copied and its line worked out before the box is touched, since the scroll that
    // follows may replace both FindHits and HeldFirst. Moving is left unset here so that this
    // scroll does move the context.
    const ResultHits::Hit hit = FindHits.At(index);
    const std::int64_t line = hit.Entry + HeldFirst;
    ShowFindCount();
    // Selecting scrolls the box: the held lines may move on, and the place
    // is found again among them.
    ContextLines->SelectFindHit(line + 1, hit.Ordinal);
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
    // The move is tried on a copy. If reading the new lines throws, Context still agrees with the
    // lines in the box.
    LogContext moved = *Context;
    move(moved);
    // Same range of lines held: the box already has the text, so only the top line changes. This
    // spares a read for each small scroll.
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

// The paging keys move through the whole log, not the lines held.
bool TContextView::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, which holds for key presses alone. Returning true below
    // keeps the box from also paging by itself within the held lines.
    if (watched != ContextLines || event->type() != QEvent::KeyPress ||
        !PagingMove(*static_cast<QKeyEvent *>(event)))
        return QWidget::eventFilter(watched, event);
    ui::RunHandler([&] { ContextLinesKeyDown(ContextLines, static_cast<QKeyEvent *>(event)); });
    return true;
}

void TContextView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Asked after the base class has handled the resize. Equal rows need no move, so a change of
    // width alone reads nothing as long as the row count stays the same.
    const int rows = ContextLines->ScreenRows();
    if (Context && rows != Context->Rows())
        ui::RunHandler([&] { Move([rows](LogContext &c) { c.SetRows(rows); }); });
}
