#include "platform/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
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
// memory and the listing's precomputed keys are, by construction, the same weights.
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

bool CFolderListing::Open(const CString& strFolder) {
    Close();
    const char* pszPath = strFolder.IsEmpty() ? "." : strFolder.GetString();
    // The descriptor is kept: the run renames relative to it, so that a folder renamed or
    // replaced during the run cannot send files elsewhere.
    int fd = ::open(pszPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // fdopendir takes over the descriptor it is given, so it reads through a duplicate.
    int readFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* pDir = readFd >= 0 ? ::fdopendir(readFd) : nullptr;
    if (!pDir) {
        if (readFd >= 0) {
            ::close(readFd);
        }
        ::close(fd);
        return false;
    }

    std::vector<FOLDER_ENTRY> entries;
    bool bFailed = false;
    for (;;) {
        errno = 0;
        const dirent* pEntry = ::readdir(pDir);
        if (!pEntry) {
            bFailed = errno != 0;
            break;
        }
        entries.push_back(FOLDER_ENTRY{CString(pEntry->d_name), AttributesOf(fd, pEntry)});
    }
    ::closedir(pDir);
    if (bFailed) {
        ::close(fd);
        return false;
    }

    // Weigh every name once, then sort on the weights: a folder of 100,000 names costs one
    // pass of decoding instead of one per comparison.
    std::vector<std::uint32_t> weights;
    std::vector<std::pair<size_t, size_t>> keys; // offset and count in weights
    keys.reserve(entries.size());
    size_t nTotal = 0;
    for (const FOLDER_ENTRY& entry : entries) {
        nTotal += entry.cFileName.str().size() + 2;
    }
    weights.reserve(nTotal);
    for (const FOLDER_ENTRY& entry : entries) {
        size_t nStart = weights.size();
        KeyReader reader(entry.cFileName.str());
        std::uint32_t w = 0;
        while (reader.Next(&w)) {
            weights.push_back(w);
        }
        keys.emplace_back(nStart, weights.size() - nStart);
    }

    std::vector<size_t> order(entries.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const std::uint32_t* pa = weights.data() + keys[a].first;
        const std::uint32_t* pb = weights.data() + keys[b].first;
        size_t na = keys[a].second;
        size_t nb = keys[b].second;
        size_t n = std::min(na, nb);
        for (size_t i = 0; i < n; ++i) {
            if (pa[i] != pb[i]) {
                return pa[i] < pb[i];
            }
        }
        if (na != nb) {
            return na < nb;
        }
        return entries[a].cFileName.str() < entries[b].cFileName.str();
    });

    m_entries.reserve(entries.size());
    for (size_t i : order) {
        m_entries.push_back(std::move(entries[i]));
    }
    m_fd = fd;
    return true;
}
