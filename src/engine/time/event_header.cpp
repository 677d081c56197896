/*
 * Splits an event header into date, user and connection without copying them. The date is cut from
 * the header itself, the other two from its upper-case copy, so that copy is made before they are
 * looked up.
 */
#include "time/event_header.h"

#include <algorithm>

#include "text/letter_case.h"
#include "time/date_order.h"
#include "users/users_tree.h"

namespace {

// The date that begins `time`, and the time of day after it if there is one.
std::string_view DateAndTime(std::string_view time)
{
    const std::size_t date = time.find(' ');
    if (date == std::string_view::npos)
        return time;
    const std::string_view rest = time.substr(date + 1);
    // "03/15/99 10:22:33 x" keeps date and clock, while "03/15/99 x" keeps the date alone.
    if (rest.empty() || rest[0] < '0' || rest[0] > '9')
        return time.substr(0, date);
    return time.substr(0, date + 1 + std::min(rest.find(' '), rest.size()));
}

} // namespace

EventHeaderFields ReadEventHeader(std::string_view header, std::string &upper, LetterCase letters)
{
    EventHeaderFields fields;
    fields.Date = DateAndTime(CommentEventTime(header));
    text::UpperCase(header, upper, letters);
    fields.User = UserTextOf(upper).value_or(std::string_view());
    fields.Connection = ConnectionIdOf(upper).value_or(std::string_view());
    return fields;
}
