#include "users/users_collector.h"

#include <bit>

#include "records/filter_options.h"
#include "store/tab_delimited.h"
#include "text/byte_text.h"
#include "text/letter_case.h"
#include "text/utf8_check.h"

namespace {

constexpr unsigned kKeyColumns = [] {
    unsigned mask = 0;
    for (const int column : RecordLayout::kUserColumns)
        mask |= 1u << column;
    return mask;
}();
constexpr unsigned kAllColumns = (1u << kGridColumns) - 1;

// The text of a line from the start of `first` to the end of `last`.
std::string_view Run(std::string_view first, std::string_view last)
{
    return {first.data(), static_cast<std::size_t>(last.data() + last.size() - first.data())};
}

// A power of two, well above the connections open at one time.
constexpr std::size_t kLastKeys = 1024;
// Keys looked up together, to ask for the set's memory ahead.
constexpr std::size_t kBatch = 256;

} // namespace

UsersCollector::UsersCollector() : lastKeys_(kLastKeys) {}

void UsersCollector::Take(const LineBlock &block)
{
    worker_.Wait();
    growth_.Swap(taken_);
    worker_.Start([this, &block] { Collect(block); });
    taken_.AddTo(soFar_);
    taken_.Clear();
}

// A failure is kept for Finish.
void UsersCollector::Release() noexcept
{
    worker_.WaitQuietly();
}

UsersCollector::Finished UsersCollector::Finish(LetterCase letters, UsersTree &users)
{
    worker_.Wait();
    if (letters == LetterCase::Ascii || !sawHigh_) {
        users = std::move(tree_);
        return Finished::Grown;
    }
    if (!gridMode_)
        return Finished::Unread;
    users.Clear();
    keys_.ForEach([&](std::string_view key) {
        text::UpperCase(key, upper_, letters);
        users.AddLineToUsers(upper_);
    });
    return Finished::Remade;
}

RecordAtEnd UsersCollector::TakeRecordAtEnd()
{
    worker_.Wait();
    return {std::move(kept_), set_};
}

void UsersCollector::Collect(const LineBlock &block)
{
    if (block.Empty())
        return;
    if (!formKnown_) {
        gridMode_ = IsTabDelimited(block.Line(block.FirstLine()));
        formKnown_ = true;
    }
    for (std::int64_t line = block.FirstLine(); line < block.EndLine(); ++line) {
        const std::string_view lineText = text::Trim(block.Line(line));
        if (gridMode_)
            CollectRecord(lineText, line);
        else
            CollectComment(lineText, line);
    }
    if (gridMode_) {
        AddBatch();
        KeepColumns(block);
    }
}

// The keys met first feed the tree.
void UsersCollector::AddBatch()
{
    keys_.AddAll(batch_, newKeys_);
    newKeys_.ForEach([&](std::string_view key) { AddToTree(key); });
    newKeys_.Clear();
    batch_.Clear();
}

void UsersCollector::Growth::Note(const UsersTree &tree, UsersTree::Added added)
{
    if (!added.NewUser && !added.NewId)
        return;
    const UsersTree::User &user = tree.Users()[added.User];
    if (added.NewUser) {
        texts_.Push(user.Text);
        owners_.push_back(kNewUser);
    }
    if (added.NewId) {
        texts_.Push(user.Ids.back());
        owners_.push_back(static_cast<std::uint32_t>(added.User));
    }
}

void UsersCollector::Growth::AddTo(std::vector<UsersTree::User> &users) const
{
    std::size_t i = 0;
    texts_.ForEach([&](std::string_view text) {
        const std::uint32_t owner = owners_[i++];
        if (owner == kNewUser)
            users.push_back({std::string(text), {}});
        else
            users[owner].Ids.emplace_back(text);
    });
}

void UsersCollector::Growth::Clear()
{
    texts_.Clear();
    owners_.clear();
}

void UsersCollector::Growth::Swap(Growth &other) noexcept
{
    texts_.Swap(other.texts_);
    owners_.swap(other.owners_);
}

// The key's columns as this line leaves them, and its key if it names a
// user. The other columns are read at the block's end, from the last line
// that set each.
void UsersCollector::CollectRecord(std::string_view lineText, std::int64_t line)
{
    layout_.ScanUserFields(lineText);
    const unsigned present = layout_.Present();
    set_ |= present;
    NoteSetter(present, line);
    // A line that sets none of the key's columns repeats the key before it.
    if ((present & kKeyColumns) == 0)
        return;
    for (const int column : RecordLayout::kUserColumns)
        if (present >> column & 1u)
            columns_[column] = layout_.Column(column);
    if (columns_[kDbUserCol].empty())
        return;
    LastKey &last = LastKeyOf(columns_[kIdCol]);
    // A record that sets the whole key names it in two runs of its text.
    const bool whole = (present & kKeyColumns) == kKeyColumns;
    std::string_view head, tail;
    if (whole) {
        head = Run(columns_[kDbUserCol], columns_[kIdCol]);
        tail = Run(columns_[kDomainCol], columns_[kTerminalIdCol]);
        if (last.Head == head && last.Tail == tail)
            return;
    }
    if (!RawRecordUserKeyIs(columns_, last.Key)) {
        BuildRawRecordUserKey(columns_, key_);
        last.Key = key_;
        batch_.Push(key_);
        if (batch_.Count() == kBatch)
            AddBatch();
    }
    // Its key is taken now, whichever key the connection's next ones give.
    if (whole) {
        last.Head.assign(head);
        last.Tail.assign(tail);
    }
}

void UsersCollector::NoteSetter(unsigned present, std::int64_t line)
{
    if (present == kAllColumns) {
        lastSetterOfAll_ = line + 1;
        return;
    }
    for (unsigned mask = present; mask != 0; mask &= mask - 1)
        lastSetter_[std::countr_zero(mask)] = line + 1;
}

UsersCollector::LastKey &UsersCollector::LastKeyOf(std::string_view id)
{
    std::size_t hash = 0;
    for (const char c : id)
        hash = hash * 31 + static_cast<unsigned char>(c);
    return lastKeys_[hash & (kLastKeys - 1)];
}

// Text form: a comment line that names a connection feeds the tree.
void UsersCollector::CollectComment(std::string_view lineText, std::int64_t line)
{
    if (!IsCommentLine(lineText))
        return;
    const LineView view{lineText, line};
    if (!ClassifyLine(FilterOptions{}, false, view, lineText, {}, state_).FeedsUsers)
        return;
    AddToTree(lineText);
}

void UsersCollector::AddToTree(std::string_view key)
{
    sawHigh_ = sawHigh_ || HasNonAscii(key);
    text::UpperCase(key, upper_, LetterCase::Ascii);
    growth_.Note(tree_, tree_.AddLineToUsers(upper_));
}

// The columns outlive the block they were read from.
void UsersCollector::KeepColumns(const LineBlock &block)
{
    RecordLayout layout;
    std::int64_t scanned = 0;
    for (int column = 0; column < kGridColumns; ++column) {
        const std::int64_t setter = std::max(lastSetter_[column], lastSetterOfAll_);
        lastSetter_[column] = 0;
        if (setter == 0)
            continue;
        if (setter != scanned) {
            layout.Scan(text::Trim(block.Line(setter - 1)));
            scanned = setter;
        }
        kept_[column].assign(layout.Column(column));
        columns_[column] = kept_[column];
    }
    lastSetterOfAll_ = 0;
}
