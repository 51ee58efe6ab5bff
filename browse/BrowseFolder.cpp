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
    // The picker is not built yet.
}
