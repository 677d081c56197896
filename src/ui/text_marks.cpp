#include "text_marks.h"

#include "text_codec.h"

namespace ui {

std::vector<CharRange> FindMarks(const LineMatcher &matcher, const QString &shown)
{
    std::vector<CharRange> marks;
    if (matcher.Empty())
        return marks;
    // The code page gives one character per byte, so byte offsets are
    // character offsets.
    for (const TextRange &range : matcher.FindAll(ToBytes(shown)))
        marks.push_back({static_cast<qsizetype>(range.Begin), static_cast<qsizetype>(range.End)});
    return marks;
}

} // namespace ui
