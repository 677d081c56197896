#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/line_block.h"

// Finds the lines of a block that may hold an include text, searching the
// block's bytes as one text rather than line by line: most lines of a big log
// hold no such text, and a pass that needs nothing else of them can go
// straight to those that do. A line that is found may still not hold the
// text (a hit across a line end, or in blanks that trimming drops); none
// that holds it is passed over.
class IncludeSkip {
public:
    // Texts of which every line worth a look holds one
    // (LineMatcher::RequiredTexts); none, or an empty one, finds every line.
    void Set(std::vector<std::string> texts);

    bool FindsEveryLine() const { return everyLine_; }

    // The first line from `from` on and before `end` (both lines of `block`,
    // or `end` its EndLine()) that may hold what the include needs, or `end`
    // when there is none.
    std::int64_t NextCandidate(const LineBlock &block, std::int64_t from, std::int64_t end) const;

private:
    // Where a text was found last, so that with several texts each stretch
    // of a block is searched once for each text, however often another text
    // is found in it.
    struct Search {
        std::string Text;
        // The block searched: a reader may hand out its next block in the
        // same place.
        const char *Bytes = nullptr;
        std::int64_t FirstLine = -1;
        // Bytes [From, To) were searched; the first hit was at Hit, or
        // there was none (npos).
        std::size_t From = 0;
        std::size_t To = 0;
        std::size_t Hit = std::string_view::npos;
    };

    std::size_t FirstHit(Search &search, const LineBlock &block, std::size_t begin,
                         std::size_t stop) const;

    mutable std::vector<Search> searches_;
    bool everyLine_ = true;
};
