/*
 * Searches the shown text as the log's bytes, then turns each byte range found into a range of
 * QChars.
 */
#include "text_marks.h"

namespace ui {

std::vector<CharRange> FindMarks(const LineMatcher &matcher, const QString &shown,
                                 const TextCodec &codec)
{
    std::vector<CharRange> marks;
    if (matcher.Empty())
        return marks;
    // Places in bytes, which a UTF-8 character outnumbers.
    const std::string bytes = codec.ToBytes(shown);
    const std::string_view view(bytes);
    for (const TextRange &range : matcher.FindAll(bytes)) {
        // In UTF-8 "éa", a hit on "a" at bytes 2 to 3 becomes characters 1 to 2.
        const qsizetype begin = codec.CharCount(view.substr(0, range.Begin));
        marks.push_back(
            {begin, begin + codec.CharCount(view.substr(range.Begin, range.End - range.Begin))});
    }
    return marks;
}

} // namespace ui
