// The folder listing the rename run walks: every entry of one folder, read whole when the
// folder is opened, in natural order ignoring case (IMG_2 before IMG_10), as a file manager
// shows them. Names are the raw bytes the file system holds.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

#include <vector>

struct FOLDER_ENTRY {
    CString cFileName;      // the entry's name, bytes as stored
    DWORD dwFileAttributes; // FILE_ATTRIBUTE_* bits
};

class CFolderListing {
public:
    CFolderListing() = default;
    ~CFolderListing();
    CFolderListing(const CFolderListing&) = delete;
    CFolderListing& operator=(const CFolderListing&) = delete;

    // Opens the folder (a path with or without its trailing "/"; the empty text is the current
    // folder) and reads all of its entries, "." and ".." included, then sorts them. Returns
    // false, with nothing listed, when the folder cannot be opened or read. The folder stays
    // open until Close() or destruction, so that renames can be made relative to it.
    bool Open(const CString& strFolder);
    void Close();

    bool IsOpen() const { return m_fd >= 0; }
    int GetDirFd() const { return m_fd; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const FOLDER_ENTRY& GetEntry(int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }

private:
    int m_fd = -1;
    std::vector<FOLDER_ENTRY> m_entries;
};

// The natural order of the listing: runs of ASCII digits compare by their value, everything
// else unit by unit ignoring case; names that compare equal that way are ordered by their bytes.
// Returns <0, 0, >0.
int NaturalCompareNoCase(const CString& a, const CString& b);
