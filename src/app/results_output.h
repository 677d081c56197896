#pragma once

#include <cstdint>
#include <functional>

#include "pass/pass_output.h"

namespace ui {
class StringGrid;
class TextBox;
} // namespace ui

// The text box or the grid as the output of a pass: each shows what it can
// take, and with "Stop on full box" a full one ends the pass. The window
// hears of each row added (to size its columns), of the found count, and is
// asked at every pause whether to go on.
class ResultsOutput : public PassOutput {
public:
    struct Hooks {
        std::function<void(std::int64_t row)> RowAdded;
        std::function<void(std::int64_t found)> FoundCount;
        std::function<bool()> KeepGoing;
    };

    ResultsOutput(ui::TextBox &box, ui::StringGrid &grid, bool stopWhenFull, Hooks hooks);

    Taken AddTextLine(std::int64_t line, std::string_view text) override;
    Taken AddGridRow(const TraceRecord &record, const LineView &line) override;
    void ShowFoundCount(std::int64_t FoundCount) override { hooks_.FoundCount(FoundCount); }
    Pause OfferPause() override { return hooks_.KeepGoing() ? Pause::Continue : Pause::Cancel; }

private:
    // The grid is full once it holds this many data rows besides its header.
    static constexpr std::int64_t kMaxGridRows = 500;

    ui::TextBox &box_;
    ui::StringGrid &grid_;
    bool stopWhenFull_;
    Hooks hooks_;
    std::int64_t boxLines_ = 0;
    std::int64_t gridRows_ = 0;
};
