#pragma once

#include <cstddef>
#include <memory>

// Memory for reads. A large one is asked of the system directly and offered
// huge pages where it has them: filled at once, it then costs a handful of
// page faults instead of one per 4 KB, which on some machines is most of its
// first fill's time. The file itself is never mapped.
struct ReadBufferRelease {
    std::size_t Size = 0;
    void operator()(char *bytes) const noexcept;
};
using ReadBuffer = std::unique_ptr<char[], ReadBufferRelease>;

// Throws std::bad_alloc when the system has no room.
ReadBuffer MakeReadBuffer(std::size_t bytes);
