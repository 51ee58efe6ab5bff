#include "platform/files/FolderQuestions.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace tolvane {

namespace {

// File systems that always ignore case, by the type number statfs gives.
constexpr unsigned long kIgnoringCase[] = {
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
};

} // namespace

std::error_code LookUpEntry(int dirFd, const std::string& name) {
    struct stat st;
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
               ? std::error_code()
               : std::error_code(errno, std::generic_category());
}

bool SameEntryIn(int dirFd, const std::string& a, const std::string& b) {
    struct stat sa;
    struct stat sb;
    return ::fstatat(dirFd, a.c_str(), &sa, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(dirFd, b.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The one question only a full read of the folder answers on a file system that ignores case.
bool SpeltExactlyIn(int dirFd, const std::string& name) {
    FolderReader reader(dirFd);
    while (const char* pszName = reader.Next()) {
        if (name == pszName) {
            return true;
        }
    }
    return static_cast<bool>(reader.Error()); // unsure: as good as taken
}

FolderCase CaseByFileSystem(int dirFd) {
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) == 0 &&
        std::find(std::begin(kIgnoringCase), std::end(kIgnoringCase),
                  static_cast<unsigned long>(fs.f_type)) != std::end(kIgnoringCase)) {
        return FolderCase::Insensitive;
    }
    return FolderCase::Unknown;
}

size_t FolderNameMax(int dirFd) {
    long n = ::fpathconf(dirFd, _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

} // namespace tolvane
