// The browse button on Windows: the system's folder picker (SHBrowseForFolderW) under the title
// "Current Selection", opened at the folder the field names, its status line showing the path of
// the highlighted folder and its OK offered only for a folder with a path; the choice goes into
// the field as a folder from outside does.
#include "platform/files/windows/WideNames.h"
#include "ui/RenameDlg.h"

#include <shlobj.h>

#include <string>

namespace {

// The longest path Windows has, so that a folder past MAX_PATH comes back whole.
constexpr DWORD kLongestPath = 32768;

// The status line is narrow: a longer path shows its first 35 characters and "...". The cut
// does not split a character written as two UTF-16 units.
constexpr size_t kStatusLength = 35;

std::wstring ShortenPath(std::wstring path) {
    if (path.size() <= kStatusLength) {
        return path;
    }
    size_t nCut = kStatusLength;
    if (IS_HIGH_SURROGATE(path[nCut - 1])) {
        --nCut;
    }
    return path.substr(0, nCut) + L"...";
}

// The file-system path of an item of the picker; empty for one without (the computer, the
// network).
std::wstring PathOfItem(PCIDLIST_ABSOLUTE pidl) {
    std::wstring path(kLongestPath, L'\0');
    if (pidl == nullptr ||
        !::SHGetPathFromIDListEx(pidl, path.data(), kLongestPath, GPFIDL_DEFAULT)) {
        return {};
    }
    path.resize(path.find(L'\0'));
    return path;
}

void SetStatusText(HWND hPicker, const std::wstring& text) {
    ::SendMessageW(hPicker, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

// The folder the picker opens at, and whether the shell has said that a folder was highlighted
// since the last try to select it.
struct PickerStart {
    std::wstring folder;
    bool bSelected = false;
};

// Wine looks for the folder in the tree by comparing item lists byte for byte, the times of the
// folders on the way included: one that changes between the parse of the path and the listing
// of its parent (another program making a file in it) fails the selection, which the next try
// finds. Windows selects at the first try.
constexpr int kSelectionTries = 3;

// Once its window is there: the folder it was opened at is selected and shown in the status
// line (an empty start leaves the shell's own selection). Each highlighted folder then shows its
// path there, and OK is offered only where there is one.
int CALLBACK BrowseCallback(HWND hPicker, UINT uMsg, LPARAM lParam, LPARAM lpData) {
    auto* pStart = reinterpret_cast<PickerStart*>(lpData);
    if (uMsg == BFFM_INITIALIZED) {
        for (int i = 0; i < kSelectionTries && !pStart->folder.empty(); ++i) {
            pStart->bSelected = false;
            ::SendMessageW(hPicker, BFFM_SETSELECTIONW, TRUE,
                           reinterpret_cast<LPARAM>(pStart->folder.c_str()));
            if (pStart->bSelected) {
                break;
            }
        }
        SetStatusText(hPicker, ShortenPath(pStart->folder));
    } else if (uMsg == BFFM_SELCHANGED) {
        pStart->bSelected = true;
        const std::wstring path = PathOfItem(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam));
        SetStatusText(hPicker, ShortenPath(path));
        ::SendMessageW(hPicker, BFFM_ENABLEOK, 0, path.empty() ? FALSE : TRUE);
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
    const tolvane::Expected<std::wstring> wideStart = tolvane::Wtf8ToWide(strStart.GetString());
    PickerStart start{wideStart ? *wideStart : std::wstring()};
    BROWSEINFOW info{};
    info.hwndOwner = m_hWnd;
    info.lpszTitle = L"Current Selection";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(&start);
    PIDLIST_ABSOLUTE pidl = ::SHBrowseForFolderW(&info);
    if (!pidl) {
        return;
    }
    const std::wstring path = PathOfItem(pidl);
    ::CoTaskMemFree(pidl);
    if (path.empty()) {
        return;
    }
    const CString strChosen(tolvane::WideToWtf8(path).c_str());
    if (CheckFolderFromOutside(strChosen)) {
        m_strFolder = strChosen;
        UpdateData(FALSE);
    }
}
