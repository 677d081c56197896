#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/filter_options.h"
#include "records/option_boxes.h"

// Takes filter options from the front of a fuzzed input: three bytes of box
// states (bit i of them for kOptionBoxes[i]), a start line, and three short texts; the rest is the
// log.
inline FilterOptions TakeOptions(std::string_view &bytes)
{
    FilterOptions o;
    auto take = [&](std::size_t n) {
        const std::string_view part = bytes.substr(0, n);
        bytes.remove_prefix(part.size());
        return part;
    };
    const std::string_view boxes = take(3);
    auto bit = [&](int i) {
        const auto byte = static_cast<std::size_t>(i / 8);
        return byte < boxes.size() && (static_cast<unsigned char>(boxes[byte]) >> (i % 8)) & 1;
    };
    for (std::size_t i = 0; i < kOptionBoxCount; ++i)
        o.*kOptionBoxes[i].Field = bit(static_cast<int>(i));
    const std::string_view start = take(1);
    o.StartLine = start.empty() ? 0 : static_cast<signed char>(start[0]) / 8;
    for (std::string *t : {&o.IncludeText, &o.ExcludeText, &o.DateText}) {
        const std::string_view len = take(1);
        *t = take(len.empty() ? 0 : static_cast<unsigned char>(len[0]) % 4);
    }
    return o;
}
