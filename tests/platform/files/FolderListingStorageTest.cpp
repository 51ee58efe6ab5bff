// How the listing holds its names: in one block, not one allocation each. A suite of its own,
// because it counts every allocation of the process through a replaced operator new.
#include "platform/files/FolderListing.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};

void* Allocate(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    }
    if (void* p = std::malloc(n != 0 ? n : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

// The allocations made while the object lives.
class AllocationCount {
public:
    AllocationCount() {
        g_allocations = 0;
        g_counting = true;
    }
    ~AllocationCount() { g_counting = false; }
    long count() const { return g_allocations.load(); }
};

} // namespace

void* operator new(std::size_t n) {
    return Allocate(n);
}
void* operator new[](std::size_t n) {
    return Allocate(n);
}
// The nothrow forms too (std::stable_sort takes its buffer through them), so that every
// allocation of the process comes from the same malloc that the deletes above give back to.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using tolvane::test::TempFolder;

TEST(FolderListingStorageTest, NamesOfAFolderInOneBlock) {
    // Names longer than a string holds in place, so that one allocation per name would show;
    // the few allocations left are the block growing, the sort's own and the order.
    struct Case {
        int files;
        long maxAllocations;
    };
    for (Case c : {Case{100, 40}, Case{5000, 60}}) {
        SCOPED_TRACE(c.files);
        TempFolder folder;
        const std::string stem(40, 'n');
        for (int i = 0; i < c.files; ++i) {
            folder.write(stem + std::to_string(i), "");
        }
        tolvane::FolderListing listing;
        long nAllocations = 0;
        {
            AllocationCount count;
            ASSERT_EQ(listing.Open(folder.cpath()), std::error_code());
            nAllocations = count.count();
        }
        EXPECT_EQ(listing.GetCount(), c.files + 2);
        EXPECT_LE(nAllocations, c.maxAllocations);
        // Reading the names back copies nothing either.
        AllocationCount count;
        size_t nBytes = 0;
        for (int i = 0; i < listing.GetCount(); ++i) {
            nBytes += listing.GetName(i).size();
        }
        EXPECT_EQ(count.count(), 0);
        EXPECT_GT(nBytes, static_cast<size_t>(c.files) * stem.size());
    }
}

} // namespace
