#include "engine/PreviewPlan.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RunChecks.h"
#include "engine/RunJournal.h"
#include "platform/files/FolderListing.h"
#include "platform/files/journal/Store.h"

namespace tolvane {

namespace {

// The counting pass of the run, on the held listing.
int CountQualifying(const FolderListing& listing, const RunOptions& options) {
    int nCount = 0;
    CString strExtension;
    int nBaseLength = 0;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const FolderEntry entry = listing.GetEntry(i);
        if (RoleOfEntry(options, entry) == EntryRole::File) {
            SplitExtension(entry.cFileName, strExtension, nBaseLength);
            nCount += IsInScope(options, strExtension) ? 1 : 0;
        }
    }
    return nCount;
}

PreviewResult Refused(const CString& strText) {
    PreviewResult result;
    result.strRefusal = strText;
    return result;
}

} // namespace

std::shared_ptr<const HeldFolder> HoldFolder(const CString& strFolder) {
    auto held = std::make_shared<HeldFolder>();
    held->strFolder = strFolder;
    held->error = ReadPlanFolder(strFolder, held->folder);
    held->bDrive = !held->error && IsDrivePath(strFolder);
    // Under the lock, for the instant of the reading, as a run reads them: a journal is
    // changed only by the one holding it. Held by another, the reading is a guess, and said to
    // be one.
    const journal::RunLock lock;
    held->bTokensUnsure = lock.LastError().code == journal::JournalError::Busy;
    if (lock.IsHeld() || held->bTokensUnsure) {
        held->journaledTokens = TokensOfJournals();
    }
    return held;
}

PreviewResult WorkOutPreview(const HeldFolder& held, const PreparedRun& request) {
    if (!request.strRefusal.IsEmpty()) {
        return Refused(request.strRefusal);
    }
    if (held.error) {
        return Refused(kFolderNotValidText);
    }
    RunOptions options = request.options;
    options.journaledTokens = held.journaledTokens;
    const int nCount = CountQualifying(held.folder.listing, options);
    if (nCount < 1) {
        return Refused(NoFilesTextFor(request.nFileScope));
    }
    if (request.nFileScope == 0 && held.bDrive) {
        return Refused(kDriveAllFilesText);
    }
    options.nNumberLimit = nCount + options.nStartNumber;
    PreviewResult result;
    result.plan = PlayRenamePlan(held.folder, options, nCount);
    if (held.bTokensUnsure) {
        result.strNote = kPreviewBusyNote;
    }
    return result;
}

} // namespace tolvane
