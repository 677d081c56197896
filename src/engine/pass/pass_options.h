#pragma once

#include <optional>
#include <utility>

#include "records/filter_options.h"
#include "users/users_tree.h"

// What one pass looks for, fixed at its start: its results belong to one set
// of options even when the window's controls change while it runs.
struct PassOptions {
    PassOptions() = default;
    explicit PassOptions(FilterOptions filter, std::optional<TreeSelection> selection = {})
        : Filter(std::move(filter)), Selection(std::move(selection))
    {
    }

    FilterOptions Filter;
    // The user or connection chosen in the Users tree, if any.
    std::optional<TreeSelection> Selection;
};
