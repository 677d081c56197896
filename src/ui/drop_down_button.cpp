/*
 * A push button that can also open a menu from a strip at its right edge. DropDownRect decides for
 * painting, mouse and keyboard alike whether the strip exists; other input goes to QPushButton.
 */
#include "drop_down_button.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui {

DropDownButton::DropDownButton(const QString &text, QWidget *parent) : QPushButton(text, parent) {}

void DropDownButton::SetDropDown(QMenu *menu)
{
    menu_ = menu;
    update();
}

QRect DropDownButton::DropDownRect() const
{
    // Asked afresh on each call, so a menu filled or emptied later counts without another
    // SetDropDown.
    if (!menu_ || menu_->isEmpty())
        return {};
    const int width = style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, this) + 2;
    // right() is the last pixel inside: a button 100 wide with a strip of 17 gives 83 to 99.
    return QRect(rect().right() - width + 1, 0, width, height());
}

void DropDownButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the arrow of a menu button and moves the caption aside.
    if (!DropDownRect().isEmpty())
        option.features |= QStyleOptionButton::HasMenu;
    painter.drawControl(QStyle::CE_PushButton, option);
}

void DropDownButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && DropDownRect().contains(event->position().toPoint())) {
        ShowDropDown();
        // The base class never sees this press, so the button does not go down or emit clicked().
        return;
    }
    QPushButton::mousePressEvent(event);
}

void DropDownButton::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier &&
        !DropDownRect().isEmpty()) {
        ShowDropDown();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void DropDownButton::ShowDropDown()
{
    setFocus(Qt::MouseFocusReason);
    // Callers have checked DropDownRect, so menu_ is set here; popup() returns without waiting for
    // a choice.
    menu_->popup(mapToGlobal(rect().bottomLeft()));
}

} // namespace ui
