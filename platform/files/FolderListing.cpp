#include "platform/files/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The natural order compares names as sequences of 32-bit weights. An ordinary unit weighs
// what CString::CompareNoCase gives it: its lower-cased code point, or U+DC00 plus the byte for
// a byte that is not valid UTF-8. A run of ASCII digits becomes the weight '0' would have (no
// other unit weighs that), then the number of its significant digits, then those digits: so a
// longer number is a larger one, numbers of equal length compare digit by digit, and leading
// zeros do not count. The run is aligned in both names whenever its weights are compared, so
// the count and the digits only ever meet their counterparts.
constexpr std::uint32_t kDigitRun = '0';

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

std::uint32_t UnitWeight(std::string_view s, size_t i, size_t* pLength) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        *pLength = 1;
        return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
    }
    int nLength = 1;
    int cp = tolvane::text::DecodeUnit(s, i, &nLength);
    if (cp < 0) {
        *pLength = 1;
        return 0xDC00u + c;
    }
    *pLength = static_cast<size_t>(nLength);
    return static_cast<std::uint32_t>(tolvane::text::ToLower(static_cast<char32_t>(cp)));
}

// Hands out the weights of one name one at a time, so that a single comparison needs no
// memory. The listing's sort writes the same weights in one go (WriteKey); the tests hold the
// two to the same order.
class KeyReader {
public:
    explicit KeyReader(std::string_view s) : m_s(s) {}

    bool Next(std::uint32_t* pWeight) {
        switch (m_phase) {
        case Phase::RunLength:
            *pWeight = static_cast<std::uint32_t>(m_runEnd - m_i);
            m_phase = m_i < m_runEnd ? Phase::RunDigits : Phase::Units;
            return true;
        case Phase::RunDigits:
            *pWeight = static_cast<std::uint32_t>(m_s[m_i++] - '0');
            if (m_i == m_runEnd) {
                m_phase = Phase::Units;
            }
            return true;
        case Phase::Units:
            break;
        }
        if (m_i >= m_s.size()) {
            return false;
        }
        if (IsDigit(static_cast<unsigned char>(m_s[m_i]))) {
            size_t end = m_i;
            while (end < m_s.size() && IsDigit(static_cast<unsigned char>(m_s[end]))) {
                ++end;
            }
            while (m_i < end && m_s[m_i] == '0') {
                ++m_i;
            }
            m_runEnd = end;
            m_phase = Phase::RunLength;
            *pWeight = kDigitRun;
            return true;
        }
        size_t nLength = 1;
        *pWeight = UnitWeight(m_s, m_i, &nLength);
        m_i += nLength;
        return true;
    }

private:
    enum class Phase { Units, RunLength, RunDigits };
    std::string_view m_s;
    size_t m_i = 0;
    size_t m_runEnd = 0;
    Phase m_phase = Phase::Units;
};

int ByteOrder(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

DWORD AttributesOf(int fd, const dirent* pEntry) {
    DWORD attributes = 0;
    if (pEntry->d_name[0] == '.') {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    switch (pEntry->d_type) {
    case DT_REG:
        break;
    case DT_DIR:
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
        break;
    case DT_LNK:
    case DT_UNKNOWN: {
        // A link counts as what it points to; one that points nowhere is not a file to rename.
        struct stat st;
        if (fstatat(fd, pEntry->d_name, &st, 0) != 0) {
            attributes |= FILE_ATTRIBUTE_SYSTEM;
        } else if (S_ISDIR(st.st_mode)) {
            attributes |= FILE_ATTRIBUTE_DIRECTORY;
        } else if (!S_ISREG(st.st_mode)) {
            attributes |= FILE_ATTRIBUTE_SYSTEM;
        }
        break;
    }
    default: // fifos, sockets, devices
        attributes |= FILE_ATTRIBUTE_SYSTEM;
        break;
    }
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Writes one weight the way UTF-8 writes a code point, which keeps both the order of the
// values and the end of each one; returns the byte after it.
unsigned char* PutWeight(std::uint32_t w, unsigned char* p) {
    if (w < 0x80) {
        *p++ = static_cast<unsigned char>(w);
    } else if (w < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (w >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (w & 0x3F));
    } else if (w < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (w >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((w >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (w & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | (w >> 18));
        *p++ = static_cast<unsigned char>(0x80 | ((w >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((w >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (w & 0x3F));
    }
    return p;
}

// The weights of a name (the same that KeyReader hands out) written as bytes, so that comparing
// two keys byte by byte, a proper prefix first, orders them as comparing their weights does.
// pOut has room for MaxKeyLength(name.size()) bytes; returns the byte after the key.
unsigned char* WriteKey(std::string_view name, unsigned char* pOut) {
    const size_t n = name.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsDigit(c)) {
            size_t end = i;
            while (end < n && IsDigit(static_cast<unsigned char>(name[end]))) {
                ++end;
            }
            while (i < end && name[i] == '0') {
                ++i;
            }
            pOut = PutWeight(kDigitRun, pOut);
            pOut = PutWeight(static_cast<std::uint32_t>(end - i), pOut);
            for (; i < end; ++i) {
                *pOut++ = static_cast<unsigned char>(name[i] - '0');
            }
        } else if (c < 0x80) {
            *pOut++ = (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
            ++i;
        } else {
            size_t nLength = 1;
            pOut = PutWeight(UnitWeight(name, i, &nLength), pOut);
            i += nLength;
        }
    }
    return pOut;
}

// A unit gives at most four bytes, and a digit run at most four more than its digits; runs are
// kept apart by other units, so there are at most half as many as bytes, rounded up.
size_t MaxKeyLength(size_t nNameLength) {
    return 4 * nNameLength + 4 * ((nNameLength + 1) / 2);
}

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

// Sorts in natural order: the key of every name is made once, so that a folder of 100,000
// names costs one pass of decoding instead of one per comparison. Kept out of line, so that a
// profile of a run (bench/profile.sh) shows the sort on a line of its own.
[[gnu::noinline]] void SortNaturally(std::vector<FOLDER_ENTRY>& entries,
                                     const std::function<void()>& whileBusy) {
    std::string keys;
    size_t nTotal = 0;
    for (const FOLDER_ENTRY& entry : entries) {
        nTotal += entry.cFileName.str().size() + 2;
    }
    keys.reserve(nTotal);
    std::vector<unsigned char> scratch;
    std::vector<SortItem> items(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].cFileName.str();
        scratch.resize(std::max(scratch.size(), MaxKeyLength(name.size())));
        const unsigned char* pEnd = WriteKey(name, scratch.data());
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
    auto less = [&](const SortItem& a, const SortItem& b) {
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
    };
    SortInSteps(items, less, whileBusy);
    std::vector<FOLDER_ENTRY> sorted;
    sorted.reserve(entries.size());
    for (const SortItem& item : items) {
        sorted.push_back(std::move(entries[item.index]));
    }
    entries = std::move(sorted);
}

} // namespace

int NaturalCompareNoCase(const CString& a, const CString& b) {
    KeyReader ra(a.str());
    KeyReader rb(b.str());
    for (;;) {
        std::uint32_t wa = 0;
        std::uint32_t wb = 0;
        bool bHaveA = ra.Next(&wa);
        bool bHaveB = rb.Next(&wb);
        if (!bHaveA || !bHaveB) {
            if (bHaveA != bHaveB) {
                return bHaveA ? 1 : -1;
            }
            break;
        }
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
    }
    return ByteOrder(a.str(), b.str());
}

CFolderListing::~CFolderListing() {
    Close();
}

void CFolderListing::Close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_entries.clear();
}

namespace {

// Opens a folder for reading: the descriptor of the folder, which the caller keeps or closes,
// and a stream of its entries read through a duplicate of it (fdopendir takes over the
// descriptor it is given). Null, with nothing left open, when either fails.
DIR* OpenFolder(const CString& strFolder, int* pFd) {
    const char* pszPath = strFolder.IsEmpty() ? "." : strFolder.GetString();
    int fd = ::open(pszPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    int readFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* pDir = readFd >= 0 ? ::fdopendir(readFd) : nullptr;
    if (!pDir) {
        if (readFd >= 0) {
            ::close(readFd);
        }
        ::close(fd);
        return nullptr;
    }
    *pFd = fd;
    return pDir;
}

// FUSE hands out this number when its file system names no inode.
constexpr unsigned long long kUnknownInode = 0xFFFFFFFFull;

unsigned long long InodeOf(const dirent* pEntry) {
    auto nInode = static_cast<unsigned long long>(pEntry->d_ino);
    return nInode == kUnknownInode ? 0 : nInode;
}

// Gives every entry to take, as readdir hands them out; false when reading fails on the way.
template <class Take> bool ReadEntries(DIR* pDir, int fd, Take take) {
    for (;;) {
        errno = 0;
        const dirent* pEntry = ::readdir(pDir);
        if (!pEntry) {
            return errno == 0;
        }
        take(pEntry, AttributesOf(fd, pEntry));
    }
}

} // namespace

bool CFolderListing::Open(const CString& strFolder, const std::function<void()>& whileReading) {
    Close();
    // The descriptor is kept: the run renames relative to it, so that a folder renamed or
    // replaced during the run cannot send files elsewhere.
    int fd = -1;
    DIR* pDir = OpenFolder(strFolder, &fd);
    if (!pDir) {
        return false;
    }
    std::vector<FOLDER_ENTRY> entries;
    bool bRead = ReadEntries(pDir, fd, [&](const dirent* pEntry, DWORD attributes) {
        entries.push_back(FOLDER_ENTRY{CString(pEntry->d_name), attributes, InodeOf(pEntry)});
        if (whileReading && entries.size() % kEntriesPerCall == 0) {
            whileReading();
        }
    });
    ::closedir(pDir);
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

bool CFolderListing::ForEachEntry(const CString& strFolder,
                                  const std::function<void(const FOLDER_ENTRY&)>& visit) {
    int fd = -1;
    DIR* pDir = OpenFolder(strFolder, &fd);
    if (!pDir) {
        return false;
    }
    // One entry, its name's buffer reused from entry to entry.
    FOLDER_ENTRY entry{CString(), 0};
    bool bRead = ReadEntries(pDir, fd, [&](const dirent* pEntry, DWORD attributes) {
        entry.cFileName.str().assign(pEntry->d_name);
        entry.dwFileAttributes = attributes;
        entry.nInode = InodeOf(pEntry);
        visit(entry);
    });
    ::closedir(pDir);
    ::close(fd);
    return bRead;
}
