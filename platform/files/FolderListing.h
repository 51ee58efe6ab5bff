// The folder listing the rename run walks: every entry of one folder, read whole when the
// folder is opened, in natural order ignoring case (IMG_2 before IMG_10), as a file manager
// shows them (text::NaturalCompareNoCase). Names are the raw bytes the file system holds.
#pragma once

#include "platform/Types.h"
#include "platform/text/NaturalOrder.h"
#include "platform/text/String.h"

#include <functional>
#include <string_view>
#include <vector>

namespace tolvane {

// Attributes, as the entry test reads them: FILE_ATTRIBUTE_HIDDEN when the name begins with
// "."; FILE_ATTRIBUTE_DIRECTORY for a directory or a link to one; FILE_ATTRIBUTE_SYSTEM for
// anything that is neither a regular file nor a directory once a link is followed (fifos,
// sockets, devices, links that point nowhere); FILE_ATTRIBUTE_NORMAL when none of these holds.
// A file the user may not write is an ordinary file here: whether it can be renamed depends on
// its folder, and the rename reports it if not.
struct FolderEntry {
    CString cFileName;      // the entry's name, bytes as stored
    DWORD dwFileAttributes; // FILE_ATTRIBUTE_* bits
    // The inode number as the folder lists it (the journal of a run finds files again by it);
    // 0 when the file system gives none.
    unsigned long long nInode = 0;
};

// Whether a name is "." or "..", the folder itself or its parent: a test every entry of a run
// goes through, so it looks at the length first.
inline bool IsDotName(std::string_view name) {
    return (name.size() == 1 || name.size() == 2) && name[0] == '.' &&
           (name.size() == 1 || name[1] == '.');
}
inline bool IsDotEntry(const FolderEntry& entry) {
    return IsDotName(entry.cFileName.str());
}

class FolderListing {
public:
    FolderListing() = default;
    ~FolderListing();
    FolderListing(const FolderListing&) = delete;
    FolderListing& operator=(const FolderListing&) = delete;

    // Opens the folder (a path with or without its trailing "/"; the empty text is the current
    // folder) and reads all of its entries, "." and ".." included, then sorts them. Returns
    // false, with nothing listed, when the folder cannot be opened or read. The folder stays
    // open until Close() or destruction, so that renames can be made relative to it.
    // whileReading, when given, is called every thousand or so entries read and again in
    // between the steps of the sort, so that a caller on the interface thread can keep its
    // window painted while a large folder is read.
    bool Open(const CString& strFolder, const std::function<void()>& whileReading = {});
    void Close();

    // Reads the same entries one at a time, in the order the file system hands them out, and
    // gives each to visit without keeping any: for a caller that only counts or tests entries,
    // and needs neither their order nor the memory of a whole listing. False when the folder
    // cannot be opened, or cannot be read to its end (visit has then seen some entries).
    static bool ForEachEntry(const CString& strFolder,
                             const std::function<void(const FolderEntry&)>& visit);

    bool IsOpen() const { return m_fd >= 0; }
    int GetDirFd() const { return m_fd; }
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    const FolderEntry& GetEntry(int nIndex) const { return m_entries[static_cast<size_t>(nIndex)]; }

private:
    int m_fd = -1;
    std::vector<FolderEntry> m_entries;
};

} // namespace tolvane
