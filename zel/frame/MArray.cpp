// Storage of MArrays whose elements move as bytes (see MArray.h): small
// blocks from malloc, large ones mapped from the kernel directly.
#include "zel/frame/MArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace zel::array_memory {

namespace {

// From this size a block is its own mapping. malloc's own threshold for that
// moves (a freed mapping raises it), so a large array would otherwise land in
// the heap, where growing it copies it; a mapping grows by mremap, which
// moves page tables and leaves the pages where they are.
constexpr size_t kMapFrom = size_t{1} << 20;

size_t Mapped(size_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

// Large pages where the system gives them on request: a growing array fills
// its pages in order, and one fault then brings 2 MiB instead of 4 KiB.
void* WithLargePages(void* p, size_t bytes) {
    if (p != MAP_FAILED) madvise(p, Mapped(bytes), MADV_HUGEPAGE);
    return p == MAP_FAILED ? nullptr : p;
}

void* Map(size_t bytes) {
    return WithLargePages(mmap(nullptr, Mapped(bytes), PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS, -1, 0),
                          bytes);
}

}  // namespace

void* Resize(void* block, size_t bytes, size_t usedBytes, size_t newBytes) {
    const bool mapped = block && bytes >= kMapFrom;
    if (newBytes < kMapFrom) {
        if (!mapped) return std::realloc(block, newBytes);
        void* fresh = std::malloc(newBytes);
        if (fresh) {
            std::memcpy(fresh, block, usedBytes < newBytes ? usedBytes : newBytes);
            munmap(block, Mapped(bytes));
        }
        return fresh;
    }
    if (mapped) {
        return WithLargePages(mremap(block, Mapped(bytes), Mapped(newBytes), MREMAP_MAYMOVE),
                              newBytes);
    }
    void* fresh = Map(newBytes);
    if (fresh && block) {
        std::memcpy(fresh, block, usedBytes);
        std::free(block);
    }
    return fresh;
}

void Free(void* block, size_t bytes) {
    if (!block) return;
    if (bytes >= kMapFrom)
        munmap(block, Mapped(bytes));
    else
        std::free(block);
}

}  // namespace zel::array_memory
