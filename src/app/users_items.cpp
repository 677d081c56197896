#include "users_items.h"

#include <algorithm>
#include <array>

#include "text_codec.h"

namespace {

// A connection's item keeps its short, fixed text in itself. A log can name
// hundreds of thousands of connections, and the text an item is given is
// kept in three more allocations of its own.
class ConnectionItem final : public QTreeWidgetItem {
public:
    // A byte of the ID gives at most one UTF-16 unit.
    static constexpr qsizetype kCapacity = UsersTree::kMaxIdBytes;

    explicit ConnectionItem(const QString &text)
        : size_(static_cast<unsigned char>(std::min(text.size(), kCapacity)))
    {
        Q_ASSERT(text.size() <= kCapacity);
        std::copy_n(text.cbegin(), size_, text_.begin());
    }

    QVariant data(int column, int role) const override
    {
        if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
            return QString(text_.data(), size_);
        return QTreeWidgetItem::data(column, role);
    }

private:
    std::array<QChar, kCapacity> text_;
    unsigned char size_;
};

} // namespace

void UsersItems::Follow(const std::vector<UsersTree::User> &users)
{
    for (std::size_t u = 0; u < users.size(); ++u) {
        if (u == users_.size())
            users_.push_back(
                std::make_unique<QTreeWidgetItem>(QStringList(ui::ToQString(users[u].Text))));
        QTreeWidgetItem &item = *users_[u];
        const std::vector<std::string> &ids = users[u].Ids;
        for (auto i = static_cast<std::size_t>(item.childCount()); i < ids.size(); ++i)
            item.addChild(new ConnectionItem(ui::ToQString(ids[i])));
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
