/*
 * Takes a file's identity as a journal records it, and compares two of them. IdentityReader asks
 * once, when it is made, whether the folder lies on an overlay file system. Take then asks statx
 * about one file and chooses the rule: inode and birth time where both are known, size and
 * modification time otherwise. IsSameFile goes by the recorded rule alone, whatever rule the newer
 * identity carries.
 */
#include "platform/files/journal/Identity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace tolvane::journal2 {

namespace {

// statfs's type number of an overlay file system.
constexpr unsigned long kOverlay = 0x794c7630;

// What one statx call must tell of a file for either rule.
constexpr unsigned kAsked = STATX_INO | STATX_BTIME | STATX_SIZE | STATX_MTIME;
// Inode and birth time may be missing: that only moves Take to the size and time rule. Without
// size or modification time it fails, since that rule rests on them.
constexpr unsigned kNeeded = STATX_SIZE | STATX_MTIME;

std::int64_t Nanoseconds(const struct statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A birth time of zero counts as none, even when the mask says it was given.
bool HasBirth(const struct statx& st) {
    return (st.stx_mask & STATX_INO) != 0 && (st.stx_mask & STATX_BTIME) != 0 &&
           Nanoseconds(st.stx_btime) != 0;
}

} // namespace

bool IsSameFile(const FileIdentity& recorded, const FileIdentity& now) {
    if (recorded.rule == IdentityRule::ByInodeAndBirth) {
        return recorded.inode == now.inode && recorded.birthNs == now.birthNs;
    }
    return recorded.size == now.size && recorded.mtimeNs == now.mtimeNs;
}

IdentityReader::IdentityReader(int dirFd) : m_dirFd(dirFd) {
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) != 0) {
        m_folderError = std::error_code(errno, std::generic_category());
        return;
    }
    m_bOverlay = static_cast<unsigned long>(fs.f_type) == kOverlay;
}

std::error_code IdentityReader::Take(const char* pszName, FileIdentity* pIdentity) const {
    if (m_folderError) {
        return m_folderError;
    }
    struct statx st;
    if (::statx(m_dirFd, pszName, AT_SYMLINK_NOFOLLOW, kAsked, &st) != 0) {
        return std::error_code(errno, std::generic_category());
    }
    if ((st.stx_mask & kNeeded) != kNeeded) {
        return std::make_error_code(std::errc::not_supported);
    }
    FileIdentity identity;
    identity.rule =
        !m_bOverlay && HasBirth(st) ? IdentityRule::ByInodeAndBirth : IdentityRule::BySizeAndTime;
    identity.inode = (st.stx_mask & STATX_INO) != 0 ? st.stx_ino : 0;
    identity.birthNs = (st.stx_mask & STATX_BTIME) != 0 ? Nanoseconds(st.stx_btime) : 0;
    identity.size = st.stx_size;
    identity.mtimeNs = Nanoseconds(st.stx_mtime);
    *pIdentity = identity;
    return {};
}

} // namespace tolvane::journal2
