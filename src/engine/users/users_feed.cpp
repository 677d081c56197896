/*
 * Upper-cases a comment line or a record's key into a buffer reused between calls, then hands it
 * to the tree, which picks out user and connection.
 */
#include "users/users_feed.h"

#include "text/letter_case.h"

UsersTree::Added UsersFeed::AddKey(UsersTree &users, std::string_view key, LetterCase letters)
{
    text::UpperCase(key, upper_, letters);
    return users.AddLineToUsers(upper_);
}

void UsersFeed::AddRecord(UsersTree &users,
                          const std::array<std::string_view, kGridColumns> &columns,
                          LetterCase letters)
{
    if (columns[kDbUserCol].empty())
        return;
    BuildRecordUserKey(columns, key_, letters);
    users.AddLineToUsers(key_);
}
