#pragma once

#include <QWidget>

class QToolButton;

namespace ui {

// An up and a down button, one above the other. They answer the left mouse
// button only, repeat while it is held (first after 400 ms, then every
// 100 ms) and never take the keyboard focus.
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepeatDelay = 400;
    static constexpr int kRepeatInterval = 100;

    explicit SpinButtons(QWidget *parent);

    QToolButton *UpButton() const { return up_; }
    QToolButton *DownButton() const { return down_; }

signals:
    void UpClick();
    void DownClick();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *up_;
    QToolButton *down_;
};

} // namespace ui
