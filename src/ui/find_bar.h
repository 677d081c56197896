#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {

class EditBox;

// A bar for finding text in a view: the text (`FindText`), buttons for the
// previous and next place, and where the current place stands among all
// (`FindCount`). It searches nothing itself: its owner does, told by its
// signals. Enter asks for the next place, Shift+Enter for the previous, Esc
// closes the bar. Letters typed are turned to upper case unless the owner
// takes the text as a regular expression.
class FindBar : public QWidget {
    Q_OBJECT
public:
    explicit FindBar(QWidget *parent);

    // Shows the bar and puts the focus in its text, all of it selected.
    void Open();
    QString Text() const;
    void SetRegex(bool regex);
    // "3 of 57", "not found", or nothing.
    void SetCount(const QString &text);
    QString Count() const;
    // The height the bar needs.
    static constexpr int kHeight = 24;

signals:
    void TextChanged();
    void Next();
    void Previous();
    void Closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    EditBox *text_;
    QPushButton *previous_;
    QPushButton *next_;
    QLabel *count_;
};

} // namespace ui
