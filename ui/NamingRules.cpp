#include "ui/RenameDlg.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RunOptions.h"
#include "engine/RunWords.h"

// The naming rules live in engine/NewNames.h and engine/QualifyingEntry.h as functions of a
// run's options; these members apply them to the form's fields as they stand.

int CRenameDlg::IsListedExtension(CString strExtension) {
    // The list is read anew on each call: the user may have changed it since the last.
    return tolvane::IsListedExtension(GetRunOptions().listedExtensions, strExtension) ? 1 : 0;
}

CString CRenameDlg::FormatNumber(int nNumber, int nLimit) {
    return tolvane::FormatNumber(nNumber, nLimit);
}

CString CRenameDlg::BuildNewBaseName() {
    const tolvane::RunOptions options = GetRunOptions();
    CString strResult = tolvane::NewBaseName(options, m_strCurrentName, m_nNextNumber);
    // The fields keep the pieces as the name carries them.
    m_strPrefix = options.strPrefix;
    m_strSuffix = options.strSuffix;
    m_strCurrentName = tolvane::CurrentNameAsUsed(options, m_strCurrentName);
    return strResult;
}

bool CRenameDlg::IsQualifyingEntry(const tolvane::FolderEntry& entry, const CString& strExtension) {
    return tolvane::IsQualifyingEntry(GetRunOptions(), entry, strExtension);
}

void CRenameDlg::SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength) {
    tolvane::SplitExtension(strName, strExtension, nBaseLength);
}

CString CRenameDlg::BuildExtensionPart(const CString& strExtension) {
    return tolvane::ExtensionPart(GetRunOptions(), strExtension);
}

CString CRenameDlg::BuildNameFormatSummary() {
    return tolvane::NameFormatSummary(GetFormFields(), m_strCurrentName, m_nNextNumber,
                                      m_nNumberLimit);
}

CString CRenameDlg::DottedExtension(const CString& strNewExt) {
    return tolvane::DottedExtension(strNewExt);
}
