/*
 * Builds two arrow buttons, passes their clicks on as signals and splits the widget's height
 * between them at each resize.
 */
#include "spin_buttons.h"

#include <QToolButton>

namespace ui {

namespace {

QToolButton *MakeButton(QWidget *parent, Qt::ArrowType arrow, const char *name)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // A held button emits clicked at each repeat, so one signal serves both a click and a hold.
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(SpinButtons::kRepeatDelay);
    button->setAutoRepeatInterval(SpinButtons::kRepeatInterval);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIconSize(QSize(9, 6));
    return button;
}

} // namespace

SpinButtons::SpinButtons(QWidget *parent)
    : QWidget(parent), up_(MakeButton(this, Qt::UpArrow, "Up")),
      down_(MakeButton(this, Qt::DownArrow, "Down"))
{
    setFocusPolicy(Qt::NoFocus);
    connect(up_, &QToolButton::clicked, this, &SpinButtons::UpClick);
    connect(down_, &QToolButton::clicked, this, &SpinButtons::DownClick);
}

void SpinButtons::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    // The lower button takes the odd pixel: of a height of 21, Up gets 10 and Down 11.
    down_->setGeometry(0, half, width(), height() - half);
}

} // namespace ui
