// Splitting any line: every column written is a field of the line (within
// the 2000 characters after a tab), its upper-case copy matches, and columns
// of missing fields keep what they had.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "records/trace_record.h"
#include "reference.h"
#include "text/byte_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string_view line = text::Trim(bytes);

    TraceRecord record;
    const std::string kept = "\x01kept";
    for (auto &col : record.RecordCols)
        col = kept;
    for (auto &col : record.RecordColsUpper)
        col = text::UpperCase(kept);
    reference::SplitRecord(line, record);

    for (int c = 0; c < kGridColumns; ++c) {
        const std::string &col = record.RecordCols[static_cast<std::size_t>(c)];
        FUZZ_CHECK(record.RecordColsUpper[static_cast<std::size_t>(c)] == text::UpperCase(col));
        FUZZ_CHECK(col == kept || line.find(col) != std::string_view::npos);
        if (c != kTypeCol && col != kept)
            FUZZ_CHECK(col.size() <= 2000);
    }
    // A line without a tab fills "Type" only.
    if (!line.empty() && line.find('\t') == std::string_view::npos) {
        FUZZ_CHECK(record.RecordCols[kTypeCol] == line);
        for (int c = 1; c < kGridColumns; ++c)
            FUZZ_CHECK(record.RecordCols[static_cast<std::size_t>(c)] == kept);
    }
    return 0;
}
