#pragma once

#include <QPlainTextEdit>
#include <cstdint>
#include <string_view>

namespace ui {

// The multi-line results box. It holds at most kCapacityLines lines and
// kCapacityChars characters: when full it refuses a line and its line count
// does not grow. The count grows by one for each line taken, whatever word
// wrap does on screen. Lines added while the box is hidden are collected and
// handed to the widget at once when it is shown; a line longer than
// kMaxShownChars is shown cut short (the results keep it whole).
class TextBox : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr std::int64_t kCapacityLines = 10000;
    static constexpr qsizetype kCapacityChars = 8 * 1024 * 1024;
    static constexpr qsizetype kMaxShownChars = 32 * 1024;

    explicit TextBox(QWidget *parent);

    // Returns the line count afterwards.
    std::int64_t AddLine(std::string_view line);
    std::int64_t LineCount() const { return lineCount_; }
    void Clear();

    // Word wrap on: vertical scroll bar only; off: both.
    void SetWordWrap(bool wrap);
    bool WordWrap() const { return lineWrapMode() != NoWrap; }

    // Hands collected lines to the widget (done when it is shown).
    void Flush();
    // Everything the box holds, collected lines included.
    QString Text();

signals:
    void MouseDown(Qt::MouseButton button);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::int64_t lineCount_ = 0;
    qsizetype chars_ = 0;
    QString pending_;
};

} // namespace ui
