#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "records/trace_record.h"
#include "text/text_encoding.h"
#include "users/distinct_texts.h"

// Every user met in the log, with the connection IDs seen for it, in the order
// in which they were first met. Nodes are found through hash indexes, so a
// line costs the same however many users the log holds.
class UsersTree {
public:
    struct User {
        std::string Text;
        std::vector<std::string> Ids;
    };
    // The ID ends at a "," within the 10 characters it is looked for in.
    static constexpr std::size_t kMaxIdBytes = 9;

    // What AddLineToUsers added, if anything: the user, and the connection
    // as the user's last.
    struct Added {
        std::size_t User = 0;
        bool NewUser = false;
        bool NewId = false;
    };

    // Adds the user and connection named in `UserKey` where they are missing:
    // the user text follows the first "USER=" up to and including the first
    // ")" within 100 characters; the ID follows the first "SPID=" up to the
    // first "," within 10 characters.
    Added AddLineToUsers(std::string_view UserKey);

    const std::vector<User> &Users() const { return users_; }
    bool Empty() const { return users_.empty(); }
    void Clear();

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const
        {
            return std::hash<std::string_view>()(s);
        }
    };
    using Index = std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>>;

    std::vector<User> users_;
    Index userIndex_;
    // Each user's connections, as the user's number and the ID: one flat
    // set, as a log can name hundreds of thousands.
    DistinctTexts userIds_;
    std::string userId_;
};

// The user text and the connection ID that AddLineToUsers reads from
// `UserKey`, if it holds them.
std::optional<std::string_view> UserTextOf(std::string_view UserKey);
std::optional<std::string_view> ConnectionIdOf(std::string_view UserKey);

// The key from which a tab-delimited record's user and connection are read:
// "USER=" DB User "(" Domain, and "/" Login ID ")SPID=" ID "," only when the
// record has a "Terminal Id". Built from the columns as they stand in the line
// and upper-cased by the log's letter case, into `key`, reusing its capacity.
void BuildRecordUserKey(const std::array<std::string_view, kGridColumns> &columns, std::string &key,
                        LetterCase letters = LetterCase::Ascii);
// The same key with the columns' own case: records whose raw keys are equal
// add the same to the tree, whatever the letter case.
void BuildRawRecordUserKey(const std::array<std::string_view, kGridColumns> &columns,
                           std::string &key);
// Whether `key` is the one BuildRawRecordUserKey would build: a record that
// repeats the key of the last one of its connection costs no copy.
bool RawRecordUserKeyIs(const std::array<std::string_view, kGridColumns> &columns,
                        std::string_view key);

// A node of the Users tree as selected in the window.
struct TreeSelection {
    std::string Text;
    std::string ParentText; // empty for a user node
    bool HasParent = false;
};

// The user filter of one pass, read from the tree at its start.
class UsersSelection {
public:
    UsersSelection() = default;
    // Upper-cases the node's text, and its parent's for a connection node,
    // by the log's letter case, which the tests below follow too.
    explicit UsersSelection(const TreeSelection &node, LetterCase letters = LetterCase::Ascii);

    const std::string &SelectedUser() const { return user_; }
    const std::string &SelectedSpid() const { return spid_; }

    // Tab-delimited form: the user occurs in "DB User(Domain/Login ID)" and
    // the connection, if any, in the "ID" column, each compared as its
    // upper-case copy would be. Both are substring tests.
    bool MatchesFields(const std::array<std::string_view, kGridColumns> &columns,
                       std::string &scratch) const;
    // Text form, comment lines: "USER=" and the user, and "SPID=" and the
    // connection if one is selected, occur in the line, compared as its
    // upper-case copy would be.
    bool MatchesCommentText(std::string_view LineText) const;

private:
    std::string user_;
    std::string spid_;
    std::string userNeedle_;
    std::string spidNeedle_;
    LetterCase letters_ = LetterCase::Ascii;
    // The upper-case form of a text beyond ASCII.
    mutable std::string upper_;
};
