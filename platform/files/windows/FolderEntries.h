// The entries of one folder as Windows lists them: FindFirstFileExW and FindNextFileW, the one
// loop that reads a folder on Windows. Each entry comes with the attributes Windows keeps with
// the file, which the entry test reads as they are: FILE_ATTRIBUTE_HIDDEN (0x2),
// FILE_ATTRIBUTE_SYSTEM (0x4) and FILE_ATTRIBUTE_DIRECTORY (0x10), the same bits the Linux
// listing (FolderListing.h) makes of what a POSIX file system keeps.
#pragma once

#include "platform/Expected.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvane {

struct FoundEntry {
    std::string name;         // WTF-8 (WideNames.h): every name round-trips
    std::uint32_t attributes; // FILE_ATTRIBUTE_* bits, as Windows gives them
};

// The one loop that reads a folder on Windows, an entry at a time: FindFirstFileExW at the basic
// level (the long name only, never the short one) with the large fetch (many entries to a request
// of the file system, which counts on a folder of 100,000 files and on a share, where each
// request is a round trip), then FindNextFileW. "." and ".." come where the folder has them (a
// drive's root has not).
class FolderSearch {
public:
    // Starts reading the folder at extendedFolder, its extended-length path (\\?\C:\...), with
    // or without its trailing "\".
    explicit FolderSearch(std::wstring extendedFolder);
    ~FolderSearch();
    FolderSearch(const FolderSearch&) = delete;
    FolderSearch& operator=(const FolderSearch&) = delete;

    // The next entry, in the order Windows hands them out, valid until the next call; null at
    // the end, or when reading fails (Failure() then says why).
    const FoundEntry* Next();
    // Why the folder could not be read to its end; empty while it can.
    std::error_code Failure() const { return m_error; }

    // What the entry Next gave last is for the entry test, in the bits it reads: its own
    // FILE_ATTRIBUTE_HIDDEN and FILE_ATTRIBUTE_SYSTEM, and FILE_ATTRIBUTE_DIRECTORY for a
    // folder; FILE_ATTRIBUTE_NORMAL (0x80) when none of these holds. A reparse point (a symbolic
    // link, a junction, a file of a cloud or deduplicated store) counts as what it leads to, as a
    // link does on Linux: a folder is a folder, a file a file, and one that leads nowhere
    // Windows can open is FILE_ATTRIBUTE_SYSTEM, not a file to rename. Only a reparse point
    // costs a call; the rest is what the listing gave.
    std::uint32_t KindAttributes() const;

private:
    struct FindData; // WIN32_FIND_DATAW, which this header leaves to the source
    std::wstring m_folder;
    void* m_handle;
    std::unique_ptr<FindData> m_pData;
    bool m_bPending = false; // the entry FindFirstFileExW gave is still to be handed out
    FoundEntry m_entry;
    std::error_code m_error;
};

// Gives each entry of the folder (an absolute path, with or without its trailing "\"; a path
// longer than MAX_PATH too) to visit, in the order Windows hands them out, "." and ".."
// included where the folder has them (a drive's root has not), through FolderSearch. Says why
// when the folder cannot be opened, or cannot be read to its end (visit has then seen some
// entries).
Status ForEachFolderEntry(std::string_view folder, const std::function<void(FoundEntry&&)>& visit);

// Every entry of the folder, read whole, in natural order ignoring case (IMG_2 before IMG_10),
// as the Linux listing keeps them.
Expected<std::vector<FoundEntry>> ListFolder(std::string_view folder);

} // namespace tolvane
