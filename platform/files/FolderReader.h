// Reading the entries of an open folder: the one loop that the listing, the rename's case-only
// check and the folder picker share (readdir on Linux, FindFirstFileExW on Windows), and the one
// place that says what an entry is (hidden, a directory, or something that is not a file), a
// symbolic link counting as what it points to. Each system has its own source for it
// (FolderReader.cpp, windows/FolderReader.cpp); this header is the same for both.
#pragma once

#include "platform/Expected.h"
#include "platform/Types.h"
#include "platform/files/UniqueFd.h"

#include <memory>
#include <system_error>

namespace tolvane {

// Opens a folder (a path with or without its trailing "/", or "\" on Windows; the empty text is
// the current folder) for reading its entries and for calls relative to it; what the system said
// when it cannot be opened. On Windows the folder cannot be renamed or removed while it is open,
// so that its path names it as long as the descriptor lives (windows/FolderHandle.h).
Expected<UniqueFd> OpenFolder(const char* pszPath);

class FolderReader {
public:
    // Reads the folder open at dirFd from its first entry, through a descriptor of its own:
    // dirFd stays the caller's, open. When that fails, Error() says why from the start.
    explicit FolderReader(int dirFd);
    ~FolderReader();
    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The name of the next entry, "." and ".." included, in the order the file system hands
    // them out; null at the end, or when reading fails (Error() then tells).
    const char* Next();
    // Why the folder could not be read to its end; empty while it can.
    std::error_code Error() const { return m_error; }

    // FILE_ATTRIBUTE_* of the entry Next gave last (see FolderEntry). Costs a stat only for a
    // link, or where the file system does not say the type (a call on Windows only for a
    // reparse point). Call it only when needed.
    DWORD Attributes() const;
    // The inode number of that entry as the folder lists it; 0 when the file system names none,
    // and always 0 on Windows, whose listing gives no file id (a run takes each file's identity
    // by its name, FileIdentity.h).
    unsigned long long Inode() const;

private:
    struct State; // the system's own: a directory stream on Linux, a search on Windows
    int m_dirFd;
    std::unique_ptr<State> m_pState;
    std::error_code m_error;
};

} // namespace tolvane
