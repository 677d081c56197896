#include "trace_record.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text.h"

const std::array<std::string_view, kGridColumns> kGridHeaders = {
    "Type",        "DB User",  "ID",          "Date/Time", "Command",
    "Application", "Login ID", "Terminal Id", "Domain",    "Finish Date/Time"};

namespace {

constexpr std::size_t kRestLimit = 2000;
constexpr int kNone = -1;

// The grid column of each field of the line, by field number.
constexpr int kFieldColumn[] = {
    kTypeCol,        kDbUserCol,  kNone,         kIdCol, kDateTimeCol, kFinishDateTimeCol,
    kApplicationCol, kCommandCol, kNone,         kNone,  kNone,        kNone,
    kDomainCol,      kLoginIdCol, kTerminalIdCol};
constexpr int kFieldsRead = static_cast<int>(std::size(kFieldColumn));

// The first tab of `s`, as s.find('\t') gives it. Fields are short, so a call
// to memchr for each would cost more than this loop.
std::size_t FindTab(std::string_view s)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s.data() + i));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(chunk, tab)))
            return i + static_cast<std::size_t>(std::countr_zero(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < s.size(); ++i)
        if (s[i] == '\t')
            return i;
    return std::string_view::npos;
}

} // namespace

void SplitRecordFields(std::string_view LineText, RecordFields &fields)
{
    fields.Present = 0;
    std::string_view rest = LineText;
    // Fields past the table are never stored, so the walk ends there.
    for (int field = 0; !rest.empty() && field < kFieldsRead; ++field) {
        const auto tab = FindTab(rest);
        const std::string_view value = rest.substr(0, tab);
        rest =
            tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1, kRestLimit);

        const int column = kFieldColumn[field];
        if (column == kNone)
            continue;
        fields.Values[column] = value;
        fields.Present |= 1u << column;
    }
}

void SplitRecord(std::string_view LineText, TraceRecord &record)
{
    RecordFields fields;
    SplitRecordFields(LineText, fields);
    for (int column = 0; column < kGridColumns; ++column) {
        if ((fields.Present >> column & 1u) == 0)
            continue;
        const std::string_view value = fields.Values[column];
        record.RecordCols[column].assign(value);
        text::UpperCase(value, record.RecordColsUpper[column]);
    }
}
