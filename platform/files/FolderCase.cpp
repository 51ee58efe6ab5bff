#include "platform/files/FolderCase.h"

#include "platform/files/FolderQuestions.h"

namespace tolvane {

namespace {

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
        const std::error_code error = LookUpEntry(dirFd, swapped);
        const bool bFound = !error;
        if (error == std::errc::no_such_file_or_directory) {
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
    return CaseByFileSystem(dirFd);
}

FolderCase ProbeFolderCase(int dirFd, const std::vector<std::string>& names) {
    return ProbeFolderCase(dirFd, names.size(),
                           [&names](std::size_t i) -> std::string_view { return names[i]; });
}

} // namespace tolvane
