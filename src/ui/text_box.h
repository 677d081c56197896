#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pass/line_matcher.h"
#include "text_codec.h"

namespace ui {

// The multi-line results box. It holds at most kCapacityLines lines and
// kCapacityChars characters: when full it refuses a line and its line count
// does not grow. The count grows by one for each line taken, whatever word
// wrap does on screen. Lines added while the box is hidden are collected and
// handed to the widget at once when it is shown; a line longer than
// kMaxShownChars is shown cut short (the results keep it whole). A gutter at
// the left shows each line's number, as given with the line.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr std::int64_t kCapacityLines = 10000;
    static constexpr qsizetype kCapacityChars = 8 * 1024 * 1024;
    static constexpr qsizetype kMaxShownChars = 32 * 1024;

    explicit TextBox(QWidget *parent);

    // Returns the line count afterwards. `number` stands in the gutter beside
    // the line (0: none).
    std::int64_t AddLine(std::string_view line, std::int64_t number = 0);
    std::int64_t LineCount() const { return lineCount_; }
    void Clear();
    // The lines added next are of a log that `codec` converts.
    void SetCodec(TextCodec codec) { codec_ = codec; }

    // Word wrap on: vertical scroll bar only; off: both.
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }

    // Hands collected lines to the widget (done when it is shown).
    void Flush();
    // Everything the box holds, collected lines included.
    QString Text();

    // The gutter's numbers of the lines at least partly on screen, top down:
    // what it paints. A line with a line break of its own takes two places,
    // numbered on the first.
    std::vector<std::int64_t> VisibleNumbers() const;

    // Marks every place the matcher finds in the lines on screen; only those
    // are searched, whatever the box holds.
    void SetHighlight(LineMatcher matcher);
    const LineMatcher &Highlighter() const { return highlight_; }
    struct Highlight {
        int Block; // paragraph of the text
        qsizetype Begin, End;
        bool operator==(const Highlight &) const = default;
    };
    // The places marked now, top down.
    const std::vector<Highlight> &VisibleHighlights() const { return highlights_; }

    // Marks every place the find matcher finds in the lines on screen, apart
    // from the include text's marks.
    void SetFindMarks(LineMatcher matcher);
    const std::vector<Highlight> &VisibleFindMarks() const { return findMarks_; }
    // Selects the `ordinal`th place (from 0) the find matcher finds in the
    // line numbered `number` and scrolls it into view; false when there is
    // no such place.
    bool SelectFindHit(std::int64_t number, int ordinal);

    // Marks the line numbered `number` as a whole (0: none).
    void MarkLine(std::int64_t number);
    // Scrolls the line numbered `number` to the top, as far as the box can.
    void ScrollToLine(std::int64_t number);
    // The number of the line at the top of the screen (0: none).
    std::int64_t TopLine() const;
    // Whole lines the screen has room for, without wrap.
    int ScreenRows() const;

signals:
    void MouseDown(Qt::MouseButton button);
    // A double click on the line numbered `number` (0: an unnumbered line).
    void DblClick(std::int64_t number);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Gutter;
    // Calls visit(block number, top, height) for each block on screen.
    template <class Visit> void ForVisibleBlocks(Visit visit) const;
    void PaintGutter(QPaintEvent *event);
    void UpdateGutterWidth();
    int GutterWidth() const;
    std::int64_t NumberOfBlock(int block) const;
    // The number of the line that paragraph `block` belongs to.
    std::int64_t LineOfBlock(int block) const;
    int BlockOfLine(std::int64_t number) const;
    void UpdateHighlights(bool force);

    std::int64_t lineCount_ = 0;
    qsizetype chars_ = 0;
    QString pending_;
    TextCodec codec_;
    Gutter *gutter_;
    // The gutter's number of each paragraph of the text, collected ones included.
    std::vector<std::int64_t> numbers_;
    std::int64_t widestNumber_ = 0;
    LineMatcher highlight_;
    std::vector<Highlight> highlights_;
    LineMatcher find_;
    std::vector<Highlight> findMarks_;
    std::int64_t markedLine_ = 0;
    // The paragraphs the marks were found in, so a repaint does not search again.
    std::pair<int, int> highlightedBlocks_{-1, -1};
};

} // namespace ui
