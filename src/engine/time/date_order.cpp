/*
 * Finds out from the log's own dates whether the day or the month comes first. Each line yields
 * the text of its event time, from the grid's date column or from a comment line, and that text is
 * tried as a date. The first proof of day first ends the walk; without one the whole block is
 * read.
 */
#include "time/date_order.h"

#include "records/trace_record.h"
#include "text/byte_text.h"

std::string_view CommentEventTime(std::string_view lineText)
{
    if (!lineText.starts_with("-- "))
        return {};
    const std::string_view time = lineText.substr(3);
    // Counting goes to five so that a longer number is told from a four-digit year: "1999-"
    // passes, "12345-" does not.
    std::size_t digits = 0;
    while (digits < time.size() && digits < 5 && time[digits] >= '0' && time[digits] <= '9')
        ++digits;
    if (digits == 0 || digits == 5 || digits == time.size())
        return {};
    const char sep = time[digits];
    return sep == '/' || sep == '.' || sep == '-' ? time : std::string_view();
}

DateOrderVerdict JudgeDateOrder(const LineBlock &block, bool gridMode)
{
    DateOrderVerdict verdict;
    RecordLayout layout;
    for (std::int64_t line = block.FirstLine(); line < block.EndLine(); ++line) {
        const std::string_view text = text::Trim(block.Line(line));
        std::string_view time;
        if (gridMode) {
            layout.Scan(text, RecordLayout::kFieldOfColumn[kDateTimeCol] + 1);
            if (layout.Present() >> kDateTimeCol & 1u)
                time = layout.Column(kDateTimeCol);
        } else {
            time = CommentEventTime(text);
        }
        // Only a date that is one can tell: "99/99/99" says nothing.
        const auto first = FirstDateField(time);
        if (!first)
            continue;
        // A first field above 12 can't be a month, but the rest must be readable too: "15/03/99
        // 10:00:00" settles the order, "15/40/99 10:00:00" does not.
        if (*first > 12 && ReadEventTime(time, DateOrder::DayFirst))
            return {DateOrder::DayFirst, false};
        if (ReadEventTime(time, DateOrder::MonthFirst))
            verdict.Guessed = true;
    }
    return verdict;
}
