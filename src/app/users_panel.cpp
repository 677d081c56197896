/*
 * Shows the users tree and carries the chosen node from one tree to the next. Clear sets the log's
 * encoding, which all texts then follow; StartTree picks the set of items to build on, and Show
 * completes that set and moves it into the view. Because Show replaces the view's items, a choice
 * survives only as bytes: take Selection before it and hand that to Reselect after it.
 */
#include "users_panel.h"

#include "text/letter_case.h"
#include "tree_view.h"

namespace {

// The view's node with these texts, if it has one.
QTreeWidgetItem *FindNode(ui::TreeView &users, const QString &text, const QString &parentText,
                          bool hasParent)
{
    for (int u = 0; u < users.topLevelItemCount(); ++u) {
        QTreeWidgetItem *user = users.topLevelItem(u);
        // Connections of different users can share a text, so the parent must match before its
        // children are searched.
        if (user->text(0) != (hasParent ? parentText : text))
            continue;
        if (!hasParent)
            return user;
        for (int c = 0; c < user->childCount(); ++c)
            if (user->child(c)->text(0) == text)
                return user->child(c);
    }
    return nullptr;
}

} // namespace

void UsersPanel::Clear(TextEncoding encoding)
{
    view_.Clear();
    codec_ = ui::TextCodec(encoding);
    letters_ = LetterCaseOf(encoding);
    // Each set keeps its own copy of the codec, so both are made anew after codec_ changes.
    items_ = UsersItems(codec_);
    imported_ = UsersItems(codec_);
}

void UsersPanel::StartTree(bool imported)
{
    // Follow accepts only a tree that has grown from the one it saw, so a newly built tree needs
    // an empty set.
    items_ = imported ? std::move(imported_) : UsersItems(codec_);
    imported_ = UsersItems(codec_);
}

void UsersPanel::Show(const UsersTree &tree)
{
    items_.Follow(tree.Users());
    view_.Clear();
    view_.addTopLevelItems(items_.Take());
}

std::optional<TreeSelection> UsersPanel::Selection() const
{
    const QTreeWidgetItem *item = view_.SelectedItem();
    if (!item)
        return std::nullopt;
    std::optional<TreeSelection> node(std::in_place);
    node->Text = codec_.ToBytes(item->text(0));
    if (const QTreeWidgetItem *parent = item->parent()) {
        node->HasParent = true;
        node->ParentText = codec_.ToBytes(parent->text(0));
    }
    return node;
}

QString UsersPanel::SelectionText() const
{
    const QTreeWidgetItem *item = view_.SelectedItem();
    if (!item)
        return {};
    const QTreeWidgetItem *user = item->parent() ? item->parent() : item;
    const QString text =
        "User: " + codec_.ToQString(text::UpperCase(codec_.ToBytes(user->text(0)), letters_));
    return item->parent() ? text + " / Id: " + item->text(0) : text;
}

bool UsersPanel::Reselect(const std::optional<TreeSelection> &node)
{
    if (!node)
        return false;
    QTreeWidgetItem *again = FindNode(view_, codec_.ToQString(node->Text),
                                      codec_.ToQString(node->ParentText), node->HasParent);
    if (again)
        view_.setCurrentItem(again);
    return again != nullptr;
}
