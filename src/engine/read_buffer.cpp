#include "read_buffer.h"

#include <new>
#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Smaller buffers come and go (a line read back): the allocator's reuse of
// memory serves them better.
bool FromSystem(std::size_t bytes)
{
    return bytes >= kHugePage;
}

} // namespace

void ReadBufferRelease::operator()(char *bytes) const noexcept
{
    if (FromSystem(Size))
        ::munmap(bytes, Size);
    else
        delete[] bytes;
}

ReadBuffer MakeReadBuffer(std::size_t bytes)
{
    if (!FromSystem(bytes))
        return ReadBuffer(new char[bytes], ReadBufferRelease{bytes});
    void *memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Advice only: without huge pages the buffer works as any other.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return ReadBuffer(static_cast<char *>(memory), ReadBufferRelease{bytes});
}
