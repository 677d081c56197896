/*
 * Relays toggled() without its argument, so handlers read the state themselves.
 */
#include "check_box.h"

namespace ui {

CheckBox::CheckBox(const QString &caption, QWidget *parent) : QCheckBox(caption, parent)
{
    connect(this, &QCheckBox::toggled, this, &CheckBox::Click);
}

} // namespace ui
