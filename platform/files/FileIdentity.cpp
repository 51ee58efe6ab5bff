#include "platform/files/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace tolvane {

namespace {

std::int64_t Nanoseconds(const statx_timestamp& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

std::error_code Take(int dirFd, const char* pszName, int flags, FileIdentity* pIdentity) {
    struct statx stx;
    if (::statx(dirFd, pszName, flags | AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME,
                &stx) != 0) {
        return {errno, std::generic_category()};
    }
    // The device as stat() gives it, so that it compares with what others recorded.
    pIdentity->device = static_cast<std::uint64_t>(makedev(stx.stx_dev_major, stx.stx_dev_minor));
    pIdentity->inode = stx.stx_ino;
    pIdentity->bBirth = (stx.stx_mask & STATX_BTIME) != 0;
    pIdentity->birth = pIdentity->bBirth ? Nanoseconds(stx.stx_btime) : 0;
    pIdentity->size = stx.stx_size;
    pIdentity->mtime = Nanoseconds(stx.stx_mtime);
    return {};
}

} // namespace

std::error_code IdentityAt(int dirFd, const std::string& name, FileIdentity* pIdentity) {
    return Take(dirFd, name.c_str(), 0, pIdentity);
}

std::error_code IdentityOf(int fd, FileIdentity* pIdentity) {
    return Take(fd, "", AT_EMPTY_PATH, pIdentity);
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    return a.device == b.device && a.inode == b.inode;
}

bool SameFile(int dirFd, const std::string& a, const std::string& b) {
    FileIdentity ia;
    FileIdentity ib;
    return !IdentityAt(dirFd, a, &ia) && !IdentityAt(dirFd, b, &ib) && SameFile(ia, ib);
}

} // namespace tolvane
