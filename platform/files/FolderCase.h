// Whether a folder tells names apart that differ only in the case of their letters: the plan
// of a run needs to know which wanted names a file system counts as taken.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

class FolderListing;

enum class FolderCase {
    Sensitive,   // "a.jpg" and "A.JPG" are two names
    Insensitive, // they are one name (FAT, exFAT, and the like)
    Unknown,     // nothing in the folder shows it, and the file system's type does not say
};

// The names of a folder as the caller holds them: the name at index i of nNames.
using NameAt = std::function<std::string_view(std::size_t i)>;

// Looks at the open folder: an entry whose name holds an ASCII letter is looked up under the
// same name with the case of its letters swapped, which only a folder that ignores case finds
// (unless the folder lists that spelling as an entry of its own). Without such an entry, the
// file system decides (FolderQuestions.h): where its type is one known to ignore case, or, on
// Windows, where the folder answers whether it is marked to tell case apart. Changes nothing, and
// copies no name: a run's listing of a million entries is asked as it stands.
FolderCase ProbeFolderCase(int dirFd, std::size_t nNames, const NameAt& nameAt);
FolderCase ProbeFolderCase(int dirFd, const std::vector<std::string>& names);
// The folder of the listing, by the names it has read: the folder is not read again. (Made with
// the road of a listed folder, FolderRoad.cpp, which stands on the listing.)
FolderCase ProbeFolderCase(const FolderListing& listing);

} // namespace tolvane
