#include "platform/files/FileLock.h"

#include "platform/files/ErrorText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace tolvane {

namespace {

Error Failure(int err, const std::string& what, const std::string& path) {
    return Error(std::error_code(err, std::generic_category()),
                 "the lock " + path + " cannot be " + what + ": " + ReasonText(err));
}

} // namespace

FileLock::~FileLock() {
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept : m_handle(std::exchange(other.m_handle, kNone)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_handle = std::exchange(other.m_handle, kNone);
    }
    return *this;
}

void FileLock::Release() {
    if (m_handle != kNone) {
        ::close(static_cast<int>(std::exchange(m_handle, kNone)));
    }
}

Expected<FileLock> FileLock::Take(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Failure(errno, "opened", path);
    }
    FileLock lock(fd); // closes the file on every way out
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        return err == EWOULDBLOCK
                   ? Error(std::make_error_code(std::errc::resource_unavailable_try_again),
                           "the lock " + path + " is held by another")
                   : Failure(err, "taken", path);
    }
    return lock;
}

bool FileLock::IsTaken(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const FileLock closer(fd);
    return ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

} // namespace tolvane
