#pragma once

#include <string>
#include <string_view>

// Fields of comma-separated text as RFC 4180 has them: every field quoted,
// its quotes doubled, so commas, quotes and line ends inside stay in it.
// Rows end in CR LF.
namespace csv {

void AppendField(std::string_view field, std::string &out);
constexpr std::string_view kRowEnd = "\r\n";

} // namespace csv
