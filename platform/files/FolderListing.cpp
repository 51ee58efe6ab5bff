#include "platform/files/FolderListing.h"

#include "platform/files/FolderReader.h"
#include "platform/text/NaturalOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>

namespace tolvane {

namespace {

// One entry to sort: the first bytes of its key held in place, so that most comparisons of a
// large folder touch no other memory, and where the rest of the key lies.
struct SortItem {
    std::uint64_t head[2]; // key bytes 0-15, big-endian, zero after the end of the key
    std::uint32_t offset;  // of the key in the shared buffer
    std::uint32_t length;  // of the key
    std::uint32_t index;   // of the entry
};

constexpr std::uint32_t kHeadBytes = sizeof(SortItem::head);

std::uint64_t HeadWord(const std::string& keys, size_t offset, size_t length) {
    std::uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i) {
        word <<= 8;
        if (i < length) {
            word |= static_cast<unsigned char>(keys[offset + i]);
        }
    }
    return word;
}

// How often Open hands over to its caller while reading and sorting: a few milliseconds' worth
// of entries on a fast disk.
constexpr size_t kEntriesPerCall = 1024;

// A merge sort in steps that each take a few milliseconds, with whileBusy called between
// them: blocks sorted on their own, then merged in pairs until one run is left. A merge sort,
// because folders are often listed in or against the order of their names (a tmpfs hands out
// the newest entry first), runs on which a quicksort does poorly; the order is total, so
// stability changes nothing.
constexpr size_t kSortBlock = 8192;

template <class Less>
void SortInSteps(std::vector<SortItem>& items, Less less, const std::function<void()>& whileBusy) {
    const size_t n = items.size();
    for (size_t begin = 0; begin < n; begin += kSortBlock) {
        std::stable_sort(
            items.begin() + static_cast<std::ptrdiff_t>(begin),
            items.begin() + static_cast<std::ptrdiff_t>(std::min(n, begin + kSortBlock)), less);
        if (whileBusy) {
            whileBusy();
        }
    }
    if (n <= kSortBlock) {
        return;
    }
    std::vector<SortItem> merged(n);
    for (size_t width = kSortBlock; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            auto first = items.begin() + static_cast<std::ptrdiff_t>(lo);
            auto middle = items.begin() + static_cast<std::ptrdiff_t>(std::min(n, lo + width));
            auto last = items.begin() + static_cast<std::ptrdiff_t>(std::min(n, lo + 2 * width));
            std::merge(first, middle, middle, last,
                       merged.begin() + static_cast<std::ptrdiff_t>(lo), less);
            if (whileBusy) {
                whileBusy();
            }
        }
        items.swap(merged);
    }
}

// The natural-order keys of all names, in one buffer, and an item for each name.
std::vector<SortItem> MakeSortItems(const std::vector<FolderEntry>& entries, std::string& keys,
                                    const std::function<void()>& whileBusy) {
    size_t nTotal = 0;
    for (const FolderEntry& entry : entries) {
        nTotal += entry.cFileName.str().size() + 2;
    }
    keys.reserve(nTotal);
    std::vector<unsigned char> scratch;
    std::vector<SortItem> items(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].cFileName.str();
        scratch.resize(std::max(scratch.size(), text::MaxNaturalKeyLength(name.size())));
        const unsigned char* pEnd = text::WriteNaturalKey(name, scratch.data());
        size_t offset = keys.size();
        size_t length = static_cast<size_t>(pEnd - scratch.data());
        keys.append(reinterpret_cast<const char*>(scratch.data()), length);
        SortItem& item = items[i];
        item.head[0] = HeadWord(keys, offset, length);
        item.head[1] = length > 8 ? HeadWord(keys, offset + 8, length - 8) : 0;
        item.offset = static_cast<std::uint32_t>(offset);
        item.length = static_cast<std::uint32_t>(length);
        item.index = static_cast<std::uint32_t>(i);
        if (whileBusy && (i + 1) % kEntriesPerCall == 0) {
            whileBusy();
        }
    }
    return items;
}

// The natural order of two items: their keys, then the bytes of their names.
struct NaturalLess {
    const std::string& keys;
    const std::vector<FolderEntry>& entries;

    bool operator()(const SortItem& a, const SortItem& b) const {
        if (a.head[0] != b.head[0]) {
            return a.head[0] < b.head[0];
        }
        if (a.head[1] != b.head[1]) {
            return a.head[1] < b.head[1];
        }
        // Equal heads: the first min(length, 16) bytes agree (the zero padding stands for
        // bytes only where both keys end early, and then the lengths decide).
        std::uint32_t nCommon = std::min(a.length, b.length);
        if (nCommon > kHeadBytes) {
            int c = std::memcmp(keys.data() + a.offset + kHeadBytes,
                                keys.data() + b.offset + kHeadBytes, nCommon - kHeadBytes);
            if (c != 0) {
                return c < 0;
            }
        }
        if (a.length != b.length) {
            return a.length < b.length;
        }
        return entries[a.index].cFileName.str() < entries[b.index].cFileName.str();
    }
};

// Sorts in natural order: the key of every name is made once, so that a folder of 100,000
// names costs one pass of decoding instead of one per comparison. Kept out of line, so that a
// profile of a run (bench/profile.sh) shows the sort on a line of its own.
[[gnu::noinline]] void SortNaturally(std::vector<FolderEntry>& entries,
                                     const std::function<void()>& whileBusy) {
    std::string keys;
    std::vector<SortItem> items = MakeSortItems(entries, keys, whileBusy);
    SortInSteps(items, NaturalLess{keys, entries}, whileBusy);
    std::vector<FolderEntry> sorted;
    sorted.reserve(entries.size());
    for (const SortItem& item : items) {
        sorted.push_back(std::move(entries[item.index]));
    }
    entries = std::move(sorted);
}

// Gives every entry of the open folder fd, with its attributes and inode, to take, as the file
// system hands them out; false when the folder cannot be read to its end.
template <class Take> bool ReadEntries(int fd, Take take) {
    FolderReader reader(fd);
    while (const char* pszName = reader.Next()) {
        take(pszName, reader.Attributes(), reader.Inode());
    }
    return !reader.Failed();
}

} // namespace

FolderListing::~FolderListing() {
    Close();
}

void FolderListing::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_entries.clear();
}

bool FolderListing::Open(const CString& strFolder, const std::function<void()>& whileReading) {
    Close();
    // The descriptor is kept: the run renames relative to it, so that a folder renamed or
    // replaced during the run cannot send files elsewhere.
    int fd = OpenFolder(strFolder.GetString());
    if (fd < 0) {
        return false;
    }
    std::vector<FolderEntry> entries;
    bool bRead =
        ReadEntries(fd, [&](const char* pszName, DWORD attributes, unsigned long long nInode) {
            entries.push_back(FolderEntry{CString(pszName), attributes, nInode});
            if (whileReading && entries.size() % kEntriesPerCall == 0) {
                whileReading();
            }
        });
    if (!bRead) {
        ::close(fd);
        return false;
    }
    if (whileReading) {
        whileReading();
    }
    SortNaturally(entries, whileReading);
    m_entries = std::move(entries);
    m_fd = fd;
    return true;
}

bool FolderListing::ForEachEntry(const CString& strFolder,
                                 const std::function<void(const FolderEntry&)>& visit) {
    int fd = OpenFolder(strFolder.GetString());
    if (fd < 0) {
        return false;
    }
    // One entry, its name's buffer reused from entry to entry.
    FolderEntry entry{CString(), 0};
    bool bRead =
        ReadEntries(fd, [&](const char* pszName, DWORD attributes, unsigned long long nInode) {
            entry.cFileName.str().assign(pszName);
            entry.dwFileAttributes = attributes;
            entry.nInode = nInode;
            visit(entry);
        });
    ::close(fd);
    return bRead;
}

} // namespace tolvane
