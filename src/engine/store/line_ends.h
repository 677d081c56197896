#pragma once

#include <cstddef>
#include <cstdint>

#include "store/line_end_rule.h"

// The line ends of a log's bytes, found 64 bytes at a time: lines are short,
// so a call to memchr per line would cost more than the scan itself.
namespace line_ends {

constexpr std::size_t kChunkSize = 64;

// Writes at `out` where each line end (the byte `rule` ends lines at) of the
// `chunks` 64-byte chunks at `bytes` lies, as its offset from `bytes` plus
// `offset`, and returns where the next would go; `out` has room for 64 a
// chunk. Sets bit k % 64 of word k / 64 of `beyondAscii` ((chunks + 63) / 64
// words) when chunk k holds a byte beyond ASCII, and clears the others.
std::size_t *Find(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                  std::uint64_t *beyondAscii, LineEndRule rule);

// Find without the 32-byte code, which Find takes where the processor has
// it; tests hold the two against each other.
std::size_t *FindNarrow(const char *bytes, std::size_t chunks, std::size_t offset, std::size_t *out,
                        std::uint64_t *beyondAscii, LineEndRule rule);

} // namespace line_ends
