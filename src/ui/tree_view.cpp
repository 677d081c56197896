/*
 * Narrows a tree of users as letters are typed and keeps the current item expanded. Keys reach
 * keyPressEvent first, which takes Esc and Backspace while there is narrowing text; the base class
 * passes typed letters on to keyboardSearch. Both ways end in SetNarrowText, which updates the
 * small box and hides the top-level items that do not match. Inserted rows run the same filter, so
 * narrow_ applies to them without another key press.
 */
#include "tree_view.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QToolTip>

namespace ui {

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent), narrowBox_(new QLabel(this))
{
    narrowBox_->setObjectName("UsersFindText");
    narrowBox_->setFrameStyle(QFrame::Box | QFrame::Plain);
    narrowBox_->setAutoFillBackground(true);
    narrowBox_->hide();
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] { Narrow(); });
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setIndentation(19);
    setSortingEnabled(false);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setMouseTracking(true);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(true);
    setAttribute(Qt::WA_Hover);
    // The selection is not shown while the tree lacks the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight, colours.color(QPalette::Base));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText, colours.color(QPalette::Text));
    setPalette(colours);

    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeView::Change);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &TreeView::DblClick);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                // A connection selected under its user keeps the user open:
                // collapsing it would hide the item just selected.
                bool ancestor = false;
                // Walks up from the new item: going from a user to its own connection meets
                // previous and leaves it open, while going to another user does not and collapses
                // it.
                for (auto *p = current ? current->parent() : nullptr; p && !ancestor;
                     p = p->parent())
                    ancestor = p == previous;
                if (previous && !ancestor)
                    previous->setExpanded(false);
                if (current)
                    current->setExpanded(true);
            });
}

// Single selection leaves at most one item in the list; null means nothing is selected.
QTreeWidgetItem *TreeView::SelectedItem() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

bool TreeView::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    // A tip with the item's whole text, only where the text is cut off.
    const QPoint at = static_cast<QHelpEvent *>(event)->pos();
    const QTreeWidgetItem *item = itemAt(at);
    const QRect shown = visualItemRect(item).intersected(viewport()->rect());
    // 8 pixels are set aside from the visible width: a text 150 wide in 155 visible pixels gets a
    // tip, as 150 > 147.
    if (item && fontMetrics().horizontalAdvance(item->text(0)) > shown.width() - 8)
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), item->text(0), this);
    else
        QToolTip::hideText();
    return true;
}

// Typed letters narrow the tree rather than jump to an item.
void TreeView::keyboardSearch(const QString &search)
{
    SetNarrowText(narrow_ + search);
}

void TreeView::keyPressEvent(QKeyEvent *event)
{
    // Without narrowing text, both keys keep their usual meaning in the base class.
    if (!narrow_.isEmpty() && event->key() == Qt::Key_Escape) {
        SetNarrowText({});
        return;
    }
    if (!narrow_.isEmpty() && event->key() == Qt::Key_Backspace) {
        SetNarrowText(narrow_.chopped(1));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TreeView::SetNarrowText(const QString &text)
{
    narrow_ = text;
    narrowBox_->setText(narrow_);
    narrowBox_->setVisible(!narrow_.isEmpty());
    PlaceNarrowBox();
    Narrow();
}

// Only users are tested; hiding one takes its connections out of sight with it. An empty narrow_
// is contained in every text, so it shows all users again.
void TreeView::Narrow()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem *user = topLevelItem(i);
        user->setHidden(!user->text(0).contains(narrow_, Qt::CaseInsensitive));
    }
}

void TreeView::PlaceNarrowBox()
{
    const QSize size = narrowBox_->sizeHint();
    const QRect area = viewport()->geometry();
    // bottom() is the last row inside the area, hence the + 1: in rows 0 to 99, a box 20 high
    // starts at 80 and ends at 99.
    narrowBox_->setGeometry(area.left(), area.bottom() - size.height() + 1,
                            std::min(size.width() + 4, area.width()), size.height());
    // The box is a sibling of the viewport, not its child, and must be raised to lie above it.
    narrowBox_->raise();
}

void TreeView::resizeEvent(QResizeEvent *event)
{
    QTreeWidget::resizeEvent(event);
    PlaceNarrowBox();
}

// Clearing the selection first lets Change run while the items still exist. narrow_ is kept, so a
// refilled tree comes up narrowed.
void TreeView::Clear()
{
    clearSelection();
    clear();
}

} // namespace ui
