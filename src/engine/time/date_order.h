#pragma once

#include <string_view>

#include "store/line_block.h"
#include "time/log_times.h"

// The text that an event's time begins: in the text form, what follows "-- "
// in a comment line that goes on with a date ("-- 03/15/99", "-- 99.99"),
// readable or not; nothing for other lines ("-- 1 row affected").
std::string_view CommentEventTime(std::string_view lineText);

// The order of the dates that the events of `block` write: day first when
// some readable date's first field is above 12, else month first, a guess
// when some date could be read either way.
DateOrderVerdict JudgeDateOrder(const LineBlock &block, bool gridMode);
