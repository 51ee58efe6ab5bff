#include "engine/RenamePass.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "platform/files/FolderListing.h"

#include <string>
#include <vector>

namespace tolvane {

FolderCase FolderCaseOf(const FolderListing& listing) {
    std::vector<std::string> names;
    names.reserve(static_cast<size_t>(listing.GetCount()));
    for (int i = 0; i < listing.GetCount(); ++i) {
        names.emplace_back(listing.GetName(i));
    }
    return ProbeFolderCase(listing.GetDirFd(), names);
}

WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options, int nCount,
                            const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit) {
    WalkEnd end;
    CString strExtension;
    int nBaseLength = 0;
    for (int i = 0; i < listing.GetCount() && end.nVisited < nCount; ++i) {
        const FolderEntry& entry = listing.GetEntry(i);
        if (RoleOfEntry(options, entry) != EntryRole::File) {
            continue;
        }
        onStep();
        SplitExtension(entry.cFileName, strExtension, nBaseLength);
        if (!IsInScope(options, strExtension)) {
            continue;
        }
        const int nNumber = options.nStartNumber + end.nVisited;
        const CString strTo = NewFileName(options, entry.cFileName, nNumber);
        ++end.nVisited;
        end.nLast = i;
        if (!visit(FileToRename{entry, strTo, nNumber})) {
            end.bStopped = true;
            break;
        }
    }
    return end;
}

} // namespace tolvane
