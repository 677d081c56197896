/*
 * Reads a user and a connection ID out of a key by its markers and stores each pair once,
 * numbering users in the order they first came. One list of pieces serves both to build a record's
 * key and to compare it with an earlier one, so the two stay in step. The tree compares bytes as
 * given, so keys must be upper-cased before AddLineToUsers, or one user in two cases becomes two.
 * A selected node is made into search texts once, then tested against records or lines.
 */
#include "users/users_tree.h"

#include <optional>

#include "text/byte_text.h"
#include "text/letter_case.h"

namespace {

constexpr std::string_view kUserMarker = "USER=";
constexpr std::string_view kSpidMarker = "SPID=";
constexpr std::size_t kUserWindow = 100;
// The extra character is the comma's: a 9-character ID is found, while one of 10 fills the window
// and counts as missing.
constexpr std::size_t kSpidWindow = UsersTree::kMaxIdBytes + 1;

// The text after the first `marker` up to the first `end` within `window`
// characters (the end character kept when `keepEnd`); none when either is
// missing.
std::optional<std::string_view> TakeAfter(std::string_view key, std::string_view marker, char end,
                                          std::size_t window, bool keepEnd)
{
    const auto at = text::IndexOf(key, marker);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::string_view run = key.substr(at + marker.size(), window);
    const auto stop = run.find(end);
    if (stop == std::string_view::npos)
        return std::nullopt;
    return run.substr(0, keepEnd ? stop + 1 : stop);
}

// "DB User(Domain/Login ID)" from the columns given.
template <class Columns> void AppendRecordLabel(const Columns &cols, std::string &out)
{
    out += cols[kDbUserCol];
    out += '(';
    out += cols[kDomainCol];
    out += '/';
    out += cols[kLoginIdCol];
    out += ')';
}

// The pieces of a record's user key, in order.
template <class Columns, class F> void ForEachKeyPiece(const Columns &cols, F piece)
{
    piece(kUserMarker);
    piece(std::string_view(cols[kDbUserCol]));
    piece("(");
    piece(std::string_view(cols[kDomainCol]));
    // Without a "Terminal Id" the key stops before its ")", so UserTextOf finds no end and the
    // record adds no user, unless the columns themselves hold a ")".
    if (std::string_view(cols[kTerminalIdCol]).empty())
        return;
    piece("/");
    piece(std::string_view(cols[kLoginIdCol]));
    piece(")");
    piece(kSpidMarker);
    piece(std::string_view(cols[kIdCol]));
    piece(",");
}

template <class Columns> void AppendRecordUserKey(const Columns &cols, std::string &key)
{
    key.clear();
    ForEachKeyPiece(cols, [&](std::string_view piece) { key += piece; });
}

} // namespace

std::optional<std::string_view> UserTextOf(std::string_view UserKey)
{
    return TakeAfter(UserKey, kUserMarker, ')', kUserWindow, true);
}

std::optional<std::string_view> ConnectionIdOf(std::string_view UserKey)
{
    return TakeAfter(UserKey, kSpidMarker, ',', kSpidWindow, false);
}

UsersTree::Added UsersTree::AddLineToUsers(std::string_view UserKey)
{
    Added added;
    const auto userText = UserTextOf(UserKey);
    if (!userText)
        return added;

    auto user = userIndex_.find(*userText);
    if (user == userIndex_.end()) {
        // The number is the position push_back is about to fill, so it has to be taken before the
        // user is added.
        user = userIndex_.emplace(std::string(*userText), users_.size()).first;
        users_.push_back({std::string(*userText), {}});
        added.NewUser = true;
    }
    added.User = user->second;

    const auto id = ConnectionIdOf(UserKey);
    if (!id)
        return added;
    // The number goes in as a fixed 8 bytes, so it cannot run into the ID: user 1 with "23" and
    // user 12 with "3" stay apart, where decimal digits would make both "123".
    const auto number = static_cast<std::uint64_t>(added.User);
    userId_.assign(reinterpret_cast<const char *>(&number), sizeof number);
    userId_ += *id;
    if (userIds_.Add(userId_)) {
        users_[added.User].Ids.emplace_back(*id);
        added.NewId = true;
    }
    return added;
}

void UsersTree::Clear()
{
    users_.clear();
    userIndex_.clear();
    userIds_.Clear();
}

void BuildRecordUserKey(const std::array<std::string_view, kGridColumns> &columns, std::string &key,
                        LetterCase letters)
{
    AppendRecordUserKey(columns, key);
    text::UpperCase(key, key, letters);
}

void BuildRawRecordUserKey(const std::array<std::string_view, kGridColumns> &columns,
                           std::string &key)
{
    AppendRecordUserKey(columns, key);
}

bool RawRecordUserKeyIs(const std::array<std::string_view, kGridColumns> &columns,
                        std::string_view key)
{
    std::size_t at = 0;
    bool same = true;
    ForEachKeyPiece(columns, [&](std::string_view piece) {
        // An absent column is an empty view without bytes: compare, unlike
        // memcmp, takes it.
        same = same && piece.size() <= key.size() - at && key.compare(at, piece.size(), piece) == 0;
        // After a mismatch `at` may pass the key's end, but `same` is then false and is tested
        // first, so neither the subtraction nor compare is reached.
        at += piece.size();
    });
    // Rejects a key that only begins with these pieces: "USER=A(B" from a record without a
    // "Terminal Id" is not "USER=A(B/C)SPID=7,".
    return same && at == key.size();
}

UsersSelection::UsersSelection(const TreeSelection &node, LetterCase letters) : letters_(letters)
{
    if (node.HasParent) {
        user_ = text::UpperCase(node.ParentText, letters);
        spid_ = text::UpperCase(node.Text, letters);
    } else {
        user_ = text::UpperCase(node.Text, letters);
    }
    userNeedle_ = std::string(kUserMarker) + user_;
    spidNeedle_ = std::string(kSpidMarker) + spid_;
}

bool UsersSelection::MatchesFields(const std::array<std::string_view, kGridColumns> &columns,
                                   std::string &scratch) const
{
    scratch.clear();
    AppendRecordLabel(columns, scratch);
    if (!text::ContainsInUpper(scratch, user_, letters_, upper_))
        return false;
    // A user node leaves `spid_` empty, so its records match whatever their ID.
    return spid_.empty() || text::ContainsInUpper(columns[kIdCol], spid_, letters_, upper_);
}

bool UsersSelection::MatchesCommentText(std::string_view LineText) const
{
    // An empty node text would leave just "USER=" to look for, which occurs in lines of other
    // users, so it is refused first.
    if (user_.empty() || !text::ContainsInUpper(LineText, userNeedle_, letters_, upper_))
        return false;
    return spid_.empty() || text::ContainsInUpper(LineText, spidNeedle_, letters_, upper_);
}
