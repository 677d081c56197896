#pragma once

#include <string_view>

#include "users/users_tree.h"

// Text form: the verdict of the user filter (`selection`, null when it is
// off) and the date filter on the last event header, which the statements
// after it take. A note (a comment line that names no connection) keeps it.
class HeaderVerdict {
public:
    void Reset() { passed_ = true; }
    // Takes a comment line and returns the verdict that holds after it.
    bool Take(std::string_view commentText, const UsersSelection *selection, std::string_view date);

private:
    bool passed_ = true;
};
