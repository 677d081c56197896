/*
 * Decides from a log's first bytes which byte its lines end at. ReadLineEndSample gathers those
 * bytes and hands them back with the rule, as a ByteInput offers no way back.
 */
#include "store/line_end_rule.h"

#include <algorithm>

#include "store/line_block.h"

namespace {

std::string_view BeforeCtrlZ(std::string_view bytes)
{
    // With no Ctrl+Z, find gives npos and substr keeps all the bytes.
    return bytes.substr(0, bytes.find(kCtrlZ));
}

} // namespace

LineEndRule DecideLineEnds(std::string_view sample)
{
    sample = BeforeCtrlZ(sample);
    const bool lf = sample.find('\n') != std::string_view::npos;
    return lf && sample.find('\r') == std::string_view::npos ? LineEndRule::Lf : LineEndRule::Cr;
}

LineEndSample ReadLineEndSample(ByteInput &input, std::uint64_t limit, bool pipe)
{
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(limit, kLineEndSampleSize));
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        const std::size_t asked = size - got;
        const std::size_t more = input.Read(bytes.data() + got, asked);
        const std::string_view fresh(bytes.data() + got, more);
        got += more;
        // Searching the fresh bytes is enough: a Ctrl+Z in earlier ones would have ended the loop.
        if (more == 0 || fresh.find(kCtrlZ) != std::string_view::npos)
            break;
        if (pipe && more < asked &&
            std::string_view(bytes.data(), got).find_first_of("\r\n") != std::string_view::npos)
            break;
    }
    bytes.resize(got);
    const LineEndRule rule = DecideLineEnds(bytes);
    return {std::move(bytes), rule};
}
