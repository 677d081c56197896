/*
 * Groups statements by normalised text and keeps running figures for each group. Add normalises
 * the text into key_, FindOrAdd looks that key up in an open-addressed table of group numbers, and
 * the entry found takes the count, dates, user, connection and metrics. Entries and texts stay
 * where they were first put, so the views between them hold while the tables grow. Group copies an
 * entry out into strings of its own, and ByCount sorts group numbers rather than entries.
 */
#include "summary/statement_summary.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <unordered_map>

#include "summary/statement_normaliser.h"

namespace {

constexpr std::size_t kChunkEntries = 4096;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// Grow places a group by its stored statement and FindOrAdd looks for it by key_, so both must
// hash the same way or a known group would be missed.
std::size_t HashOf(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

// A date text: within the object up to the length the logs write, on the
// heap beyond it.
class DateText {
public:
    std::string_view View() const
    {
        // long_ decides which form holds; size_ and short_ are stale while it is set.
        return long_ ? std::string_view(*long_) : std::string_view(short_, size_);
    }
    void Assign(std::string_view text)
    {
        if (text.size() <= sizeof short_) {
            long_.reset();
            // An empty text may have no data at all to copy from.
            text.copy(short_, text.size());
            size_ = static_cast<std::uint8_t>(text.size());
        } else {
            long_ = std::make_unique<std::string>(text);
        }
    }

private:
    std::unique_ptr<std::string> long_;
    std::uint8_t size_ = 0;
    char short_[23];
};

} // namespace

// Texts kept for as long as the summary, in blocks that never move.
class StatementSummary::Texts {
public:
    std::string_view Keep(std::string_view text)
    {
        // A text above 256 KiB gets an allocation of its own, so opening a new block never leaves
        // more than a quarter of the old one unused. With 1,000,000 bytes used, a text of 50,000
        // does not fit in 1,048,576 and starts the next block.
        if (text.size() > kBlock / 4) {
            large_.push_back(std::make_unique_for_overwrite<char[]>(text.size()));
            text.copy(large_.back().get(), text.size());
            return {large_.back().get(), text.size()};
        }
        if (blocks_.empty() || used_ + text.size() > kBlock) {
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlock));
            used_ = 0;
        }
        char *at = blocks_.back().get() + used_;
        text.copy(at, text.size());
        used_ += text.size();
        return {at, text.size()};
    }

private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    // Growth of this vector moves the pointers, not the characters, so views handed out by Keep
    // stay valid.
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::unique_ptr<char[]>> large_;
    std::size_t used_ = 0;
};

// A number for each text met: users and connections, of which a log has
// few, whatever its statements.
class StatementSummary::TextIds {
public:
    std::uint32_t IdOf(std::string_view text)
    {
        const auto found = ids_.find(text);
        if (found != ids_.end())
            return found->second;
        const auto id = static_cast<std::uint32_t>(texts_.size());
        // The view is of the map's own key, which a rehash leaves in place. The id is the text's
        // position in texts_, so the two must grow together.
        texts_.push_back(ids_.emplace(text, id).first->first);
        return id;
    }
    std::string_view Text(std::uint32_t id) const { return texts_[id]; }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return HashOf(s); }
    };
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> ids_;
    std::vector<std::string_view> texts_;
};

// One group. Its first user and connection stand within it, as most groups
// have one of each; further ones on the heap.
struct StatementSummary::Entry {
    std::string_view Statement;
    std::string_view Example;
    std::int64_t Count = 0;
    DateText First, Last;
    std::uint32_t FirstUser = kNone;
    std::uint32_t FirstConnection = kNone;
    std::int64_t FirstUserCount = 0;
    std::unique_ptr<std::vector<std::pair<std::uint32_t, std::int64_t>>> MoreUsers;
    std::unique_ptr<std::vector<std::uint32_t>> MoreConnections;
    std::array<MetricFigures, kSummaryMetrics> Metrics;

    void AddUser(std::uint32_t user)
    {
        // The users 5, 7, 5, 9 leave FirstUser 5 with a count of 2, and 7 and 9 in MoreUsers with
        // 1 each. The first user is never repeated there, which Group relies on when it adds up
        // the users.
        if (FirstUser == kNone || FirstUser == user) {
            FirstUser = user;
            ++FirstUserCount;
            return;
        }
        if (!MoreUsers)
            MoreUsers = std::make_unique<std::vector<std::pair<std::uint32_t, std::int64_t>>>();
        auto found = std::find_if(MoreUsers->begin(), MoreUsers->end(),
                                  [&](const auto &counted) { return counted.first == user; });
        // The insertion may move the vector's storage, so the iterator is taken anew from its
        // result.
        if (found == MoreUsers->end())
            found = MoreUsers->insert(found, {user, 0});
        ++found->second;
    }

    void AddConnection(std::uint32_t connection)
    {
        if (FirstConnection == kNone || FirstConnection == connection) {
            FirstConnection = connection;
            return;
        }
        if (!MoreConnections)
            MoreConnections = std::make_unique<std::vector<std::uint32_t>>();
        if (std::find(MoreConnections->begin(), MoreConnections->end(), connection) ==
            MoreConnections->end())
            MoreConnections->push_back(connection);
    }
};

bool DateBefore(std::string_view a, std::string_view b)
{
    // Compares bytes, not points in time: the order is that of time only where the date format
    // sorts that way as text.
    return a < b;
}

StatementSummary::StatementSummary()
    : texts_(std::make_unique<Texts>()), users_(std::make_unique<TextIds>()),
      connections_(std::make_unique<TextIds>())
{
}

StatementSummary::~StatementSummary() = default;

const std::string &StatementSummary::KeyOf(std::string_view text)
{
    // Overwrites key_, so the reference returned shows another text after the next KeyOf or Add.
    NormaliseStatement(text, key_);
    return key_;
}

StatementSummary::Entry &StatementSummary::At(std::size_t index) const
{
    // Group 5000 is entry 904 of chunk 1. The index must be that of a group already counted.
    return chunks_[index / kChunkEntries][index % kChunkEntries];
}

// Twice the slots of the groups at least, so that a probe ends soon.
void StatementSummary::Grow()
{
    // The size starts at 1024 and doubles, so it stays a power of two and the mask can stand in
    // for a remainder.
    std::vector<std::uint32_t> slots(std::max<std::size_t>(1024, slots_.size() * 2), 0);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t index = 0; index < count_; ++index) {
        std::size_t slot = HashOf(At(index).Statement) & mask;
        while (slots[slot] != 0)
            slot = (slot + 1) & mask;
        // Stored groups all differ, so the first free slot will do without comparing texts.
        slots[slot] = static_cast<std::uint32_t>(index + 1);
    }
    slots_ = std::move(slots);
}

std::uint32_t StatementSummary::FindOrAdd(const StatementFacts &statement)
{
    // Growing comes before the probe, as it changes the mask and every slot. It also keeps a free
    // slot in the table, without which the search for a new text would not end. At 512 groups, 2 *
    // 513 exceeds 1024 and the table goes to 2048.
    if (2 * (count_ + 1) > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = HashOf(key_) & mask;
    for (; slots_[slot] != 0; slot = (slot + 1) & mask)
        if (At(slots_[slot] - 1).Statement == key_)
            return slots_[slot] - 1;
    if (count_ % kChunkEntries == 0)
        chunks_.push_back(std::make_unique<Entry[]>(kChunkEntries));
    const auto index = static_cast<std::uint32_t>(count_++);
    Entry &entry = At(index);
    entry.Statement = texts_->Keep(key_);
    entry.Example = texts_->Keep(statement.Text);
    entry.First.Assign(statement.Date);
    entry.Last.Assign(statement.Date);
    slots_[slot] = index + 1;
    return index;
}

void StatementSummary::Add(const StatementFacts &statement)
{
    ++statements_;
    // FindOrAdd takes its key from key_, so this must come first.
    KeyOf(statement.Text);
    Entry &entry = At(FindOrAdd(statement));
    ++entry.Count;
    if (DateBefore(statement.Date, entry.First.View()))
        entry.First.Assign(statement.Date);
    if (DateBefore(entry.Last.View(), statement.Date))
        entry.Last.Assign(statement.Date);
    if (!statement.User.empty())
        entry.AddUser(users_->IdOf(statement.User));
    if (!statement.Connection.empty())
        entry.AddConnection(connections_->IdOf(statement.Connection));
    for (int m = 0; m < kSummaryMetrics; ++m) {
        if (!(statement.MetricsPresent & (1u << m)))
            continue;
        MetricFigures &figures = entry.Metrics[m];
        const std::int64_t value = statement.Metrics[m];
        // The first figure measured replaces the initial 0, so a group whose only value is -5 has
        // a Max of -5.
        figures.Max = figures.Measured == 0 ? value : std::max(figures.Max, value);
        figures.Total += value;
        ++figures.Measured;
    }
}

SummaryGroup StatementSummary::Group(std::size_t index) const
{
    const Entry &entry = At(index);
    SummaryGroup group;
    group.Statement = entry.Statement;
    group.Example = entry.Example;
    group.Count = entry.Count;
    group.First = entry.First.View();
    group.Last = entry.Last.View();
    group.Metrics = entry.Metrics;
    if (entry.FirstUser != kNone) {
        // The busiest user; of equals, the first by text.
        std::uint32_t top = entry.FirstUser;
        std::int64_t most = entry.FirstUserCount;
        // Zero users and an empty TopUser mean that no statement of the group named one.
        group.Users = 1;
        if (entry.MoreUsers) {
            group.Users += static_cast<std::int64_t>(entry.MoreUsers->size());
            for (const auto &[user, count] : *entry.MoreUsers)
                if (count > most || (count == most && users_->Text(user) < users_->Text(top))) {
                    most = count;
                    top = user;
                }
        }
        group.TopUser = users_->Text(top);
    }
    if (entry.FirstConnection != kNone)
        group.Connections =
            1 +
            (entry.MoreConnections ? static_cast<std::int64_t>(entry.MoreConnections->size()) : 0);
    return group;
}

std::vector<std::uint32_t> StatementSummary::ByCount() const
{
    std::vector<std::uint32_t> order(count_);
    for (std::size_t index = 0; index < count_; ++index)
        order[index] = static_cast<std::uint32_t>(index);
    // No two groups share a statement, so ties are always settled and the order is the same at
    // every call.
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const Entry &x = At(a), &y = At(b);
        if (x.Count != y.Count)
            return x.Count > y.Count;
        return x.Statement < y.Statement;
    });
    return order;
}

std::vector<SummaryGroup> StatementSummary::Groups() const
{
    std::vector<SummaryGroup> groups;
    groups.reserve(count_);
    for (const std::uint32_t index : ByCount())
        groups.push_back(Group(index));
    return groups;
}
