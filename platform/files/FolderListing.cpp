#include "platform/files/FolderListing.h"

#include "platform/files/FolderReader.h"
#include "platform/text/NaturalOrder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolvane {

namespace {

// One entry to sort: the first bytes of its key held in place, so that most comparisons of a
// large folder touch no other memory, where the rest of the key lies, and where the entry lies.
// 24 bytes: a million entries sort in 24 MB, and the merges need half as much again.
struct SortItem {
    std::uint64_t head[2]; // key bytes 0-15, big-endian, zero after the end of the key
    std::uint32_t tail;    // of the key's length and its bytes after the 16th in the tails
    std::uint32_t name;    // of the entry's name in the listing's block
};

constexpr std::uint32_t kHeadBytes = sizeof(SortItem::head);

std::uint64_t HeadWord(const unsigned char* pKey, size_t length) {
    std::uint64_t word = 0;
    for (size_t i = 0; i < 8; ++i) {
        word = (word << 8) | (i < length ? pKey[i] : 0u);
    }
    return word;
}

// The keys' lengths and their bytes after the head: for most names a length alone.
class KeyTails {
public:
    void Reserve(size_t nBytes) { m_bytes.Reserve(nBytes); }

    std::uint32_t Add(const unsigned char* pKey, size_t length) {
        size_t offset = m_bytes.size();
        // A key is at most MaxNaturalKeyLength(255) = 1532 bytes: two bytes hold its length.
        const unsigned char lengthBytes[2] = {static_cast<unsigned char>(length & 0xFF),
                                              static_cast<unsigned char>(length >> 8)};
        m_bytes.Append(lengthBytes, 2);
        if (length > kHeadBytes) {
            m_bytes.Append(pKey + kHeadBytes, length - kHeadBytes);
        }
        return static_cast<std::uint32_t>(offset);
    }
    std::uint32_t Length(std::uint32_t offset) const {
        return m_bytes[offset] | (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8);
    }
    const unsigned char* Rest(std::uint32_t offset) const { return m_bytes.data() + offset + 2; }
    size_t Size() const { return m_bytes.size(); }

private:
    PageArray<unsigned char> m_bytes;
};

// How often Open hands over to its caller while reading and sorting: a few milliseconds' worth
// of entries on a fast disk.
constexpr size_t kEntriesPerCall = 1024;

// A merge sort in steps that each take a few milliseconds, with whileBusy called between
// them: blocks sorted on their own, then merged in pairs until one run is left. A merge sort,
// because folders are often listed in or against the order of their names (a tmpfs hands out
// the newest entry first), runs on which a quicksort does poorly; the order is total, so
// stability changes nothing. Each merge moves the right run, never longer than the left one,
// out of the way and merges from the back: the sort needs room for half the items, not all.
constexpr size_t kSortBlock = 8192;

template <class Less>
void MergeFromTheBack(SortItem* pFirst, SortItem* pMiddle, SortItem* pLast, SortItem* pSpare,
                      Less less, const std::function<void()>& whileBusy) {
    SortItem* pSpareEnd = std::copy(pMiddle, pLast, pSpare);
    SortItem* pLeft = pMiddle;
    SortItem* pRight = pSpareEnd;
    SortItem* pOut = pLast;
    // The last merges of a million items take a good part of a second: the caller has its
    // turn every thousand or so items here too.
    size_t nUntilCall = kEntriesPerCall;
    while (pRight != pSpare) {
        if (pLeft != pFirst && less(*(pRight - 1), *(pLeft - 1))) {
            *--pOut = *--pLeft;
        } else {
            *--pOut = *--pRight;
        }
        if (--nUntilCall == 0) {
            nUntilCall = kEntriesPerCall;
            if (whileBusy) {
                whileBusy();
            }
        }
    }
}

template <class Less>
void SortInSteps(PageArray<SortItem>& items, Less less, const std::function<void()>& whileBusy) {
    const size_t n = items.size();
    for (size_t begin = 0; begin < n; begin += kSortBlock) {
        std::stable_sort(items.data() + begin, items.data() + std::min(n, begin + kSortBlock),
                         less);
        if (whileBusy) {
            whileBusy();
        }
    }
    if (n <= kSortBlock) {
        return;
    }
    PageArray<SortItem> spare;
    spare.Resize(n / 2);
    for (size_t width = kSortBlock; width < n; width *= 2) {
        for (size_t lo = 0; lo + width < n; lo += 2 * width) {
            SortItem* pFirst = items.data() + lo;
            MergeFromTheBack(pFirst, pFirst + width, items.data() + std::min(n, lo + 2 * width),
                             spare.data(), less, whileBusy);
            if (whileBusy) {
                whileBusy();
            }
        }
    }
}

// The natural order of two items: their keys, then the bytes of their names.
struct NaturalLess {
    const KeyTails& tails;
    const char* pNames;

    bool operator()(const SortItem& a, const SortItem& b) const {
        if (a.head[0] != b.head[0]) {
            return a.head[0] < b.head[0];
        }
        if (a.head[1] != b.head[1]) {
            return a.head[1] < b.head[1];
        }
        // Equal heads: the first min(length, 16) bytes agree (the zero padding stands for
        // bytes only where both keys end early, and then the lengths decide).
        std::uint32_t nLengthA = tails.Length(a.tail);
        std::uint32_t nLengthB = tails.Length(b.tail);
        std::uint32_t nCommon = std::min(nLengthA, nLengthB);
        if (nCommon > kHeadBytes) {
            int c = std::memcmp(tails.Rest(a.tail), tails.Rest(b.tail), nCommon - kHeadBytes);
            if (c != 0) {
                return c < 0;
            }
        }
        if (nLengthA != nLengthB) {
            return nLengthA < nLengthB;
        }
        return std::strcmp(pNames + a.name, pNames + b.name) < 0; // unsigned, as std::string
    }
};

// Calls visit with the offset of every name in a block of entries (inode, attributes byte,
// name, zero byte), in the order they lie.
template <class Visit> void ForEachName(const PageArray<char>& block, size_t nHead, Visit visit) {
    size_t offset = 0;
    while (offset < block.size()) {
        const char* psz = block.data() + offset + nHead;
        visit(static_cast<std::uint32_t>(offset + nHead), psz);
        offset += nHead + 1 + std::strlen(psz);
    }
}

// The entries' positions in the block, in natural order. The key of every name is made once,
// so that a folder of 100,000 names costs one pass of decoding instead of one per comparison;
// keys, items and the room for the merges are given back before the result is made. Kept out
// of line, so that a profile of a run (bench/profile.sh) shows the sort on a line of its own.
[[gnu::noinline]] PageArray<std::uint32_t> SortNaturally(const PageArray<char>& names, size_t nHead,
                                                         size_t nCount,
                                                         const std::function<void()>& whileBusy) {
    PageArray<SortItem> items;
    items.Resize(nCount);
    KeyTails tails;
    // As much as the names take, which a key rarely passes: pages not written to cost nothing.
    tails.Reserve(names.size());
    std::vector<unsigned char> scratch;
    size_t i = 0;
    ForEachName(names, nHead, [&](std::uint32_t offset, const char* pszName) {
        std::string_view name(pszName);
        scratch.resize(std::max(scratch.size(), text::MaxNaturalKeyLength(name.size())));
        const unsigned char* pKey = scratch.data();
        size_t length = static_cast<size_t>(text::WriteNaturalKey(name, scratch.data()) - pKey);
        SortItem& item = items[i];
        item.head[0] = HeadWord(pKey, length);
        item.head[1] = length > 8 ? HeadWord(pKey + 8, length - 8) : 0;
        item.tail = tails.Add(pKey, length);
        item.name = offset;
        if (++i % kEntriesPerCall == 0 && whileBusy) {
            whileBusy();
        }
    });
    SortInSteps(items, NaturalLess{tails, names.data()}, whileBusy);
    PageArray<std::uint32_t> order;
    order.Resize(nCount);
    for (size_t k = 0; k < nCount; ++k) {
        order[k] = items[k].name;
    }
    return order;
}

// Gives every entry of the open folder fd, with its attributes and inode, to take, as the file
// system hands them out; why not, when the folder cannot be read to its end.
template <class Take> std::error_code ReadEntries(int fd, Take take) {
    FolderReader reader(fd);
    while (const char* pszName = reader.Next()) {
        take(pszName, reader.Attributes(), reader.Inode());
    }
    return reader.Error();
}

} // namespace

FolderListing::~FolderListing() {
    Close();
}

void FolderListing::Close() {
    m_fd.reset();
    // Given back, not only emptied: a listing of a million names holds tens of megabytes.
    m_names.Release();
    m_order.Release();
}

std::error_code FolderListing::Open(const CString& strFolder,
                                    const std::function<void()>& whileReading) {
    Close();
    // The descriptor is kept: the run renames relative to it, so that a folder renamed or
    // replaced during the run cannot send files elsewhere.
    Expected<UniqueFd> opened = OpenFolder(strFolder.GetString());
    if (!opened) {
        return opened.error().code;
    }
    UniqueFd fd = std::move(*opened);
    std::error_code error;
    PageArray<char> names;
    size_t nCount = 0;
    bool bTooLarge = false;
    error = ReadEntries(
        fd.get(), [&](const char* pszName, DWORD attributes, unsigned long long nInode) {
            const size_t nLength = std::strlen(pszName);
            // Positions in the block are 32-bit: 4 GiB of names, some 16 million long ones.
            if (names.size() + kEntryHead + nLength + 1 > UINT32_MAX) {
                bTooLarge = true;
                return;
            }
            static_assert((FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_NORMAL) <= 0xFF,
                          "the attributes of an entry fit in the byte before its name");
            char head[kEntryHead];
            std::memcpy(head, &nInode, sizeof nInode);
            head[sizeof nInode] = static_cast<char>(attributes);
            names.Append(head, kEntryHead);
            names.Append(pszName, nLength + 1);
            if (++nCount % kEntriesPerCall == 0 && whileReading) {
                whileReading();
            }
        });
    if (bTooLarge && !error) {
        error = std::make_error_code(std::errc::value_too_large);
    }
    if (error) {
        return error;
    }
    if (whileReading) {
        whileReading();
    }
    m_order = SortNaturally(names, kEntryHead, nCount, whileReading);
    m_names = std::move(names);
    m_fd = std::move(fd);
    return {};
}

std::error_code FolderListing::ForEachEntry(const CString& strFolder,
                                            const std::function<void(const FolderEntry&)>& visit) {
    const Expected<UniqueFd> fd = OpenFolder(strFolder.GetString());
    if (!fd) {
        return fd.error().code;
    }
    std::error_code error;
    // One entry, its name's buffer reused from entry to entry.
    FolderEntry entry{CString(), 0};
    error = ReadEntries(fd->get(),
                        [&](const char* pszName, DWORD attributes, unsigned long long nInode) {
                            entry.cFileName.str().assign(pszName);
                            entry.dwFileAttributes = attributes;
                            entry.nInode = nInode;
                            visit(entry);
                        });
    return error;
}

} // namespace tolvane
