// Reading any text as a time: a time read comes back the same from its ISO
// spelling, the range boxes either read or refuse a text with its box named,
// and judging a log's order of dates takes any bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "store/log_lines.h"
#include "time/date_order.h"
#include "time/event_time.h"
#include "time/time_range.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    for (const DateOrder order : {DateOrder::MonthFirst, DateOrder::DayFirst}) {
        if (const auto time = ReadEventTime(bytes, order)) {
            const std::string iso = FormatEventTime(*time);
            FUZZ_CHECK(ReadEventTime(iso, DateOrder::MonthFirst) == time);
            FUZZ_CHECK(ReadDateAndTime(iso, DateOrder::DayFirst) == time);
        }
        // The first line is From, the rest To.
        const std::size_t cut = bytes.find('\n');
        const std::string_view from = bytes.substr(0, cut);
        const std::string_view to = cut == std::string_view::npos ? "" : bytes.substr(cut + 1);
        try {
            const TimeRange range(from, to, order);
            if (const auto time = ReadEventTime(from, order))
                FUZZ_CHECK(!range.Bounded() || range.Contains(*time) || !to.empty());
        } catch (const BadTimeText &e) {
            const std::string_view message = e.what();
            FUZZ_CHECK(message.starts_with("From: '") || message.starts_with("To: '"));
        }
    }
    // Line by line, the reader of runs reads as the plain reader.
    EventTimeReader reader;
    for (std::size_t at = 0; at <= bytes.size();) {
        const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
        const std::string_view line = bytes.substr(at, end - at);
        FUZZ_CHECK(reader.Read(line) == ReadEventTime(line, DateOrder::MonthFirst));
        at = end + 1;
    }
    const auto log = LogLines::FromText(std::string(bytes));
    const auto lines = log->ReadFrom(0);
    if (const LineBlock *block = lines->NextBlock()) {
        JudgeDateOrder(*block, false);
        JudgeDateOrder(*block, true);
    }
    return 0;
}
