#pragma once

#include <string>
#include <string_view>

// Fields of comma-separated text as RFC 4180 has them: a field holding a
// comma, a quote, a carriage return or a line feed is quoted, its quotes
// doubled; any other field goes as it is. Rows end in CR LF.
namespace csv {

void AppendField(std::string_view field, std::string &out);
constexpr std::string_view kRowEnd = "\r\n";

} // namespace csv
