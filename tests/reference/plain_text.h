#pragma once

#include <string>
#include <utility>

#include "records/filter_options.h"

// The text rules written the plainest way, for the references to share: they
// use nothing of the engine's text helpers, which they check.
namespace reference::plain {

// Without the bytes up to a blank at either end.
inline std::string Trimmed(const std::string &s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32)
        --e;
    return s.substr(b, e - b);
}

// a to z upper-cased, nothing else.
inline std::string Upper(std::string s)
{
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An empty needle is found nowhere, as an empty filter text selects nothing.
inline bool Has(const std::string &hay, const std::string &needle)
{
    return !needle.empty() && hay.find(needle) != std::string::npos;
}

// The statement keywords and tab-delimited event types that tick a box,
// written out as the references read them.
using BoxWord = std::pair<const char *, bool FilterOptions::*>;
inline constexpr BoxWord kStatementWords[] = {
    {"INSERT ", &FilterOptions::InsertChk}, {"UPDATE ", &FilterOptions::UpdateChk},
    {"SELECT ", &FilterOptions::SelectChk}, {"CREATE ", &FilterOptions::CreateChk},
    {"DROP ", &FilterOptions::DropChk},     {"EXEC ", &FilterOptions::ExecChk},
    {"KILL ", &FilterOptions::KillChk},     {"GRANT ", &FilterOptions::GrantChk},
    {"REVOKE ", &FilterOptions::RevokeChk}, {"SET ", &FilterOptions::SetChk},
    {"DELETE ", &FilterOptions::DeleteChk}};
inline constexpr BoxWord kEventTypes[] = {{"ACTIVE", &FilterOptions::ActiveChk},
                                          {"CONNECT", &FilterOptions::NewChk},
                                          {"DISCONNECT", &FilterOptions::EndChk},
                                          {"START", &FilterOptions::StartChk}};

} // namespace reference::plain
