#include "users_items.h"

#include "text_codec.h"

void UsersItems::Follow(const std::vector<UsersTree::User> &users)
{
    for (std::size_t u = 0; u < users.size(); ++u) {
        if (u == users_.size())
            users_.push_back(
                std::make_unique<QTreeWidgetItem>(QStringList(ui::ToQString(users[u].Text))));
        QTreeWidgetItem &item = *users_[u];
        const std::vector<std::string> &ids = users[u].Ids;
        for (auto i = static_cast<std::size_t>(item.childCount()); i < ids.size(); ++i)
            item.addChild(new QTreeWidgetItem(QStringList(ui::ToQString(ids[i]))));
    }
}

QList<QTreeWidgetItem *> UsersItems::Take()
{
    QList<QTreeWidgetItem *> items;
    items.reserve(static_cast<qsizetype>(users_.size()));
    for (auto &user : users_)
        items.push_back(user.release());
    users_.clear();
    return items;
}
