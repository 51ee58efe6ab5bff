// Memory pages asked of the system and given back to it directly (PageArray.h keeps its items in
// them): pages not written yet cost no memory, and freed pages go back at once, whatever the heap
// would keep for later.
#pragma once

#include <cstddef>

namespace tolvane {

// The size of a page as these functions count it; every size they take is a multiple of it.
constexpr std::size_t kPageBytes = 4096;

// nBytes of fresh pages holding what the oldBytes at p held (p may be null, oldBytes then 0), the
// rest zero. Where the system can, the pages are moved rather than copied; p is given back either
// way. Throws std::bad_alloc, with p untouched, when the system has no room.
void* GrowPages(void* p, std::size_t oldBytes, std::size_t nBytes);

// Gives the nBytes of pages at p back (p from GrowPages; null does nothing).
void FreePages(void* p, std::size_t nBytes);

} // namespace tolvane
