#include "platform/files/PageMemory.h"

#include <windows.h>

#include <cstring>
#include <new>

namespace tolvane {

// Windows cannot move committed pages to a larger block: the new block is committed (its pages
// still cost nothing until written), what the old one held copied, and the old one released.
void* GrowPages(void* p, std::size_t oldBytes, std::size_t nBytes) {
    void* grown = ::VirtualAlloc(nullptr, nBytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!grown) {
        throw std::bad_alloc();
    }
    if (p) {
        std::memcpy(grown, p, oldBytes);
        ::VirtualFree(p, 0, MEM_RELEASE);
    }
    return grown;
}

void FreePages(void* p, std::size_t /*nBytes*/) {
    if (p) {
        ::VirtualFree(p, 0, MEM_RELEASE);
    }
}

} // namespace tolvane
