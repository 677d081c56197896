#pragma once

#include <cstdint>
#include <string>

// The states of the window's option controls as the filter reads them. The
// edit boxes' texts are bytes, taken as the boxes hold them.
struct FilterOptions {
    // Statement boxes.
    bool InsertChk = false;
    bool UpdateChk = false;
    bool SelectChk = false;
    bool CreateChk = false;
    bool DropChk = false;
    bool ExecChk = false;
    bool KillChk = false;
    bool GrantChk = false;
    bool RevokeChk = false;
    bool SetChk = false;
    bool DeleteChk = false;
    // Connection events.
    bool ActiveChk = false;
    bool NewChk = false;
    bool EndChk = false;
    bool StartChk = false;

    bool CommentsChk = false;
    bool AllChk = false;
    bool RevChk = false;
    bool ScreenStopChk = true;
    // The include and exclude texts are regular expressions.
    bool RegexChk = false;
    // A statement written over several lines is one unit: found, shown and
    // saved whole.
    bool WholeChk = false;

    std::string IncludeText;
    std::string ExcludeText;
    std::string DateText;
    // The time range: each a date and time or a time of day; empty, no bound.
    std::string FromText;
    std::string ToText;
    std::int32_t StartLine = 0;

    bool operator==(const FilterOptions &) const = default;
};
