#include "engine/RenamePass.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "platform/files/FolderListing.h"

namespace tolvane {

FolderCase FolderCaseOf(const FolderListing& listing) {
    return ProbeFolderCase(listing);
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
        if (!visit(FileToRename{entry, strTo, nNumber, i})) {
            end.bStopped = true;
            break;
        }
    }
    return end;
}

} // namespace tolvane
