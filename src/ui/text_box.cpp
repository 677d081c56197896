/*
 * Keeps numbered result lines over a plain text widget. An added line passes through the codec
 * into pending_ and its number into numbers_; Flush moves the collected text into the document, at
 * once when the box is visible and otherwise on show. Scroll and repaint requests update the
 * gutter and let UpdateHighlights search the paragraphs on screen again if their range changed. As
 * numbers_ also covers text still in pending_, SelectFindHit and ScrollToLine flush before they
 * look for a line.
 */
#include "text_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QtMath>
#include <algorithm>

#include "text_marks.h"

namespace ui {

class TextBox::Gutter : public QWidget {
public:
    explicit Gutter(TextBox *box) : QWidget(box), box_(box) {}

protected:
    void paintEvent(QPaintEvent *event) override { box_->PaintGutter(event); }

private:
    TextBox *box_;
};

TextBox::TextBox(QWidget *parent) : QPlainTextEdit(parent), gutter_(new Gutter(this))
{
    // A scroll shifts what the gutter already shows by the same dy, leaving only the uncovered
    // strip to paint; other updates repaint the matching rows.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0)
            gutter_->scroll(0, dy);
        else
            gutter_->update(0, rect.y(), gutter_->width(), rect.height());
        // Unforced, because setting the marks can raise another update request: that pass finds
        // the same block range and stops.
        UpdateHighlights(false);
    });
    setLineWrapMode(NoWrap);
    setTabChangesFocus(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setUndoRedoEnabled(false);
    viewport()->installEventFilter(this);
}

// Sizes count the log's bytes, before conversion. A line of 32768 bytes costs 32769 with its
// separator, so 255 of them fit in kCapacityChars and the 256th is refused.
std::int64_t TextBox::AddLine(std::string_view line, std::int64_t number)
{
    const std::string_view shown = line.substr(0, static_cast<std::size_t>(kMaxShownChars));
    const qsizetype size = static_cast<qsizetype>(shown.size()) + 1;
    if (lineCount_ >= kCapacityLines || chars_ + size > kCapacityChars)
        return lineCount_;
    // lineCount_ is tested too, since an empty first line leaves pending_ empty yet needs a
    // separator after it.
    if (lineCount_ > 0 || !pending_.isEmpty())
        pending_ += '\n';
    codec_.AppendToQString(shown, pending_);
    // A line "a\nb" with number 7 adds 7 and 0, one entry for each paragraph it makes.
    numbers_.push_back(number);
    // A line break inside the line starts a paragraph of its own, unnumbered.
    numbers_.resize(numbers_.size() +
                    static_cast<std::size_t>(std::count(shown.begin(), shown.end(), '\n')));
    widestNumber_ = std::max(widestNumber_, number);
    chars_ += size;
    ++lineCount_;
    if (isVisible())
        Flush();
    return lineCount_;
}

// The matchers, the codec and the marked number stay in force, so lines added afterwards are
// marked by them again.
void TextBox::Clear()
{
    clear();
    pending_.clear();
    lineCount_ = 0;
    chars_ = 0;
    numbers_.clear();
    widestNumber_ = 0;
    UpdateGutterWidth();
    UpdateHighlights(true);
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
        // insertPlainText works at the cursor and replaces a selection, such as the one
        // SelectFindHit leaves, so the cursor goes to the end first.
        moveCursor(QTextCursor::End);
        insertPlainText(pending_);
    }
    pending_.clear();
    UpdateGutterWidth();
    moveCursor(QTextCursor::End);
    ensureCursorVisible();
    // Forced, since the first line fills block 0, which the empty document already showed: the
    // range alone would not reveal new text.
    UpdateHighlights(true);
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

// With 1234 as the widest number and digits 7 pixels wide, this gives 7 * 4 + 6 = 34; PaintGutter
// keeps 3 of those 6 free at the right.
int TextBox::GutterWidth() const
{
    if (widestNumber_ <= 0)
        return 0;
    const int digits = static_cast<int>(QString::number(widestNumber_).size());
    return fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits + 6;
}

void TextBox::UpdateGutterWidth()
{
    const int width = GutterWidth();
    if (viewportMargins().left() != width)
        setViewportMargins(width, 0, 0, 0);
    const QRect area = contentsRect();
    gutter_->setGeometry(area.left(), area.top(), width, area.height());
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    UpdateGutterWidth();
}

// The first block's top is negative when its upper rows are scrolled off; the others follow by
// adding heights. In a viewport 100 high with blocks of 16 starting at 4, tops 4 to 84 are visited
// and 100 is not.
template <class Visit> void TextBox::ForVisibleBlocks(Visit visit) const
{
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    const int height = viewport()->height();
    while (block.isValid() && top < height) {
        const qreal blockHeight = blockBoundingRect(block).height();
        if (block.isVisible() && top + blockHeight > 0)
            visit(block.blockNumber(), qRound(top), qRound(blockHeight));
        top += blockHeight;
        block = block.next();
    }
}

std::int64_t TextBox::NumberOfBlock(int block) const
{
    const auto index = static_cast<std::size_t>(block);
    return index < numbers_.size() ? numbers_[index] : 0;
}

// With numbers_ holding 7, 0, 9, block 1 gives 7 and block 2 gives 9. An invalid block's -1 skips
// the loop and gives 0.
std::int64_t TextBox::LineOfBlock(int block) const
{
    // A line's later paragraphs (a line break of its own) are unnumbered.
    for (; block >= 0; --block)
        if (const std::int64_t number = NumberOfBlock(block); number > 0)
            return number;
    return 0;
}

// The first match wins. 0 is refused because in numbers_ it stands for paragraphs without a
// number. The block found may still be waiting in pending_.
int TextBox::BlockOfLine(std::int64_t number) const
{
    const auto found = std::find(numbers_.begin(), numbers_.end(), number);
    return number > 0 && found != numbers_.end() ? static_cast<int>(found - numbers_.begin()) : -1;
}

void TextBox::MarkLine(std::int64_t number)
{
    markedLine_ = number;
    UpdateHighlights(true);
}

void TextBox::ScrollToLine(std::int64_t number)
{
    Flush();
    if (const int block = BlockOfLine(number); block >= 0)
        verticalScrollBar()->setValue(block);
}

std::int64_t TextBox::TopLine() const
{
    return LineOfBlock(firstVisibleBlock().blockNumber());
}

// Height 199, margin 4 and spacing 16 give 191 / 16 = 11.9, so 11 rows; a box too low for one row
// still reports 1.
int TextBox::ScreenRows() const
{
    const qreal margins = 2 * document()->documentMargin();
    const qreal rows = (viewport()->height() - margins) / QFontMetricsF(font()).lineSpacing();
    return std::max(qFloor(rows), 1);
}

std::vector<std::int64_t> TextBox::VisibleNumbers() const
{
    std::vector<std::int64_t> shown;
    ForVisibleBlocks([&](int block, int, int) { shown.push_back(NumberOfBlock(block)); });
    return shown;
}

void TextBox::PaintGutter(QPaintEvent *event)
{
    QPainter painter(gutter_);
    painter.fillRect(event->rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid).darker());
    painter.setFont(font());
    const int width = gutter_->width() - 3;
    const int lineHeight = fontMetrics().height();
    ForVisibleBlocks([&](int block, int top, int) {
        const std::int64_t number = NumberOfBlock(block);
        if (number > 0)
            painter.drawText(0, top, width, lineHeight, Qt::AlignRight, QString::number(number));
    });
}

void TextBox::SetHighlight(LineMatcher matcher)
{
    highlight_ = std::move(matcher);
    UpdateHighlights(true);
}

void TextBox::SetFindMarks(LineMatcher matcher)
{
    find_ = std::move(matcher);
    UpdateHighlights(true);
}

// Counts places across the line's paragraphs: with 2 marks in the first and 3 in the second,
// ordinal 3 becomes 1 there, the second mark of that paragraph.
bool TextBox::SelectFindHit(std::int64_t number, int ordinal)
{
    Flush();
    const int first = BlockOfLine(number);
    if (first < 0 || find_.Empty())
        return false;
    // Each paragraph of the line, as a line break of its own makes more.
    for (QTextBlock b = document()->findBlockByNumber(first);
         b.isValid() && LineOfBlock(b.blockNumber()) == number; b = b.next()) {
        const std::vector<CharRange> marks = FindMarks(find_, b.text(), codec_);
        if (ordinal < static_cast<int>(marks.size())) {
            const CharRange &mark = marks[static_cast<std::size_t>(ordinal)];
            QTextCursor cursor(b);
            cursor.setPosition(b.position() + static_cast<int>(mark.Begin));
            cursor.setPosition(b.position() + static_cast<int>(mark.End), QTextCursor::KeepAnchor);
            setTextCursor(cursor);
            ensureCursorVisible();
            return true;
        }
        ordinal -= static_cast<int>(marks.size());
    }
    return false;
}

void TextBox::UpdateHighlights(bool force)
{
    std::pair<int, int> blocks{-1, -1};
    ForVisibleBlocks([&](int block, int, int) {
        if (blocks.first < 0)
            blocks.first = block;
        blocks.second = block;
    });
    if (!force && blocks == highlightedBlocks_)
        return;
    // Stored before setExtraSelections, so that an update request raised by it compares against
    // the new range.
    highlightedBlocks_ = blocks;
    highlights_.clear();
    findMarks_.clear();
    QList<QTextEdit::ExtraSelection> marks;
    if (const int block = BlockOfLine(markedLine_); block >= 0) {
        QTextCharFormat format;
        format.setBackground(QColor(200, 225, 255));
        // With this property the cursor needs no selection: the row it stands in is filled across.
        format.setProperty(QTextFormat::FullWidthSelection, true);
        // Each paragraph of the line, as a line break of its own makes more.
        for (QTextBlock b = document()->findBlockByNumber(block);
             b.isValid() && LineOfBlock(b.blockNumber()) == markedLine_; b = b.next())
            marks.push_back({QTextCursor(b), format});
    }
    const auto markAll = [&](const LineMatcher &matcher, const QColor &colour,
                             std::vector<Highlight> &shown) {
        if (matcher.Empty() || blocks.first < 0)
            return;
        QTextCharFormat format;
        format.setBackground(colour);
        format.setForeground(Qt::black);
        for (QTextBlock block = document()->findBlockByNumber(blocks.first);
             block.isValid() && block.blockNumber() <= blocks.second; block = block.next()) {
            for (const CharRange &range : FindMarks(matcher, block.text(), codec_)) {
                shown.push_back({block.blockNumber(), range.Begin, range.End});
                QTextCursor cursor(block);
                cursor.setPosition(block.position() + static_cast<int>(range.Begin));
                cursor.setPosition(block.position() + static_cast<int>(range.End),
                                   QTextCursor::KeepAnchor);
                marks.push_back({cursor, format});
            }
        }
    };
    // List order is drawing order: find marks cover highlights where they overlap, and both cover
    // the marked line.
    markAll(highlight_, QColor(255, 230, 0), highlights_);
    markAll(find_, QColor(150, 230, 150), findMarks_);
    setExtraSelections(marks);
}

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == viewport() && event->type() == QEvent::MouseButtonPress)
        emit MouseDown(static_cast<QMouseEvent *>(event)->button());
    // A double click arrives as press, release, then this event, so MouseDown goes out once before
    // DblClick.
    if (watched == viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        emit DblClick(LineOfBlock(cursorForPosition(at).blockNumber()));
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

} // namespace ui
