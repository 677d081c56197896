// The block-wide search for what an include needs, on any lines and any
// include: no line that the include matches is passed over.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "pass/include_skip.h"
#include "pass/line_matcher.h"
#include "store/log_lines.h"
#include "text/byte_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    // One byte of mode (bit 0: an expression, bit 1: UTF-8), one of the
    // include's length, the include, then the log.
    if (bytes.size() < 2)
        return 0;
    const auto mode = static_cast<unsigned char>(bytes[0]);
    const std::size_t length = static_cast<unsigned char>(bytes[1]) % 64;
    bytes.remove_prefix(2);
    const std::string_view include = bytes.substr(0, length);
    bytes.remove_prefix(include.size());
    const LetterCase letters = mode & 2 ? LetterCase::Unicode : LetterCase::Ascii;
    LineMatcher matcher;
    try {
        matcher = LineMatcher(include, mode & 1, letters);
    } catch (const InvalidExpression &) {
        return 0;
    }

    const auto log =
        LogLines::FromText(bytes, 256, mode & 2 ? TextEncoding::Utf8 : TextEncoding::Windows1252);
    IncludeSkip skip;
    skip.Set(matcher.RequiredTexts());
    const auto reader = log->ReadFrom(0);
    while (const LineBlock *block = reader->NextBlock()) {
        std::int64_t candidate = -1;
        for (std::int64_t line = block->FirstLine(); line < block->EndLine(); ++line) {
            if (candidate < line)
                candidate = skip.NextCandidate(*block, line, block->EndLine());
            FUZZ_CHECK(candidate >= line);
            FUZZ_CHECK(candidate == line || !matcher.Matches(text::Trim(block->Line(line))));
        }
    }
    return 0;
}
