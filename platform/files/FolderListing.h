// The folder listing the rename run walks: every entry of one folder, read whole when the
// folder is opened, in natural order ignoring case (IMG_2 before IMG_10), as a file manager
// shows them (text::NaturalCompareNoCase). Names are the raw bytes the file system holds (on
// Windows the WTF-8 of its UTF-16 names, windows/WideNames.h, so that every name goes back as it
// came).
#pragma once

#include "platform/Types.h"
#include "platform/files/PageArray.h"
#include "platform/files/UniqueFd.h"
#include "platform/text/NaturalOrder.h"
#include "platform/text/String.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvane {

// Attributes, as the entry test reads them: FILE_ATTRIBUTE_HIDDEN when the name begins with
// "."; FILE_ATTRIBUTE_DIRECTORY for a directory or a link to one; FILE_ATTRIBUTE_SYSTEM for
// anything that is neither a regular file nor a directory once a link is followed (fifos,
// sockets, devices, links that point nowhere); FILE_ATTRIBUTE_NORMAL when none of these holds.
// A file the user may not write is an ordinary file here: whether it can be renamed depends on
// its folder, and the rename reports it if not. On Windows HIDDEN and SYSTEM are the entry's own
// attributes (a leading "." hides nothing there), DIRECTORY is a folder or a reparse point that
// leads to one, and SYSTEM also a reparse point that leads nowhere (windows/FolderEntries.h,
// FolderSearch::KindAttributes); read-only, archive and the rest are left out, as on Linux. No
// other bit is ever set, so that the listing keeps them in one byte.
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
    // folder) and reads all of its entries, "." and ".." included, then sorts them. Returns why,
    // with nothing listed, when the folder cannot be opened or read. The folder stays
    // open until Close() or destruction, so that renames can be made relative to it.
    // whileReading, when given, is called every thousand or so entries read and again in
    // between the steps of the sort, so that a caller on the interface thread can keep its
    // window painted while a large folder is read.
    std::error_code Open(const CString& strFolder, const std::function<void()>& whileReading = {});
    void Close();

    // Reads the same entries one at a time, in the order the file system hands them out, and
    // gives each to visit without keeping any: for a caller that only counts or tests entries,
    // and needs neither their order nor the memory of a whole listing. Says why when the
    // folder cannot be opened, or cannot be read to its end (visit has then seen some entries).
    static std::error_code ForEachEntry(const CString& strFolder,
                                        const std::function<void(const FolderEntry&)>& visit);

    bool IsOpen() const { return m_fd.valid(); }
    int GetDirFd() const { return m_fd.get(); }
    int GetCount() const { return static_cast<int>(m_order.size()); }
    // The name of an entry as the listing holds it (a zero byte follows it): no copy, valid
    // until the listing is closed or opened again.
    std::string_view GetName(int nIndex) const {
        const char* psz = m_names.data() + m_order[static_cast<size_t>(nIndex)];
        return {psz, std::char_traits<char>::length(psz)};
    }
    DWORD GetAttributes(int nIndex) const {
        return static_cast<unsigned char>(m_names[m_order[static_cast<size_t>(nIndex)] - 1]);
    }
    // A copy of an entry, name and attributes. Bind it to a variable or a const reference, not
    // a reference to one of its members: the copy lives as long as the statement otherwise.
    unsigned long long GetInode(int nIndex) const {
        unsigned long long nInode = 0;
        std::memcpy(&nInode, m_names.data() + m_order[static_cast<size_t>(nIndex)] - kEntryHead,
                    sizeof nInode);
        return nInode;
    }
    FolderEntry GetEntry(int nIndex) const {
        return FolderEntry{CString(GetName(nIndex)), GetAttributes(nIndex), GetInode(nIndex)};
    }

private:
    UniqueFd m_fd;
    // Every entry as its inode number (8 bytes), its attributes (one byte), its name and a zero
    // byte, one after the other in the order the file system handed them out: the names of the
    // whole folder in one block, not one allocation each.
    static constexpr size_t kEntryHead = sizeof(unsigned long long) + 1;
    PageArray<char> m_names;
    // Where each entry's name begins in m_names, in natural order.
    PageArray<std::uint32_t> m_order;
};

} // namespace tolvane
