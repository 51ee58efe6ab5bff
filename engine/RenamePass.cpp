#include "engine/RenameDlg.h"

#include "engine/TemporaryNames.h"

#include "platform/files/FolderListing.h"

bool CRenameDlg::ForEachFileToRename(
    const tolvane::FolderListing& listing, int nCount, const std::function<void()>& onStep,
    const std::function<bool(const tolvane::FolderEntry& entry, const CString& strTo)>& visit) {
    int nRenamed = 0;
    CString strExtension;
    int nBaseLength = 0;
    CString strTo;
    for (int i = 0; i < listing.GetCount() && nRenamed < nCount; ++i) {
        const tolvane::FolderEntry& entry = listing.GetEntry(i);
        const CString& strName = entry.cFileName;
        if (tolvane::IsDotEntry(entry)) {
            continue;
        }
        SplitExtension(strName, strExtension, nBaseLength);
        // A file a run left under a temporary name is not to be renamed by that name.
        if ((entry.dwFileAttributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN)) ||
            tolvane::IsLeftUnderTemporaryName(entry)) {
            continue;
        }
        onStep();
        if (!(m_nFileScope == 0 || (m_nFileScope == 1 && IsListedExtension(strExtension) == 1))) {
            continue;
        }
        if (m_bChangeExt != 0) {
            strExtension = m_strNewExtDotted;
        }
        // Left(nBaseLength), written into the field's own buffer.
        m_strCurrentName.str().assign(strName.str(), 0, static_cast<size_t>(nBaseLength));
        strTo = BuildNewBaseName();
        strTo += BuildExtensionPart(strExtension);
        bool bGoOn = visit(entry, strTo);
        // A rename that failed still uses up its number and counts toward the bound.
        ++m_nNextNumber;
        ++nRenamed;
        if (!bGoOn) {
            return false;
        }
    }
    return true;
}
