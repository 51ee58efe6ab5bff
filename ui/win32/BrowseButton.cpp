// The browse button on Windows: the system's folder picker (SHBrowseForFolderW), opened at the
// folder the field names, whose choice goes into the field as a folder from outside does.
#include "platform/files/windows/WideNames.h"
#include "ui/RenameDlg.h"

#include <shlobj.h>

#include <string>

namespace {

// Opens the picker at the folder it is given, once its window is there.
int CALLBACK StartAtFolder(HWND hWnd, UINT uMsg, LPARAM, LPARAM lpData) {
    if (uMsg == BFFM_INITIALIZED && lpData != 0) {
        ::SendMessageW(hWnd, BFFM_SETSELECTIONW, TRUE, lpData);
    }
    return 0;
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

CString CRenameDlg::StripTrailingBackslash(const char* pszPath) {
    // One separator is taken off, but a drive's root keeps its own: "C:" is the drive's current
    // folder, not its root.
    CString strPath(pszPath);
    const int nLength = strPath.GetLength();
    const bool bDriveRoot = nLength == 3 && strPath[1] == ':';
    if (nLength > 0 && IsSeparator(strPath[nLength - 1]) && !bDriveRoot) {
        strPath = strPath.Left(nLength - 1);
    }
    return strPath;
}

void CRenameDlg::OnBrowseFolder() {
    const CString strStart = StripTrailingBackslash(m_strFolder);
    const tolvane::Expected<std::wstring> start = tolvane::Wtf8ToWide(strStart.GetString());
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = StartAtFolder;
    info.lParam = start && !start->empty() ? reinterpret_cast<LPARAM>(start->c_str()) : 0;
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&info);
    if (!pidl) {
        return;
    }
    // The longest path Windows has, so that a folder past MAX_PATH comes back whole.
    std::wstring path(32768, L'\0');
    const BOOL bPath =
        ::SHGetPathFromIDListEx(pidl, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
    ::CoTaskMemFree(pidl);
    if (!bPath) {
        return;
    }
    path.resize(path.find(L'\0'));
    const CString strChosen(tolvane::WideToWtf8(path).c_str());
    if (CheckFolderFromOutside(strChosen)) {
        m_strFolder = strChosen;
        UpdateData(FALSE);
    }
}
