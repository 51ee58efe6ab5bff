#include "platform/files/FolderCase.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unordered_set>

namespace tolvane {

namespace {

// File systems that always ignore case, by the type number statfs gives.
constexpr unsigned long kIgnoringCase[] = {
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
};

std::string Swapped(const std::string& name) {
    std::string swapped = name;
    for (char& c : swapped) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20); // ASCII letters differ in bit 5
        }
    }
    return swapped;
}

} // namespace

FolderCase ProbeFolderCase(int dirFd, const std::vector<std::string>& names) {
    // A few looks are enough: the first entry with a letter answers unless it has a twin.
    constexpr int kLooks = 8;
    std::unordered_set<std::string> listed(names.begin(), names.end());
    int nLooks = 0;
    for (const std::string& name : names) {
        std::string swapped = Swapped(name);
        if (swapped == name || name == "." || name == "..") {
            continue;
        }
        if (listed.count(swapped) != 0) {
            return FolderCase::Sensitive; // both spellings are entries
        }
        struct stat st;
        if (::fstatat(dirFd, swapped.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            return FolderCase::Insensitive;
        }
        if (errno == ENOENT) {
            return FolderCase::Sensitive;
        }
        if (++nLooks == kLooks) {
            break;
        }
    }
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) == 0 &&
        std::find(std::begin(kIgnoringCase), std::end(kIgnoringCase),
                  static_cast<unsigned long>(fs.f_type)) != std::end(kIgnoringCase)) {
        return FolderCase::Insensitive;
    }
    return FolderCase::Unknown;
}

} // namespace tolvane
