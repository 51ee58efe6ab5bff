#include "platform/files/PageMemory.h"

#include <new>
#include <sys/mman.h>

namespace tolvane {

void* GrowPages(void* p, std::size_t oldBytes, std::size_t nBytes) {
    // mremap moves pages instead of copying items, so that a block that grows to 16 MB never
    // needs 24 MB on the way.
    void* grown =
        p ? ::mremap(p, oldBytes, nBytes, MREMAP_MAYMOVE)
          : ::mmap(nullptr, nBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return grown;
}

void FreePages(void* p, std::size_t nBytes) {
    if (p) {
        ::munmap(p, nBytes);
    }
}

} // namespace tolvane
