#include "browse/BrowseFolder.h"

#include "browse/FolderBrowser.h"

namespace tolvane {

CString WithoutTrailingSeparator(const char* pszPath) {
    // Our folder separator is "/"; only one is taken off.
    CString strPath(pszPath);
    if (strPath.Right(1) == "/") {
        strPath = strPath.Left(strPath.GetLength() - 1);
    }
    return strPath;
}

std::optional<CString> BrowseForFolder(const CString& strFolder) {
    // The root "/" comes out empty: the picker then stays at its top, which is the root.
    const CString strInitialPath = WithoutTrailingSeparator(strFolder);
    CFolderBrowser browser(strInitialPath, BIF_RETURNONLYFSDIRS, nullptr);
    if (browser.DoModal() != IDOK) {
        return std::nullopt;
    }
    return browser.GetSelectedPath();
}

} // namespace tolvane
