#pragma once

#include <string>
#include <string_view>

// The text forms of what the command writes besides the plain lines.
namespace formats {

// A field of a tab-separated row: backslash, tab, line feed and carriage
// return are written as \\, \t, \n and \r, so that a row stays one line and
// the field's bytes can be recovered whole.
void AppendTsvField(std::string_view field, std::string &out);

// A JSON string, quotes included. The log's bytes are Windows-1252, written
// as UTF-8; control characters are escaped.
void AppendJsonString(std::string_view bytes, std::string &out);

} // namespace formats
