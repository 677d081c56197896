#pragma once

#include <string>
#include <string_view>

#include "text/text_encoding.h"

// The text forms of what the command writes besides the plain lines.
namespace formats {

// A field of a tab-separated row: backslash, tab, line feed and carriage
// return are written as \\, \t, \n and \r, so that a row stays one line and
// the field's bytes can be recovered whole.
void AppendTsvField(std::string_view field, std::string &out);

// A JSON string, quotes included, in UTF-8: Windows-1252 bytes are turned
// into it, UTF-8 kept (a byte that is no valid UTF-8 becomes U+FFFD);
// control characters are escaped.
void AppendJsonString(std::string_view bytes, std::string &out, TextEncoding encoding);

} // namespace formats
