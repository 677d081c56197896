#pragma once

#include <cstdint>

#include "pass/pass_output.h"
#include "store/io_error.h"

// How often, in lines, a pass offers its output a pause; a power of two, so
// that a skip over lines can stop at the next offer cheaply.
inline constexpr std::int64_t kPauseEvery = 4096;

inline bool PauseDueAfter(std::int64_t line)
{
    return line % kPauseEvery == kPauseEvery - 1;
}

// Offers the pause due after `line`: a cancel gives the pass up with the
// lines up to it read.
inline void OfferPause(PassOutput &output, std::int64_t line, std::int64_t &linesRead)
{
    if (output.OfferPause() == PassOutput::Pause::Cancel) {
        linesRead = line + 1;
        throw OperationCancelled();
    }
}
