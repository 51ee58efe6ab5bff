// Whether a folder tells names apart that differ only in the case of their letters: the plan
// of a run needs to know which wanted names a file system counts as taken.
#pragma once

#include <string>
#include <vector>

namespace tolvane {

enum class FolderCase {
    Sensitive,   // "a.jpg" and "A.JPG" are two names
    Insensitive, // they are one name (FAT, exFAT, and the like)
    Unknown,     // nothing in the folder shows it, and the file system's type does not say
};

// Looks at the open folder: an entry whose name holds an ASCII letter is looked up under the
// same name with the case of its letters swapped, which only a folder that ignores case finds
// (unless the folder lists that spelling as an entry of its own). Without such an entry, the
// file system's type decides, where it is one known to ignore case. Changes nothing.
FolderCase ProbeFolderCase(int dirFd, const std::vector<std::string>& names);

} // namespace tolvane
