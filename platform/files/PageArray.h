// An array of plain items in memory pages of its own (PageMemory.h), asked of the system and given
// back to it directly: for the few large arrays of a folder listing, which can take tens of
// megabytes. Out of memory throws std::bad_alloc, as the standard containers do.
#pragma once

#include "platform/files/PageMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

namespace tolvane {

template <class T> class PageArray {
    static_assert(std::is_trivially_copyable_v<T>, "items are moved with their pages");

public:
    PageArray() = default;
    ~PageArray() { Release(); }
    PageArray(PageArray&& other) noexcept { *this = std::move(other); }
    PageArray& operator=(PageArray&& other) noexcept {
        if (this != &other) {
            Release();
            std::swap(m_p, other.m_p);
            std::swap(m_size, other.m_size);
            std::swap(m_bytes, other.m_bytes);
        }
        return *this;
    }
    PageArray(const PageArray&) = delete;
    PageArray& operator=(const PageArray&) = delete;

    size_t size() const { return m_size; }
    T* data() { return m_p; }
    const T* data() const { return m_p; }
    T& operator[](size_t i) { return m_p[i]; }
    const T& operator[](size_t i) const { return m_p[i]; }

    // Room for n items in all; the pages are only taken once written to.
    void Reserve(size_t n) {
        if (n * sizeof(T) > m_bytes) {
            Map(n * sizeof(T));
        }
    }
    // n items, those added zero.
    void Resize(size_t n) {
        Reserve(n);
        m_size = n;
    }
    void Append(const T* pItems, size_t n) {
        if ((m_size + n) * sizeof(T) > m_bytes) {
            Map(std::max((m_size + n) * sizeof(T), 2 * m_bytes));
        }
        std::memcpy(m_p + m_size, pItems, n * sizeof(T));
        m_size += n;
    }
    void PushBack(const T& item) { Append(&item, 1); }

    // Gives every page back; the array is empty again.
    void Release() {
        FreePages(m_p, m_bytes);
        m_p = nullptr;
        m_size = 0;
        m_bytes = 0;
    }

private:
    // Maps at least nBytes, keeping what the array holds: fresh pages are zero.
    void Map(size_t nBytes) {
        nBytes = (nBytes + kPageBytes - 1) / kPageBytes * kPageBytes;
        m_p = static_cast<T*>(GrowPages(m_p, m_bytes, nBytes));
        m_bytes = nBytes;
    }

    T* m_p = nullptr;
    size_t m_size = 0;
    size_t m_bytes = 0;
};

} // namespace tolvane
