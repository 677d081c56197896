#pragma once

#include <QString>
#include <vector>

#include "pass/line_matcher.h"
#include "text_codec.h"

namespace ui {

// Characters [Begin, End) of a shown text.
struct CharRange {
    qsizetype Begin = 0;
    qsizetype End = 0;
    bool operator==(const CharRange &) const = default;
};

// Where `matcher` finds its text in `shown`, a text of the log that `codec`
// converts, as ranges of its characters: the one search behind the marks of
// the text box and of the grid's cells.
std::vector<CharRange> FindMarks(const LineMatcher &matcher, const QString &shown,
                                 const TextCodec &codec);

} // namespace ui
