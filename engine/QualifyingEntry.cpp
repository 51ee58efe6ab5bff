#include "engine/QualifyingEntry.h"

#include "platform/files/FolderListing.h"
#include "platform/files/TemporaryName.h"

namespace tolvane {

namespace {

constexpr DWORD kNeverRenamed =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;

} // namespace

EntryRole RoleOfEntry(const FolderEntry& entry) {
    if (IsDotEntry(entry) || (entry.dwFileAttributes & kNeverRenamed) != 0) {
        return EntryRole::NotAFile;
    }
    if (ParseTemporaryName(entry.cFileName.str())) {
        return EntryRole::LeftUnderTemporaryName;
    }
    return EntryRole::File;
}

bool IsListedExtension(const std::vector<CString>& listedExtensions, const CString& strExtension) {
    for (const CString& strItem : listedExtensions) {
        if (strExtension.CompareNoCase(strItem) == 0) {
            return true;
        }
    }
    return false;
}

bool IsInScope(const RunOptions& options, const CString& strExtension) {
    switch (options.scope) {
    case FileScope::AllFiles:
        return true;
    case FileScope::ListedExtensions:
        return IsListedExtension(options.listedExtensions, strExtension);
    case FileScope::Nothing:
        break;
    }
    return false;
}

bool IsQualifyingEntry(const RunOptions& options, const FolderEntry& entry,
                       const CString& strExtension) {
    return RoleOfEntry(entry) == EntryRole::File && IsInScope(options, strExtension);
}

} // namespace tolvane
