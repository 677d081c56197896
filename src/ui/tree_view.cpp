#include "tree_view.h"

#include <QHeaderView>

namespace ui {

TreeView::TreeView(QWidget *parent) : QTreeWidget(parent)
{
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

    connect(this, &QTreeWidget::itemSelectionChanged, this, &TreeView::Change);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &TreeView::DblClick);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem *current, QTreeWidgetItem *previous) {
                // A connection selected under its user keeps the user open:
                // collapsing it would hide the item just selected.
                bool ancestor = false;
                for (auto *p = current ? current->parent() : nullptr; p && !ancestor;
                     p = p->parent())
                    ancestor = p == previous;
                if (previous && !ancestor)
                    previous->setExpanded(false);
                if (current)
                    current->setExpanded(true);
            });
}

QTreeWidgetItem *TreeView::SelectedItem() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? nullptr : items.first();
}

void TreeView::Clear()
{
    clearSelection();
    clear();
}

} // namespace ui
