#include "reference.h"

#include <bit>

#include "text.h"

namespace reference {

std::int64_t Find(std::string_view needle, std::string_view haystack)
{
    if (needle.empty())
        return 0;
    const auto at = text::IndexOf(haystack, needle);
    return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

void SplitRecord(std::string_view LineText, TraceRecord &record)
{
    const RecordLayout layout(LineText);
    for (unsigned mask = layout.Present(); mask != 0; mask &= mask - 1) {
        const int column = std::countr_zero(mask);
        const std::string_view value = layout.Column(column);
        record.RecordCols[column].assign(value);
        record.RecordColsUpper[column] = text::UpperCase(value);
    }
}

std::string RecordUserKey(const TraceRecord &record)
{
    const auto &cols = record.RecordColsUpper;
    std::string key = "USER=" + cols[kDbUserCol] + "(" + cols[kDomainCol];
    // Without a Terminal Id the key names the user alone, and only up to the domain.
    if (cols[kTerminalIdCol].empty())
        return key;
    return key + "/" + cols[kLoginIdCol] + ")SPID=" + cols[kIdCol] + ",";
}

bool MatchesRecord(const UsersSelection &selection, const TraceRecord &record)
{
    const auto &cols = record.RecordColsUpper;
    const std::string label =
        cols[kDbUserCol] + "(" + cols[kDomainCol] + "/" + cols[kLoginIdCol] + ")";
    const std::string &user = selection.SelectedUser();
    const std::string &spid = selection.SelectedSpid();
    if (user.empty() || label.find(user) == std::string::npos)
        return false;
    return spid.empty() || cols[kIdCol].find(spid) != std::string::npos;
}

bool MatchesComment(const UsersSelection &selection, std::string_view UpperText)
{
    const std::string &user = selection.SelectedUser();
    const std::string &spid = selection.SelectedSpid();
    if (user.empty() || UpperText.find("USER=" + user) == std::string_view::npos)
        return false;
    return spid.empty() || UpperText.find("SPID=" + spid) != std::string_view::npos;
}

LineClass ClassifyLine(const FilterOptions &options, bool GridMode, const LineView &line,
                       const TraceRecord &record, ClassifyState &state)
{
    const std::string_view subject =
        GridMode ? std::string_view(record.RecordColsUpper[kCommandCol]) : line.UpperText;
    return ::ClassifyLine(options, GridMode, line, subject, record.RecordColsUpper[kTypeCol],
                          state);
}

} // namespace reference
