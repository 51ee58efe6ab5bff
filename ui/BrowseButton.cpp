#include "browse/BrowseFolder.h"
#include "ui/RenameDlg.h"

CString CRenameDlg::StripTrailingBackslash(const char* pszPath) {
    return tolvane::WithoutTrailingSeparator(pszPath);
}

void CRenameDlg::OnBrowseFolder() {
    // The edit's change handler keeps m_strFolder up to date, so no exchange is needed first.
    if (const std::optional<CString> strChosen = tolvane::BrowseForFolder(m_strFolder)) {
        m_strFolder = *strChosen;
        UpdateData(FALSE);
    }
}
