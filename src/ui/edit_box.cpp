/*
 * Keeps the typing rules of a line edit in a validator: a setter stores its setting and
 * UpdateValidator() builds a new validator from both. The shown case and the mark change just the
 * font and the palette, not the text. Leaving the box is told from the focus-out event.
 */
#include "edit_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QValidator>

namespace ui {

void UpperCaseLetters(QString &text)
{
    // Other letters stay as they are; q (113) becomes 113 - 32 = 81, Q.
    for (QChar &c : text)
        if (c >= 'a' && c <= 'z')
            c = QChar(c.unicode() - ('a' - 'A'));
}

namespace {

// Applied by QLineEdit to typed and pasted text only, never to setText().
class TypingValidator : public QValidator {
public:
    TypingValidator(int limit, bool upper, QObject *parent)
        : QValidator(parent), limit_(limit), upper_(upper)
    {
    }

    State validate(QString &input, int &) const override
    {
        if (upper_)
            UpperCaseLetters(input);
        // A limit of 0 or less means none. With a limit of 5, a sixth character is refused.
        return (limit_ > 0 && input.size() > limit_) ? Invalid : Acceptable;
    }

private:
    int limit_;
    bool upper_;
};

} // namespace

EditBox::EditBox(const QString &text, QWidget *parent) : QLineEdit(text, parent) {}

void EditBox::SetTypingLimit(int characters)
{
    typingLimit_ = characters;
    UpdateValidator();
}

void EditBox::SetForcedUpperCase(bool upper)
{
    upper_ = upper;
    UpdateValidator();
}

void EditBox::SetShownUpperCase(bool upper)
{
    QFont shown = font();
    shown.setCapitalization(upper ? QFont::AllUppercase : QFont::MixedCase);
    setFont(shown);
}

void EditBox::SetMarked(bool marked)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, marked ? QColor(255, 214, 214)
                                           : QApplication::palette(this).color(QPalette::Base));
    setPalette(colors);
}

void EditBox::UpdateValidator()
{
    // QLineEdit does not delete a validator it replaces, so old ones would pile up as children of
    // the box.
    delete validator();
    setValidator(new TypingValidator(typingLimit_, upper_, this));
}

void EditBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::MenuBarFocusReason)
        emit Exit();
}

} // namespace ui
