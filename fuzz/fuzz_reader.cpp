// The reader's line rules on any bytes: the lines and their line ends give
// back exactly the data before the first Ctrl+Z.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "log_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::string_view before = bytes.substr(0, bytes.find('\x1a'));
    const auto lines = LogLines::FromText(bytes);

    std::string rebuilt;
    for (std::int64_t i = 0; i < lines->Count(); ++i) {
        const std::string_view line = (*lines)[i];
        FUZZ_CHECK(line.find('\r') == std::string_view::npos);
        FUZZ_CHECK(line.find('\x1a') == std::string_view::npos);
        rebuilt += line;
        if (rebuilt.size() < before.size()) {
            FUZZ_CHECK(before[rebuilt.size()] == '\r');
            rebuilt += '\r';
            if (rebuilt.size() < before.size() && before[rebuilt.size()] == '\n')
                rebuilt += '\n';
        }
    }
    FUZZ_CHECK(rebuilt == before);
    // One line per CR, and one more for text after the last line end: a final
    // line end adds no empty line.
    std::int64_t crs = 0;
    for (char ch : before)
        crs += ch == '\r';
    std::size_t tail = before.rfind('\r');
    tail = tail == std::string_view::npos ? 0 : tail + 1;
    if (tail < before.size() && tail > 0 && before[tail] == '\n')
        ++tail;
    FUZZ_CHECK(lines->Count() == crs + (tail < before.size() ? 1 : 0));
    return 0;
}
