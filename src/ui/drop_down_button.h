#pragma once

#include <QPushButton>

class QMenu;

namespace ui {

// A push button with a drop-down part at its right edge. A press there, or
// Alt+Down while it has the focus, pops up its menu; a click anywhere else is
// an ordinary click. While its menu is empty it is a plain push button.
class DropDownButton : public QPushButton {
    Q_OBJECT
public:
    DropDownButton(const QString &text, QWidget *parent);

    // The button does not own the menu.
    void SetDropDown(QMenu *menu);
    // The part that pops up the menu, in the button's coordinates; empty
    // while there is nothing to show.
    QRect DropDownRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ShowDropDown();

    QMenu *menu_ = nullptr;
};

} // namespace ui
