#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

#include "records/filter_options.h"
#include "records/option_boxes.h"
#include "text/byte_text.h"

// Options from a list of box names, for instance "SELECT Comments Rev": each
// name is a control's name without "Chk", in any case, and NoStop clears
// "Stop on full box".
inline FilterOptions Boxes(std::string_view names)
{
    FilterOptions o;
    auto sameBox = [](std::string_view word, const OptionBox &box) {
        const std::string_view stem = box.Name.substr(0, box.Name.size() - 3);
        return text::UpperCase(word) == text::UpperCase(stem);
    };
    while (!names.empty()) {
        const std::size_t end = std::min(names.find(' '), names.size());
        const std::string_view word = names.substr(0, end);
        names.remove_prefix(std::min(end + 1, names.size()));
        if (word.empty())
            continue;
        if (word == "NoStop") {
            o.ScreenStopChk = false;
            continue;
        }
        const OptionBox *found = nullptr;
        for (const OptionBox &box : kOptionBoxes)
            if (sameBox(word, box))
                found = &box;
        if (!found)
            throw std::invalid_argument("unknown box " + std::string(word));
        o.*found->Field = true;
    }
    return o;
}
