#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "find/result_hits.h"
#include "pass/line_matcher.h"
#include "store/log_context.h"
#include "store/log_lines.h"

namespace ui {
class FindBar;
class TextBox;
} // namespace ui

// A read-only window on the log around one line of the results: the lines
// before and after it with their numbers in the log, the line itself marked.
// Page Up/Down and Ctrl+Home/End move through the whole log from there; the
// results stay as they are. Ctrl+F opens a find bar under the lines, which
// finds in the lines held around the screen.
class TContextView : public QWidget {
    Q_OBJECT
public:
    explicit TContextView(QWidget *parent);

    // Shows the log around `line` (0-based) in `font`, the places `marks`
    // finds marked as in the results, and raises the window. Throws
    // IoError(kLogFileChanged) when the file has changed since it was
    // imported; the window then stays as it was.
    void ShowAround(std::shared_ptr<const LogLines> log, std::int64_t line, const QString &name,
                    const QFont &font, const LineMatcher &marks);

    // Handlers of the lines box: a paging key, and a scroll by wheel, arrow
    // key or scroll bar.
    void ContextLinesKeyDown(QObject *Sender, QKeyEvent *Key);
    void ContextLinesScroll(QObject *Sender);
    // The find bar's: Ctrl+F, its text, F3 and Shift+F3.
    void FindKeyPress(QObject *Sender);
    void FindTextChange(QObject *Sender);
    void FindNextClick(QObject *Sender);
    void FindPrevClick(QObject *Sender);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    using Held = std::vector<std::pair<std::int64_t, std::string>>;
    static Held ReadHeld(const LogContext &context, const LogLines &log);
    // Applies a move of the screen: reads the held lines again when they
    // changed, then scrolls. A failed read leaves everything as it was.
    void Move(const std::function<void(LogContext &)> &move);
    void ShowHeld(const Held &held);
    // Puts the context's top line at the top of the box.
    void ScrollToTopLine();
    // Searches the held lines again, keeping the current place if it is
    // still held.
    void FindInHeld();
    void ShowFindCount();
    void ShowFindHit(std::int64_t index);

    ui::TextBox *ContextLines;
    ui::FindBar *FindBar;
    std::shared_ptr<const LogLines> Log;
    std::optional<LogContext> Context;
    bool Moving = false;
    // The held lines' texts, and the find text's places in them.
    Held HeldLines;
    std::int64_t HeldFirst = 0;
    // The find text is an expression when the results' marks are.
    bool Regex = false;
    LineMatcher FindMatcher;
    ResultHits FindHits;
    std::int64_t CurrentFind = -1;
};
