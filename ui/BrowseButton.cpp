#include "browse/BrowseFolder.h"
#include "ui/RenameDlg.h"

CString CRenameDlg::StripTrailingBackslash(const char* pszPath) {
    return tolvane::WithoutTrailingSeparator(pszPath);
}

void CRenameDlg::OnBrowseFolder() {
    // The edit's change handler keeps m_strFolder up to date, so no exchange is needed first.
    // The picker reaches folders deeper than the field takes; such a one is refused whole, as a
    // drop is, and the field keeps its folder.
    const std::optional<CString> strChosen = tolvane::BrowseForFolder(m_strFolder);
    if (strChosen && CheckFolderFromOutside(*strChosen)) {
        m_strFolder = *strChosen;
        UpdateData(FALSE);
    }
}
