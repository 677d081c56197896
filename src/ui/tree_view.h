#pragma once

#include <QTreeWidget>

namespace ui {

// The Users tree: two levels of items in the order added, never sorted.
// Selecting an item expands it and collapses the one that lost the
// selection. Change runs on every change of the selection, one cleared by
// code included; DblClick on a double click.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent);

    QTreeWidgetItem *SelectedItem() const;
    // Empties the tree, reporting the loss of a selection first.
    void Clear();

protected:
    bool viewportEvent(QEvent *event) override;

signals:
    void Change();
    void DblClick();
};

} // namespace ui
