#pragma once

#include <string_view>

// Where whole statements begin and end. Both take the trimmed line.
namespace statement_lines {

// Text form: a batch separator, "go" in any case, alone or with a repeat
// count ("GO 5"). It ends the statement before it and belongs to none.
bool IsGoLine(std::string_view LineText);

// Tab-delimited form: the line's first field is an event type, so the line
// begins an event; any other line carries on the event before it.
bool StartsEvent(std::string_view LineText);

} // namespace statement_lines
