#include "engine/QualifyingEntry.h"

#include "platform/files/FolderListing.h"
#include "platform/files/TemporaryName.h"

#include <algorithm>

namespace tolvane {

namespace {

constexpr DWORD kNeverRenamed =
    FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN;

// Whether the name is a temporary name with the token of one of the user's journals.
bool IsRunsTemporaryName(const std::vector<std::string>& tokens, const std::string& name) {
    if (tokens.empty()) {
        return false;
    }
    const std::optional<TemporaryNameParts> parts = ParseTemporaryName(name);
    return parts && std::find(tokens.begin(), tokens.end(), parts->token) != tokens.end();
}

} // namespace

EntryRole RoleOfEntry(const RunOptions& options, const FolderEntry& entry) {
    if (IsDotEntry(entry) || (entry.dwFileAttributes & kNeverRenamed) != 0) {
        return EntryRole::NotAFile;
    }
    if (IsRunsTemporaryName(options.journaledTokens, entry.cFileName.str())) {
        return EntryRole::UnderRunsTemporaryName;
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
    return RoleOfEntry(options, entry) == EntryRole::File && IsInScope(options, strExtension);
}

} // namespace tolvane
