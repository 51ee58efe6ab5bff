// The entries of one folder as Windows lists them: FindFirstFileExW and FindNextFileW, the one
// loop that reads a folder on Windows. Each entry comes with the attributes Windows keeps with
// the file, which the entry test reads as they are: FILE_ATTRIBUTE_HIDDEN (0x2),
// FILE_ATTRIBUTE_SYSTEM (0x4) and FILE_ATTRIBUTE_DIRECTORY (0x10), the same bits the Linux
// listing (FolderListing.h) makes of what a POSIX file system keeps.
#pragma once

#include "platform/Expected.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

struct FoundEntry {
    std::string name;         // WTF-8 (WideNames.h): every name round-trips
    std::uint32_t attributes; // FILE_ATTRIBUTE_* bits, as Windows gives them
};

// Gives each entry of the folder (an absolute path, with or without its trailing "\"; a path
// longer than MAX_PATH too) to visit, in the order Windows hands them out, "." and ".."
// included where the folder has them (a drive's root has not). Only the long name is read,
// never the short one, and in large batches. Says why when the folder cannot be opened, or
// cannot be read to its end (visit has then seen some entries).
Status ForEachFolderEntry(std::string_view folder, const std::function<void(FoundEntry&&)>& visit);

// Every entry of the folder, read whole, in natural order ignoring case (IMG_2 before IMG_10),
// as the Linux listing keeps them.
Expected<std::vector<FoundEntry>> ListFolder(std::string_view folder);

} // namespace tolvane
