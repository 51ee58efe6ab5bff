#include "platform/files/FolderReader.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// What a link, or an entry of unknown type, is once followed; one that points nowhere is not
// a file to rename.
DWORD FollowedAttributes(int dirFd, const char* pszName) {
    struct stat st;
    if (::fstatat(dirFd, pszName, &st, 0) != 0) {
        return FILE_ATTRIBUTE_SYSTEM;
    }
    if (S_ISDIR(st.st_mode)) {
        return FILE_ATTRIBUTE_DIRECTORY;
    }
    return S_ISREG(st.st_mode) ? 0 : FILE_ATTRIBUTE_SYSTEM;
}

DWORD TypeAttributes(int dirFd, const dirent* pEntry) {
    switch (pEntry->d_type) {
    case DT_REG:
        return 0;
    case DT_DIR:
        return FILE_ATTRIBUTE_DIRECTORY;
    case DT_LNK:
    case DT_UNKNOWN:
        return FollowedAttributes(dirFd, pEntry->d_name);
    default: // fifos, sockets, devices
        return FILE_ATTRIBUTE_SYSTEM;
    }
}

} // namespace

struct FolderReader::State {
    DIR* pDir = nullptr;
    const dirent* pEntry = nullptr;

    ~State() {
        if (pDir) {
            ::closedir(pDir);
        }
    }
};

Expected<UniqueFd> OpenFolder(const char* pszPath) {
    UniqueFd fd(::open(*pszPath != '\0' ? pszPath : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        return Error(std::error_code(errno, std::generic_category()));
    }
    return fd;
}

FolderReader::FolderReader(int dirFd) : m_dirFd(dirFd), m_pState(std::make_unique<State>()) {
    // fdopendir takes over the descriptor it is given, hence a duplicate; the duplicate shares
    // the position of dirFd, which an earlier read may have left at the end, hence the rewind.
    UniqueFd readFd(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0));
    if (!readFd) {
        m_error = {errno, std::generic_category()};
        return;
    }
    m_pState->pDir = ::fdopendir(readFd.get());
    if (!m_pState->pDir) {
        m_error = {errno, std::generic_category()};
        return;
    }
    readFd.release(); // the stream closes it now
    ::rewinddir(m_pState->pDir);
}

FolderReader::~FolderReader() = default;

const char* FolderReader::Next() {
    if (!m_pState->pDir) {
        return nullptr; // Error() has said why since the start
    }
    errno = 0;
    m_pState->pEntry = ::readdir(m_pState->pDir);
    if (!m_pState->pEntry) {
        if (errno != 0) {
            m_error = {errno, std::generic_category()};
        }
        return nullptr;
    }
    return m_pState->pEntry->d_name;
}

unsigned long long FolderReader::Inode() const {
    // FUSE hands out this number when its file system names no inode.
    constexpr unsigned long long kUnknownInode = 0xFFFFFFFFull;
    const dirent* pEntry = m_pState->pEntry;
    auto nInode = pEntry ? static_cast<unsigned long long>(pEntry->d_ino) : 0;
    return nInode == kUnknownInode ? 0 : nInode;
}

DWORD FolderReader::Attributes() const {
    const dirent* pEntry = m_pState->pEntry;
    DWORD attributes = TypeAttributes(m_dirFd, pEntry);
    if (pEntry->d_name[0] == '.') {
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    }
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

} // namespace tolvane
