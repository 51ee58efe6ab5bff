// The calls of OpenedFolder.h on the entries of an open folder, on Linux: relative to the
// descriptor, so that they stay in that folder whatever happens to its path.
#include "platform/files/OpenedFolder.h"

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

} // namespace

std::error_code PathOfOpenFolder(int dirFd, std::string* pPath) {
    pPath->clear();
    const std::string link = "/proc/self/fd/" + std::to_string(dirFd);
    std::string path(4096, '\0');
    ssize_t n = ::readlink(link.c_str(), path.data(), path.size());
    if (n < 0) {
        return LastError();
    }
    if (n == 0 || static_cast<size_t>(n) >= path.size() || path[0] != '/') {
        return std::make_error_code(std::errc::filename_too_long);
    }
    path.resize(static_cast<size_t>(n));
    // A folder removed while open is named "... (deleted)", which names no folder, or another.
    struct stat byPath;
    struct stat byFd;
    if (::stat(path.c_str(), &byPath) != 0 || ::fstat(dirFd, &byFd) != 0 ||
        byPath.st_dev != byFd.st_dev || byPath.st_ino != byFd.st_ino) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    *pPath = std::move(path);
    return {};
}

bool HasEntry(int dirFd, const std::string& name) {
    struct stat st;
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::error_code RemoveEntry(int dirFd, const std::string& name) {
    return ::unlinkat(dirFd, name.c_str(), 0) == 0 ? std::error_code() : LastError();
}

std::error_code ReadSmallFile(int dirFd, const std::string& name, size_t nLimit,
                              std::string* pContent) {
    pContent->clear();
    const UniqueFd file(
        ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        return LastError();
    }
    const int fd = file.get();
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return LastError();
    }
    if (!S_ISREG(st.st_mode)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (static_cast<std::uint64_t>(st.st_size) >= nLimit) {
        return std::make_error_code(std::errc::file_too_large);
    }
    pContent->resize(nLimit);
    size_t done = 0;
    while (done < nLimit) {
        ssize_t n = ::read(fd, pContent->data() + done, nLimit - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            pContent->clear();
            return LastError();
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    pContent->resize(done);
    return {};
}

} // namespace tolvane
