#pragma once

#include <QObject>
#include <array>
#include <functional>
#include <vector>

#include "records/filter_options.h"
#include "records/option_boxes.h"

class QWidget;
namespace ui {
class CheckBox;
}

// The option boxes, one per row of kOptionBoxes, as the layout placed them:
// found by their names, read into a pass's options, their clicks sent on by
// the role of each.
class OptionPanel {
public:
    // Finds each box among `form`'s children, set as the options' default.
    explicit OptionPanel(QWidget &form);

    // In the order of kOptionBoxes.
    const std::array<ui::CheckBox *, kOptionBoxCount> &Boxes() const { return boxes_; }
    // Copies each box into its field of `options`.
    void ReadInto(FilterOptions &options) const;
    // Clears the boxes that pick a kind of line.
    void ClearKinds();
    // The boxes that pick lines (the kinds and "All"), or the others.
    std::vector<QWidget *> PickingLines(bool picking) const;
    // Calls `click` with a box and its role at each click of the box.
    void ConnectClicks(QObject *context, std::function<void(BoxRole, ui::CheckBox *)> click);

private:
    std::array<ui::CheckBox *, kOptionBoxCount> boxes_{};
};
