#pragma once

#include <QTreeWidget>

class QLabel;

namespace ui {

// The Users tree: two levels of items in the order added, never sorted.
// Selecting an item expands it and collapses the one that lost the
// selection. Change runs on every change of the selection, one cleared by
// code included; DblClick on a double click. Typing narrows the tree to the
// users whose text holds what was typed, in either case (shown in a small
// box at the tree's foot, `UsersFindText`); Backspace takes back a letter,
// Esc clears it. Items added later are narrowed too.
class TreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TreeView(QWidget *parent);

    QTreeWidgetItem *SelectedItem() const;
    // Empties the tree, reporting the loss of a selection first.
    void Clear();
    QString NarrowText() const { return narrow_; }

protected:
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;
    void resizeEvent(QResizeEvent *event) override;

signals:
    void Change();
    void DblClick();

private:
    void SetNarrowText(const QString &text);
    void Narrow();
    void PlaceNarrowBox();

    QString narrow_;
    QLabel *narrowBox_;
};

} // namespace ui
