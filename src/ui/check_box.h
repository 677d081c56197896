#pragma once

#include <QCheckBox>

namespace ui {

// A check box whose click handler (the Click signal) runs after a user click
// and after any change of state made by code, never when code sets the state
// it already has. Built on toggled(), connected once the window is built.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    CheckBox(const QString &caption, QWidget *parent);

signals:
    void Click();
};

} // namespace ui
