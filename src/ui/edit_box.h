#pragma once

#include <QLineEdit>

namespace ui {

// Turns the letters a to z to upper case, as a box with forced upper case does.
void UpperCaseLetters(QString &text);

// A single-line edit box with an exit event: Exit runs when the keyboard
// focus moves to another control of the window (Tab or mouse), before that
// control's click; not when the window as a whole loses activation.
// Optionally limits what is typed (text set by code may be longer) and turns
// the letters a to z to upper case.
class EditBox : public QLineEdit {
    Q_OBJECT
public:
    EditBox(const QString &text, QWidget *parent);

    void SetTypingLimit(int characters);
    void SetForcedUpperCase(bool upper);
    // Shows the letters in upper case while the text keeps them as typed.
    void SetShownUpperCase(bool upper);
    // Marks the box as holding a text that cannot be used.
    void SetMarked(bool marked);

signals:
    void Exit();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void UpdateValidator();

    int typingLimit_ = 0;
    bool upper_ = false;
};

} // namespace ui
