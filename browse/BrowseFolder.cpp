#include "browse/FolderBrowser.h"
#include "engine/RenameDlg.h"

CString CRenameDlg::StripTrailingBackslash(const char* pszPath) {
    // Our folder separator is "/"; only one is taken off.
    CString strPath(pszPath);
    if (strPath.Right(1) == "/") {
        strPath = strPath.Left(strPath.GetLength() - 1);
    }
    return strPath;
}

void CRenameDlg::OnBrowseFolder() {
    // The edit's change handler keeps m_strFolder up to date, so no exchange is needed first.
    // The root "/" comes out empty: the picker then stays at its top, which is the root.
    CString strInitialPath = StripTrailingBackslash(m_strFolder);
    CFolderBrowser browser(strInitialPath, BIF_RETURNONLYFSDIRS, nullptr);
    if (browser.DoModal() == IDOK) {
        m_strFolder = browser.GetSelectedPath();
        UpdateData(FALSE);
    }
}
