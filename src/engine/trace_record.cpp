#include "trace_record.h"

#include "text.h"

const std::array<std::string_view, kGridColumns> kGridHeaders = {
    "Type",     "DB User",     "ID",     "Date/Time", "Command", "Application",
    "Login ID", "Terminal Id", "Domain", "Finish Date/Time"};

namespace {

constexpr std::size_t kRestLimit = 2000;
constexpr int kNone = -1;

// The grid column of each field of the line, by field number.
constexpr int kFieldColumn[] = {
    kTypeCol, kDbUserCol, kNone, kIdCol, kDateTimeCol, kFinishDateTimeCol, kApplicationCol,
    kCommandCol, kNone, kNone, kNone, kNone, kDomainCol, kLoginIdCol, kTerminalIdCol};
constexpr int kFieldsRead = static_cast<int>(std::size(kFieldColumn));

} // namespace

void SplitRecord(std::string_view LineText, TraceRecord &record)
{
    std::string_view rest = LineText;
    // Fields past the table are never stored, so the walk ends there.
    for (int field = 0; !rest.empty() && field < kFieldsRead; ++field) {
        const auto tab = rest.find('\t');
        std::string_view value = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1, kRestLimit);

        const int column = kFieldColumn[field];
        if (column == kNone)
            continue;
        record.RecordCols[column].assign(value);
        text::UpperCase(value, record.RecordColsUpper[column]);
    }
}
