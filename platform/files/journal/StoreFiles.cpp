// The journals' store's system calls on Linux: POSIX calls on paths, and relative to an open
// folder for its entries. The state folder and its files are the user's alone by their owner
// and mode.
#include "platform/files/journal/StoreFiles.h"

#include "platform/files/ErrorText.h"
#include "platform/files/FolderReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::journal {

namespace {

std::error_code Errno(int err) {
    return std::error_code(err, std::generic_category());
}

std::error_code LastErrno() {
    return Errno(errno);
}

// O_NONBLOCK on what is read: a fifo put under a journal's name must not hold the reader.
struct OpenFlags {
    OpenAs how;
    int flags;
};
constexpr OpenFlags kOpenFlags[] = {
    {OpenAs::Read, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK},
    {OpenAs::ReadWrite, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK},
    {OpenAs::CreateNew, O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC},
    {OpenAs::CreateEmpty, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC},
};

int FlagsOf(OpenAs how) {
    for (const OpenFlags& row : kOpenFlags) {
        if (row.how == how) {
            return row.flags;
        }
    }
    return O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;
}

} // namespace

char PathSeparator() {
    return '/';
}

std::string_view PathSeparators() {
    return "/";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::error_code OpenFile(const std::string& path, OpenAs how, UniqueFd* pFd) {
    pFd->reset(::open(path.c_str(), FlagsOf(how), 0600));
    return pFd->valid() ? std::error_code() : LastErrno();
}

std::error_code WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                                   static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastErrno();
        }
        if (n == 0) {
            return Errno(ENOSPC);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return LastErrno();
        }
        if (got == 0) {
            return Errno(EIO); // shorter than it was a moment ago
        }
        done += static_cast<std::size_t>(got);
    }
    return {};
}

std::error_code SyncData(int fd) {
    return ::fdatasync(fd) == 0 ? std::error_code() : LastErrno();
}

std::error_code Truncate(int fd, std::uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size)) == 0 ? std::error_code() : LastErrno();
}

std::error_code SizeOf(int fd, std::uint64_t* pSize) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return LastErrno();
    }
    *pSize = static_cast<std::uint64_t>(st.st_size);
    return {};
}

std::error_code KeyOf(int fd, FileKey* pKey) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return LastErrno();
    }
    *pKey = FileKey{st.st_dev, st.st_ino, 0};
    return {};
}

std::error_code KeyAt(const std::string& path, FileKey* pKey) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        return LastErrno();
    }
    *pKey = FileKey{st.st_dev, st.st_ino, 0};
    return {};
}

std::string FolderProblem(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        return folder + ": " + ReasonText(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return folder + " is not a folder";
    }
    if (st.st_uid != ::geteuid()) {
        return folder + " belongs to another user";
    }
    if ((st.st_mode & 022) != 0) {
        return folder + " may be changed by other users";
    }
    return {};
}

std::string FileProblem(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return ReasonText(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a plain file";
    }
    if (st.st_uid != ::geteuid()) {
        return "it belongs to another user";
    }
    if ((st.st_mode & 077) != 0) {
        return "other users may read or change it";
    }
    return {};
}

void MakePrivate(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700);
    }
}

std::error_code FolderAt(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return LastErrno();
    }
    return S_ISDIR(st.st_mode) ? std::error_code() : Errno(ENOTDIR);
}

std::error_code MakeOneFolder(const std::string& path) {
    return ::mkdir(path.c_str(), 0700) == 0 ? std::error_code() : LastErrno();
}

// The kernel's rename that refuses to replace, or a second link and the first one gone where
// the file system lacks that rename.
std::error_code MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return LastErrno();
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return LastErrno();
    }
    ::unlink(from.c_str());
    return {};
}

// A new or removed name is on the disk once its folder is synced.
void SyncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

std::error_code RemoveFile(const std::string& path) {
    return ::unlink(path.c_str()) == 0 ? std::error_code() : LastErrno();
}

// Through the one folder reader.
std::error_code ForEachName(const std::string& folder,
                            const std::function<void(int dirFd, const char* pszName)>& visit) {
    const Expected<UniqueFd> fd = OpenFolder(folder.c_str());
    if (!fd) {
        return fd.error().code;
    }
    FolderReader reader(fd->get());
    while (const char* pszName = reader.Next()) {
        if (std::strcmp(pszName, ".") != 0 && std::strcmp(pszName, "..") != 0) {
            visit(fd->get(), pszName);
        }
    }
    return reader.Error();
}

std::error_code RemoveAt(int dirFd, const char* pszName) {
    return ::unlinkat(dirFd, pszName, 0) == 0 ? std::error_code() : LastErrno();
}

std::uint64_t SizeAt(int dirFd, const char* pszName) {
    struct stat st;
    return ::fstatat(dirFd, pszName, &st, AT_SYMLINK_NOFOLLOW) == 0
               ? static_cast<std::uint64_t>(st.st_size)
               : 0;
}

} // namespace tolvane::journal
