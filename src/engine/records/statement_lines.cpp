#include "records/statement_lines.h"

#include <algorithm>

#include "records/option_boxes.h"
#include "text/byte_text.h"

namespace statement_lines {

namespace {

constexpr auto kEventBoxes = BoxesWithRole<BoxRole::Event>();

// The types a trace writes in its "Type" field besides the connection events
// of the option boxes: statements, remote procedure calls, attentions.
constexpr std::string_view kOtherEventTypes[] = {"SQL", "RPC", "ATTENTION"};

bool EqualsUpper(std::string_view s, std::string_view upper)
{
    return s.size() == upper.size() &&
           std::equal(s.begin(), s.end(), upper.begin(),
                      [](char a, char b) { return text::UpperChar(a) == b; });
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

bool IsGoLine(std::string_view LineText)
{
    if (LineText.size() < 2 || !EqualsUpper(LineText.substr(0, 2), "GO"))
        return false;
    std::string_view count = LineText.substr(2);
    if (count.empty())
        return true;
    // "GO 5": blanks, then digits to the end.
    const std::size_t digits = count.find_first_not_of(" \t");
    if (digits == 0 || digits == std::string_view::npos)
        return false;
    count.remove_prefix(digits);
    return std::all_of(count.begin(), count.end(), IsDigit);
}

bool StartsEvent(std::string_view LineText)
{
    const std::string_view type = LineText.substr(0, LineText.find('\t'));
    for (const OptionBox &event : kEventBoxes)
        if (EqualsUpper(type, event.Keyword))
            return true;
    for (const std::string_view other : kOtherEventTypes)
        if (EqualsUpper(type, other))
            return true;
    return false;
}

} // namespace statement_lines
