#include "users/users_collector.h"

#include <bit>

#include "records/filter_options.h"
#include "records/statement_lines.h"
#include "store/tab_delimited.h"
#include "text/byte_text.h"
#include "text/utf8_check.h"

namespace {

constexpr unsigned kKeyColumns = [] {
    unsigned mask = 0;
    for (const int column : RecordLayout::kUserColumns)
        mask |= 1u << column;
    return mask;
}();
constexpr unsigned kAllColumns = (1u << kGridColumns) - 1;
constexpr unsigned kHeadColumns = 1u << kTypeCol | 1u << kCommandCol;
constexpr unsigned kEventColumns = kAllColumns & ~kHeadColumns;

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
    FinishLastEvent();
    if (letters == LetterCase::Ascii || !sawHigh_) {
        users = std::move(tree_);
        return Finished::Grown;
    }
    if (!gridMode_)
        return Finished::Unread;
    users.Clear();
    keys_.ForEach([&](std::string_view key) { feed_.AddKey(users, key, letters); });
    return Finished::Remade;
}

RecordAtEnd UsersCollector::TakeRecordAtEnd()
{
    worker_.Wait();
    FinishLastEvent();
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
            CollectTabLine(lineText, line);
        else
            CollectComment(lineText, line);
    }
    if (gridMode_) {
        LeaveEventsBlock();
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
    // A record that sets the whole key names it in two runs of its text.
    TakeKey((present & kKeyColumns) == kKeyColumns);
}

// The key of the columns as they stand, unless it was taken already. `whole`:
// the record in hand set every column of the key, from one line's text.
void UsersCollector::TakeKey(bool whole)
{
    if (columns_[kDbUserCol].empty())
        return;
    LastKey &last = LastKeyOf(columns_[kIdCol]);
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

// Lines before the first event stand alone; a later line carries on the
// event before it.
void UsersCollector::CollectTabLine(std::string_view lineText, std::int64_t line)
{
    if (statement_lines::StartsEvent(lineText)) {
        FinishEvent();
        pending_ = pendingInBlock_ = true;
        pendingText_ = lineText;
        pendingLine_ = line;
        pendingBlanks_ = 0;
        several_ = false;
        return;
    }
    if (!pending_) {
        CollectRecord(lineText, line);
        return;
    }
    if (lineText.empty() && !several_) {
        ++pendingBlanks_;
        return;
    }
    if (!several_) {
        several_ = true;
        if (pendingInBlock_)
            NoteHead(pendingText_, pendingLine_);
        event_.Start();
        event_.AddLine(pendingText_);
        for (int blank = 0; blank < pendingBlanks_; ++blank)
            event_.AddLine({});
    }
    NoteHead(lineText, line);
    event_.AddLine(lineText);
}

// "Type" and "Command" are each line's own.
void UsersCollector::NoteHead(std::string_view lineText, std::int64_t line)
{
    const RecordLayout layout(lineText, RecordLayout::kFieldsToCommand);
    const unsigned present = layout.Present() & kHeadColumns;
    set_ |= present;
    NoteSetter(present, line);
}

// The event in hand has ended: an event of one line in this block is that
// line, any other is read whole.
void UsersCollector::FinishEvent()
{
    if (!pending_)
        return;
    pending_ = false;
    if (!several_ && pendingInBlock_) {
        CollectRecord(pendingText_, pendingLine_);
        return;
    }
    if (!several_) {
        event_.Start();
        event_.AddLine(pendingText_);
    }
    const unsigned present = event_.Present() & kEventColumns;
    set_ |= present;
    ownedMask_ |= present;
    for (unsigned mask = present; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        owned_[column] = event_.Column(column);
        columns_[column] = owned_[column];
    }
    if ((present & kKeyColumns) != 0)
        TakeKey(false);
}

// An event still open at the block's end keeps its first line.
void UsersCollector::LeaveEventsBlock()
{
    if (!pending_ || !pendingInBlock_)
        return;
    if (!several_) {
        NoteHead(pendingText_, pendingLine_);
        pendingCopy_.assign(pendingText_);
        pendingText_ = pendingCopy_;
    }
    pendingInBlock_ = false;
}

// After the last block: the last event has ended.
void UsersCollector::FinishLastEvent()
{
    if (!pending_)
        return;
    FinishEvent();
    AddBatch();
    for (unsigned mask = ownedMask_; mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        kept_[column] = owned_[column];
        columns_[column] = kept_[column];
    }
    ownedMask_ = 0;
}

void UsersCollector::NoteSetter(unsigned present, std::int64_t line)
{
    ownedMask_ &= ~present;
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
    growth_.Note(tree_, feed_.AddKey(tree_, key, LetterCase::Ascii));
}

// The columns outlive the block they were read from.
void UsersCollector::KeepColumns(const LineBlock &block)
{
    RecordLayout layout;
    std::int64_t scanned = 0;
    for (int column = 0; column < kGridColumns; ++column) {
        const std::int64_t setter = std::max(lastSetter_[column], lastSetterOfAll_);
        lastSetter_[column] = 0;
        if (ownedMask_ >> column & 1u) {
            kept_[column] = owned_[column];
            columns_[column] = kept_[column];
            continue;
        }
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
    ownedMask_ = 0;
}
