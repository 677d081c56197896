#include "store/huge_pages.h"

#include <new>
#include <sys/mman.h>

namespace huge_pages {
namespace {

bool FromSystem(std::size_t bytes)
{
    return bytes >= kPageSize;
}

// Whole huge pages: the system places such a mapping on a huge page's
// boundary, and a part of a huge page at either end would get small pages.
std::size_t Mapped(std::size_t bytes)
{
    return (bytes + kPageSize - 1) / kPageSize * kPageSize;
}

} // namespace

void *Allocate(std::size_t bytes)
{
    if (!FromSystem(bytes))
        return ::operator new(bytes);
    void *memory =
        ::mmap(nullptr, Mapped(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        throw std::bad_alloc();
    // Advice only: without huge pages the memory works as any other.
    ::madvise(memory, Mapped(bytes), MADV_HUGEPAGE);
    return memory;
}

void Free(void *memory, std::size_t bytes) noexcept
{
    if (memory == nullptr)
        return;
    if (FromSystem(bytes))
        ::munmap(memory, Mapped(bytes));
    else
        ::operator delete(memory);
}

} // namespace huge_pages
