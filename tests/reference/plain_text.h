#pragma once

#include <string>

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

} // namespace reference::plain
