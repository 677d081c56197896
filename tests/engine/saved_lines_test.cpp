// What a save writes after a pass that "Stop on full box" ended: the lines
// and rows shown, never the one the full box refused, which begins the next
// page.
#include "options_helpers.h"
#include "pass_harness.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

std::string TabEvent(int i)
{
    return "SQL\tu" + std::to_string(i) + "\t1\t2\t3\t4\tapp\tSELECT " + std::to_string(i);
}

struct SavedCase {
    const char *name;
    const char *boxes;
    Lines lines;
    bool grid = false;
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    std::size_t saved; // how many lines the save writes
};

TEST(SavedLines, AFullBoxSavesWhatItShows)
{
    Lines selects, events, statements;
    for (int i = 0; i < 600; ++i) {
        selects.push_back("select " + std::to_string(i));
        events.push_back(TabEvent(i));
        statements.push_back("SELECT " + std::to_string(i));
        statements.push_back("FROM t");
        statements.push_back("go");
    }
    const SavedCase cases[] = {
        // The text box takes three lines and refuses the fourth.
        {"line refused", "Select", selects, false, 3, 3},
        // A header that does not fit goes to the next page with its line.
        {"header refused",
         "Select Comments",
         {"-- a", "select 1", "-- b", "select 2"},
         false,
         2,
         2},
        // The grid stops at its 500th data row, which it shows but does not count.
        {"grid full", "Select", events, true, std::numeric_limits<std::int64_t>::max(), 499},
        // Of a whole statement cut by the full box, the lines shown are saved.
        {"statement cut", "Whole Select", statements, false, 5, 5},
        {"statement rows", "Whole Select", events, true, std::numeric_limits<std::int64_t>::max(),
         499},
        // Without the stop everything found is saved.
        {"no stop", "Select NoStop", selects, false, 3, 600},
    };
    for (const SavedCase &c : cases) {
        PassSetup setup;
        setup.Lines = c.lines;
        setup.Grid = c.grid;
        setup.Options = Boxes(c.boxes);
        setup.Capacity = c.capacity;
        const PassResult r = RunPass(setup);
        // The box shows its text; the grid its first rows, one log line each
        // here; without the stop all that was found is saved.
        Lines expected = c.grid ? Lines(r.Filtered.begin(), r.Filtered.begin() + r.Shown) : r.Text;
        if (!setup.Options.ScreenStopChk)
            expected = r.Filtered;
        EXPECT_EQ(expected.size(), c.saved) << c.name;
        EXPECT_EQ(r.Saved, expected) << c.name;
    }
}

} // namespace
