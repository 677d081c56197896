#pragma once

#include <QList>
#include <QTreeWidgetItem>
#include <memory>
#include <vector>

#include "text_codec.h"
#include "users/users_tree.h"

// The Users view's items for a UsersTree that grows: made while the tree
// grows, as an import reads the log, so that showing a tree of many
// connections at the end costs little.
class UsersItems {
public:
    // The items' texts are those of a log that `codec` converts.
    explicit UsersItems(ui::TextCodec codec = {}) : codec_(codec) {}
    const ui::TextCodec &Codec() const { return codec_; }

    // Makes the items of the users and connections that `users` has gained
    // since the last call. `users` must have grown from those that call saw:
    // Start from new items for others.
    void Follow(const std::vector<UsersTree::User> &users);
    // Hands the users' items, with their connections, over to a view, and
    // starts again with none.
    QList<QTreeWidgetItem *> Take();

private:
    ui::TextCodec codec_;
    std::vector<std::unique_ptr<QTreeWidgetItem>> users_;
};
