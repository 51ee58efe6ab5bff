#include "platform/files/FolderCase.h"

#include "platform/files/FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace tolvane {

namespace {

// File systems that always ignore case, by the type number statfs gives.
constexpr unsigned long kIgnoringCase[] = {
    0x4d44,     // FAT (msdos, vfat)
    0x2011BAB0, // exFAT
};

std::string Swapped(std::string_view name) {
    std::string swapped(name);
    for (char& c : swapped) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            c = static_cast<char>(c ^ 0x20); // ASCII letters differ in bit 5
        }
    }
    return swapped;
}

bool IsListed(std::string_view name, std::size_t nNames, const NameAt& nameAt) {
    for (std::size_t i = 0; i < nNames; ++i) {
        if (nameAt(i) == name) {
            return true;
        }
    }
    return false;
}

} // namespace

FolderCase ProbeFolderCase(int dirFd, std::size_t nNames, const NameAt& nameAt) {
    // A few looks are enough: the first entry with a letter answers unless it has a twin.
    constexpr int kLooks = 8;
    int nLooks = 0;
    for (std::size_t i = 0; i < nNames && nLooks < kLooks; ++i) {
        const std::string_view name = nameAt(i);
        const std::string swapped = Swapped(name);
        if (swapped == name || name == "." || name == "..") {
            continue;
        }
        // The system is asked first: a spelling it does not find is no entry, so the listing
        // is searched (once, through every name) only when the system finds it.
        struct stat st;
        const bool bFound = ::fstatat(dirFd, swapped.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        const int err = bFound ? 0 : errno;
        if (err == ENOENT) {
            return FolderCase::Sensitive;
        }
        if (IsListed(swapped, nNames, nameAt)) {
            return FolderCase::Sensitive; // both spellings are entries
        }
        if (bFound) {
            return FolderCase::Insensitive;
        }
        ++nLooks;
    }
    struct statfs fs;
    if (::fstatfs(dirFd, &fs) == 0 &&
        std::find(std::begin(kIgnoringCase), std::end(kIgnoringCase),
                  static_cast<unsigned long>(fs.f_type)) != std::end(kIgnoringCase)) {
        return FolderCase::Insensitive;
    }
    return FolderCase::Unknown;
}

FolderCase ProbeFolderCase(int dirFd, const std::vector<std::string>& names) {
    return ProbeFolderCase(dirFd, names.size(),
                           [&names](std::size_t i) -> std::string_view { return names[i]; });
}

FolderCase ProbeFolderCase(const FolderListing& listing) {
    return ProbeFolderCase(
        listing.GetDirFd(), static_cast<std::size_t>(listing.GetCount()),
        [&listing](std::size_t i) { return listing.GetName(static_cast<int>(i)); });
}

} // namespace tolvane
