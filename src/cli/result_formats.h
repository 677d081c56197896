#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "export/event_headers.h"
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

// The object of a JSON line, without its line end. A text log's line:
// {"line":N,"text":...}, then the "user", "connection" and "time" of its
// header, when it has one.
void AppendTextJson(std::int64_t lineNumber, std::string_view text, const HeaderFields &header,
                    TextEncoding encoding, std::string &out);
// A grid row: {"line":N} and each column's header with `cell(column)`.
void AppendRowJson(std::int64_t lineNumber, const std::function<std::string_view(int)> &cell,
                   TextEncoding encoding, std::string &out);

} // namespace formats
