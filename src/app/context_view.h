#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pass/line_matcher.h"
#include "store/log_context.h"
#include "store/log_lines.h"

namespace ui {
class TextBox;
}

// A read-only window on the log around one line of the results: the lines
// before and after it with their numbers in the log, the line itself marked.
// Page Up/Down and Ctrl+Home/End move through the whole log from there; the
// results stay as they are. Esc closes it.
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

    ui::TextBox *ContextLines;
    std::shared_ptr<const LogLines> Log;
    std::optional<LogContext> Context;
    bool Moving = false;
};
