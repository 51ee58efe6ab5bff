#include "platform/files/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>

namespace tolvane {

namespace {

// statfs's type number of an overlay file system.
constexpr unsigned long kOverlay = 0x794c7630;

// What one statx call asks of a file, and what it must tell for either rule.
constexpr unsigned kAsked = STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME | STATX_NLINK;
constexpr unsigned kNeeded = STATX_SIZE | STATX_MTIME;

std::int64_t Nanoseconds(const struct statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

bool HasBirth(const struct statx& st) {
    return (st.stx_mask & STATX_INO) != 0 && (st.stx_mask & STATX_BTIME) != 0 &&
           Nanoseconds(st.stx_btime) != 0;
}

std::error_code Errno(int err) {
    return {err, std::generic_category()};
}

// The one statx of the program: the identity of pszName in the folder dirFd (with
// AT_EMPTY_PATH in flags, of dirFd itself), by the rule that applies when bOverlay says whether
// the folder lies on an overlay.
std::error_code Take(int dirFd, const char* pszName, int flags, bool bOverlay,
                     FileIdentity* pIdentity) {
    struct statx st;
    if (::statx(dirFd, pszName, flags | AT_SYMLINK_NOFOLLOW, kAsked, &st) != 0) {
        return Errno(errno);
    }
    if ((st.stx_mask & kNeeded) != kNeeded) {
        return std::make_error_code(std::errc::not_supported);
    }
    FileIdentity identity;
    identity.rule =
        !bOverlay && HasBirth(st) ? IdentityRule::ByInodeAndBirth : IdentityRule::BySizeAndTime;
    identity.inode = (st.stx_mask & STATX_INO) != 0 ? st.stx_ino : 0;
    identity.birthNs = (st.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(st.stx_btime) : 0;
    identity.size = st.stx_size;
    identity.mtimeNs = Nanoseconds(st.stx_mtime);
    // The device as stat() gives it, so that it compares with what others recorded.
    identity.device = static_cast<std::uint64_t>(makedev(st.stx_dev_major, st.stx_dev_minor));
    identity.links = (st.stx_mask & STATX_NLINK) != 0 ? st.stx_nlink : 0;
    *pIdentity = identity;
    return {};
}

// Whether the open file or folder lies on an overlay; an error when the system cannot say.
std::error_code AskOverlay(int fd, bool* pOverlay) {
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) {
        return Errno(errno);
    }
    *pOverlay = static_cast<unsigned long>(fs.f_type) == kOverlay;
    return {};
}

} // namespace

IdentityReader::IdentityReader(int dirFd) : m_dirFd(dirFd) {
    m_folderError = AskOverlay(dirFd, &m_bOverlay);
}

std::error_code IdentityReader::Take(const char* pszName, FileIdentity* pIdentity) const {
    if (m_folderError) {
        return m_folderError;
    }
    return tolvane::Take(m_dirFd, pszName, 0, m_bOverlay, pIdentity);
}

std::error_code IdentityAt(int dirFd, const std::string& name, FileIdentity* pIdentity) {
    return IdentityReader(dirFd).Take(name.c_str(), pIdentity);
}

std::error_code IdentityOf(int fd, FileIdentity* pIdentity) {
    bool bOverlay = false;
    if (std::error_code error = AskOverlay(fd, &bOverlay)) {
        return error;
    }
    return Take(fd, "", AT_EMPTY_PATH, bOverlay, pIdentity);
}

bool SameFile(int dirFd, const std::string& a, const std::string& b) {
    // Only the inode and the device count here, so the rule need not be asked for.
    FileIdentity ia;
    FileIdentity ib;
    return !Take(dirFd, a.c_str(), 0, false, &ia) && !Take(dirFd, b.c_str(), 0, false, &ib) &&
           SameFile(ia, ib);
}

} // namespace tolvane
