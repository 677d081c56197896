#pragma once

#include <array>
#include <string>
#include <string_view>

#include "records/trace_record.h"
#include "text/text_encoding.h"
#include "users/users_tree.h"

// The one way a unit's user and connection reach the Users tree, for the
// import's collector and for the passes alike: a record's columns (tab form)
// or a comment line that names a connection (text form), upper-cased by the
// log's letter case.
class UsersFeed {
public:
    UsersTree::Added AddKey(UsersTree &users, std::string_view key, LetterCase letters);
    // A record without a "DB User" adds nothing.
    void AddRecord(UsersTree &users, const std::array<std::string_view, kGridColumns> &columns,
                   LetterCase letters);

private:
    std::string key_;
    std::string upper_;
};
