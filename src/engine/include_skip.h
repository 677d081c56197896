#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "line_block.h"

// Finds the lines of a block that may hold an include text, searching the
// block's bytes as one text rather than line by line: most lines of a big log
// hold no such text, and a pass that needs nothing else of them can go
// straight to those that do. A line that is found may still not hold the
// text (a hit across a line end, or in blanks that trimming drops); none
// that holds it is passed over.
class IncludeSkip {
public:
    // The text as the include box holds it; empty finds every line.
    void Set(std::string_view text) { text_ = text; }

    // The first line from `from` on and before `end` (both lines of `block`,
    // or `end` its EndLine()) whose upper-case copy may hold the text, or
    // `end` when there is none.
    std::int64_t NextCandidate(const LineBlock &block, std::int64_t from, std::int64_t end) const;

private:
    std::string text_;
};
