#pragma once

#include <cstddef>
#include <memory>

// Large memory is asked of the system directly and offered huge pages where
// it has them. Filled at once, it then costs a handful of page faults instead
// of one per 4 KB, and on some virtual machines a fault costs as much as
// reading a few pages of the log. Smaller memory comes from the allocator,
// whose reuse serves it better. The log file itself is never mapped.
namespace huge_pages {

// The size from which memory comes from the system, and its unit there.
constexpr std::size_t kPageSize = std::size_t{2} << 20;

// Throws std::bad_alloc when the system has no room.
void *Allocate(std::size_t bytes);
// `bytes` as given to Allocate.
void Free(void *memory, std::size_t bytes) noexcept;

// For containers that grow large: a table of many texts, the texts.
template <class T> struct Allocator {
    using value_type = T;

    Allocator() = default;
    template <class U> Allocator(const Allocator<U> &) noexcept {}

    T *allocate(std::size_t n) { return static_cast<T *>(Allocate(n * sizeof(T))); }
    void deallocate(T *memory, std::size_t n) noexcept { Free(memory, n * sizeof(T)); }

    template <class U> bool operator==(const Allocator<U> &) const noexcept { return true; }
};

} // namespace huge_pages

// A buffer the log is read into.
struct ReadBufferRelease {
    std::size_t Size = 0;
    void operator()(char *bytes) const noexcept { huge_pages::Free(bytes, Size); }
};
using ReadBuffer = std::unique_ptr<char[], ReadBufferRelease>;

// Throws std::bad_alloc when the system has no room.
inline ReadBuffer MakeReadBuffer(std::size_t bytes)
{
    return ReadBuffer(static_cast<char *>(huge_pages::Allocate(bytes)), ReadBufferRelease{bytes});
}
