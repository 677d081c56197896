#include "text_box.h"

#include <QMouseEvent>
#include <QScrollBar>

#include "text_codec.h"

namespace ui {

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(NoWrap);
    setTabChangesFocus(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    viewport()->installEventFilter(this);
}

std::int64_t TextBox::AddLine(std::string_view line)
{
    const std::string_view shown = line.substr(0, static_cast<std::size_t>(kMaxShownChars));
    const qsizetype size = static_cast<qsizetype>(shown.size()) + 1;
    if (lineCount_ >= kCapacityLines || chars_ + size > kCapacityChars)
        return lineCount_;
    if (lineCount_ > 0 || !pending_.isEmpty())
        pending_ += '\n';
    AppendToQString(shown, pending_);
    chars_ += size;
    ++lineCount_;
    if (isVisible())
        Flush();
    return lineCount_;
}

void TextBox::Clear()
{
    clear();
    pending_.clear();
    lineCount_ = 0;
    chars_ = 0;
}

void TextBox::SetWordWrap(bool wrap)
{
    setLineWrapMode(wrap ? WidgetWidth : NoWrap);
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
}

void TextBox::Flush()
{
    if (pending_.isEmpty())
        return;
    // The separator before the first pending line is already in pending_.
    if (document()->isEmpty()) {
        setPlainText(pending_);
    } else {
        moveCursor(QTextCursor::End);
        insertPlainText(pending_);
    }
    pending_.clear();
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
}

QString TextBox::Text()
{
    Flush();
    return toPlainText();
}

void TextBox::showEvent(QShowEvent *event)
{
    QPlainTextEdit::showEvent(event);
    Flush();
}

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress)
        emit MouseDown(static_cast<QMouseEvent *>(event)->button());
    return QPlainTextEdit::eventFilter(watched, event);
}

} // namespace ui
