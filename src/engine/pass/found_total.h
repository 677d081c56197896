#pragma once

#include <atomic>
#include <cstdint>

#include "pass/filter_pass.h"

// Whether every line of a log passes these options, each as a unit of its
// own and once: "All" with nothing that narrows it and no start line.
// Counting what passes then needs no look at any line.
bool EveryLinePasses(const PassOptions &options);

// The number of lines `lines` gives from where it is to its end. Throws
// OperationCancelled soon after `stop` is set.
std::int64_t CountLines(LineSource &lines, const std::atomic<bool> &stop);

// The number of units the options find in the whole log, from the first,
// with nothing shown: the total beside a pass that a full view stopped.
// Throws OperationCancelled soon after `stop` is set.
std::int64_t CountFoundUnits(PassContext context, PassOptions options,
                             const std::atomic<bool> &stop);
