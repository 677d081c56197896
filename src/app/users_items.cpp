#include "users_items.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "store/huge_pages.h"

namespace {

// The connections' items come by the hundred thousand and go together, with
// the tree: they are kept in huge pages of their own, which cost a page fault
// each instead of one per 4 KB. Used on the window's thread alone.
class ItemPool {
public:
    void *Allocate(std::size_t size)
    {
        ++live_;
        if (free_ != nullptr)
            return std::exchange(free_, free_->Next);
        if (used_ + size > kPiece) {
            pieces_.push_back(huge_pages::Allocate(kPiece));
            used_ = 0;
        }
        void *item = static_cast<char *>(pieces_.back()) + used_;
        used_ += (size + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t);
        return item;
    }

    void Free(void *item) noexcept
    {
        free_ = new (item) Freed{free_};
        if (--live_ != 0)
            return;
        for (void *piece : pieces_)
            huge_pages::Free(piece, kPiece);
        pieces_.clear();
        free_ = nullptr;
        used_ = kPiece;
    }

private:
    struct Freed {
        Freed *Next;
    };
    static constexpr std::size_t kPiece = huge_pages::kPageSize;
    std::vector<void *> pieces_;
    std::size_t used_ = kPiece;
    Freed *free_ = nullptr;
    std::size_t live_ = 0;
};

// Never destroyed: items may outlive the statics at exit.
ItemPool &ConnectionItems()
{
    static ItemPool *const pool = new ItemPool;
    return *pool;
}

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

    static void *operator new(std::size_t size) { return ConnectionItems().Allocate(size); }
    static void operator delete(void *item) noexcept { ConnectionItems().Free(item); }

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
                std::make_unique<QTreeWidgetItem>(QStringList(codec_.ToQString(users[u].Text))));
        QTreeWidgetItem &item = *users_[u];
        const std::vector<std::string> &ids = users[u].Ids;
        for (auto i = static_cast<std::size_t>(item.childCount()); i < ids.size(); ++i)
            item.addChild(new ConnectionItem(codec_.ToQString(ids[i])));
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
