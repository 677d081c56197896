#pragma once

#include <utility>

#include "records/filter_options.h"

// Options given once, for a pass that reads no window: a benchmark's, or a
// pass the window runs with options of its own besides the one it shows.
class FixedOptions : public FilterOptionsSource {
public:
    FixedOptions(FilterOptions options, bool userSelected)
        : options_(std::move(options)), userSelected_(userSelected)
    {
    }
    FilterOptions CurrentOptions() override { return options_; }
    bool UsersNodeSelected() override { return userSelected_; }

private:
    FilterOptions options_;
    bool userSelected_;
};
