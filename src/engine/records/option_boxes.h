#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "records/filter_options.h"

// What a box does to a pass.
enum class BoxRole {
    Comments,   // selects comment lines while no statement box is checked
    Event,      // selects a connection event: a "Type" value or a comment phrase
    Statement,  // selects lines (or "Command" columns) that begin with a keyword
    All,        // selects every line; clears the kind boxes when ticked
    Reverse,    // inverts the verdict
    ScreenStop, // ends the pass when the results box is full
    Regex,      // makes the include and exclude texts regular expressions
    Whole,      // makes the statement, not the line, the unit of a pass
};

// One check box of the filter options.
struct OptionBox {
    std::string_view Name; // the window's control name
    bool FilterOptions::*Field;
    BoxRole Role;
    // Statement: the prefix a line begins with, upper case with its space.
    // Event: the "Type" column's value in the tab-delimited form.
    std::string_view Keyword = {};
    // Event: the phrase a text-form comment line contains.
    std::string_view Phrase = {};
    // Event: a comment line with the phrase names a connection for the Users tree.
    bool PhraseFeedsUsers = false;
    // The command line's switch for the box. Empty for "Stop on full box": the
    // command line bounds its output with a count (--limit N) instead.
    std::string_view LongOption = {};
};

// Every option box, in tab order.
inline constexpr OptionBox kOptionBoxes[] = {
    {"AllChk", &FilterOptions::AllChk, BoxRole::All, {}, {}, false, "--all"},
    {"CommentsChk", &FilterOptions::CommentsChk, BoxRole::Comments, {}, {}, false, "--comments"},
    {"ActiveChk", &FilterOptions::ActiveChk, BoxRole::Event, "ACTIVE", "ACTIVE CONNECTIONS", true,
     "--active"},
    {"NewChk", &FilterOptions::NewChk, BoxRole::Event, "CONNECT", "NEW CONNECTION", true, "--new"},
    {"EndChk", &FilterOptions::EndChk, BoxRole::Event, "DISCONNECT", "DISCONNECTION", false,
     "--ended"},
    {"StartChk", &FilterOptions::StartChk, BoxRole::Event, "START", "FILTER STARTED", true,
     "--filter-start"},
    {"SelectChk", &FilterOptions::SelectChk, BoxRole::Statement, "SELECT ", {}, false, "--select"},
    {"UpdateChk", &FilterOptions::UpdateChk, BoxRole::Statement, "UPDATE ", {}, false, "--update"},
    {"InsertChk", &FilterOptions::InsertChk, BoxRole::Statement, "INSERT ", {}, false, "--insert"},
    {"DeleteChk", &FilterOptions::DeleteChk, BoxRole::Statement, "DELETE ", {}, false, "--delete"},
    {"ExecChk", &FilterOptions::ExecChk, BoxRole::Statement, "EXEC ", {}, false, "--exec"},
    {"GrantChk", &FilterOptions::GrantChk, BoxRole::Statement, "GRANT ", {}, false, "--grant"},
    {"RevokeChk", &FilterOptions::RevokeChk, BoxRole::Statement, "REVOKE ", {}, false, "--revoke"},
    {"CreateChk", &FilterOptions::CreateChk, BoxRole::Statement, "CREATE ", {}, false, "--create"},
    {"DropChk", &FilterOptions::DropChk, BoxRole::Statement, "DROP ", {}, false, "--drop"},
    {"KillChk", &FilterOptions::KillChk, BoxRole::Statement, "KILL ", {}, false, "--kill"},
    {"SetChk", &FilterOptions::SetChk, BoxRole::Statement, "SET ", {}, false, "--set"},
    {"RevChk", &FilterOptions::RevChk, BoxRole::Reverse, {}, {}, false, "--reverse"},
    {"ScreenStopChk", &FilterOptions::ScreenStopChk, BoxRole::ScreenStop},
    {"RegexChk", &FilterOptions::RegexChk, BoxRole::Regex, {}, {}, false, "--regex"},
    {"WholeChk", &FilterOptions::WholeChk, BoxRole::Whole, {}, {}, false, "--whole"},
};

inline constexpr std::size_t kOptionBoxCount = std::size(kOptionBoxes);

// The boxes that pick lines by kind: ticking "All" clears them.
constexpr bool IsKindBox(const OptionBox &box)
{
    return box.Role == BoxRole::Comments || box.Role == BoxRole::Event ||
           box.Role == BoxRole::Statement;
}

// The boxes whose ticking clears "All": the kinds, and "Reverse logic?".
constexpr bool ClearsAll(const OptionBox &box)
{
    return box.Role != BoxRole::All && box.Role != BoxRole::ScreenStop &&
           box.Role != BoxRole::Regex && box.Role != BoxRole::Whole;
}

// The boxes of one role, in table order.
template <BoxRole role> constexpr auto BoxesWithRole()
{
    constexpr auto count = static_cast<std::size_t>(
        std::count_if(std::begin(kOptionBoxes), std::end(kOptionBoxes),
                      [](const OptionBox &box) { return box.Role == role; }));
    std::array<OptionBox, count> boxes{};
    std::copy_if(std::begin(kOptionBoxes), std::end(kOptionBoxes), boxes.begin(),
                 [](const OptionBox &box) { return box.Role == role; });
    return boxes;
}

namespace option_boxes_detail {
constexpr bool EachFieldOnce()
{
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        for (std::size_t j = i + 1; j < kOptionBoxCount; ++j)
            if (kOptionBoxes[i].Field == kOptionBoxes[j].Field ||
                kOptionBoxes[i].Name == kOptionBoxes[j].Name)
                return false;
    return true;
}
} // namespace option_boxes_detail

// Twenty-one boxes, each field and name once: a box cannot go missing or
// stand for two.
static_assert(kOptionBoxCount == 21 && option_boxes_detail::EachFieldOnce());
