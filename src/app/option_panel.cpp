/*
 * Ties the check boxes of a form to the rows of kOptionBoxes. The constructor looks each box up by
 * its row's name, and from then on boxes_[i] belongs to row i, so reading, clearing, sorting out
 * and connecting the boxes all walk the two by one index.
 */
#include "option_panel.h"

#include <QWidget>
#include <string_view>

#include "application.h"
#include "check_box.h"

OptionPanel::OptionPanel(QWidget &form)
{
    const FilterOptions defaults;
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        const std::string_view name = kOptionBoxes[i].Name;
        boxes_[i] = form.findChild<ui::CheckBox *>(
            QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
        // A missing box ends the program here, so the other methods use boxes_ without a null
        // check.
        if (!boxes_[i])
            qFatal("no option box named %s", name.data());
        boxes_[i]->setChecked(defaults.*kOptionBoxes[i].Field);
    }
}

void OptionPanel::ReadInto(FilterOptions &options) const
{
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        options.*kOptionBoxes[i].Field = boxes_[i]->isChecked();
}

void OptionPanel::ClearKinds()
{
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        if (IsKindBox(kOptionBoxes[i]))
            boxes_[i]->setChecked(false);
}

std::vector<QWidget *> OptionPanel::PickingLines(bool picking) const
{
    std::vector<QWidget *> boxes;
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        const OptionBox &box = kOptionBoxes[i];
        // Comparing with `picking` serves both halves: a call with true and one with false
        // together give each box exactly once.
        if ((IsKindBox(box) || box.Role == BoxRole::All) == picking)
            boxes.push_back(boxes_[i]);
    }
    return boxes;
}

void OptionPanel::ConnectClicks(QObject *context,
                                std::function<void(BoxRole, ui::CheckBox *)> click)
{
    for (std::size_t i = 0; i < kOptionBoxCount; ++i) {
        ui::CheckBox *box = boxes_[i];
        const BoxRole role = kOptionBoxes[i].Role;
        ui::Connect(box, &ui::CheckBox::Click, context, [click, role, box] { click(role, box); });
    }
}
