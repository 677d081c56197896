#pragma once

#include <atomic>
#include <cstdint>

#include "pass/filter_pass.h"

// The number of units the options find in the whole log, from the first,
// with nothing shown: the total beside a pass that a full view stopped.
// Throws OperationCancelled soon after `stop` is set.
std::int64_t CountFoundUnits(PassContext context, PassOptions options,
                             const std::atomic<bool> &stop);
