#include "engine/RenameDlg.h"

#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RunOptions.h"

// The naming rules live in engine/NewNames.h and engine/QualifyingEntry.h as functions of a
// run's options; these members apply them to the form's fields as they stand.

int CRenameDlg::IsListedExtension(CString strExtension) {
    // The list is read anew on each call: the user may have changed it since the last.
    return tolvane::IsListedExtension(tolvane::OptionsFromDialog(*this).listedExtensions,
                                      strExtension)
               ? 1
               : 0;
}

CString CRenameDlg::FormatNumber(int nNumber, int nLimit) {
    return tolvane::FormatNumber(nNumber, nLimit);
}

CString CRenameDlg::BuildNewBaseName() {
    const tolvane::RunOptions options = tolvane::OptionsFromDialog(*this);
    CString strResult = tolvane::NewBaseName(options, m_strCurrentName, m_nNextNumber);
    // The fields keep the pieces as the name carries them.
    m_strPrefix = options.strPrefix;
    m_strSuffix = options.strSuffix;
    m_strCurrentName = tolvane::CurrentNameAsUsed(options, m_strCurrentName);
    return strResult;
}

bool CRenameDlg::IsQualifyingEntry(const tolvane::FolderEntry& entry, const CString& strExtension) {
    return tolvane::IsQualifyingEntry(tolvane::OptionsFromDialog(*this), entry, strExtension);
}

void CRenameDlg::SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength) {
    tolvane::SplitExtension(strName, strExtension, nBaseLength);
}

CString CRenameDlg::BuildExtensionPart(const CString& strExtension) {
    return tolvane::ExtensionPart(tolvane::OptionsFromDialog(*this), strExtension);
}

CString CRenameDlg::BuildNameFormatSummary() {
    CString strSummary;
    if (m_strPrefix != "") {
        strSummary = m_strPrefix + " + ";
    }
    if (m_bUseCurrentName == 1) {
        strSummary += m_strCurrentName + " + ";
    }
    if (m_bAutoNumber == 1) {
        strSummary += FormatNumber(m_nNextNumber, m_nNumberLimit) + " + ";
    }
    if (m_strSuffix != "") {
        strSummary += m_strSuffix;
    } else {
        strSummary = strSummary.Left(strSummary.GetLength() - 3);
    }
    return strSummary;
}

CString CRenameDlg::DottedExtension(const CString& strNewExt) {
    CString strDotted = strNewExt;
    strDotted.TrimLeft();
    strDotted.TrimRight();
    if (!strDotted.IsEmpty() && strDotted[0] != '.') {
        strDotted = CString(".") + strDotted;
    }
    return strDotted;
}
