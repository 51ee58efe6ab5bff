/*
 * Runs the modal folder picker and steers it through a callback. DoModal blocks while the picker
 * is open; meanwhile the static callback turns lpData back into the object and CallbackProc passes
 * each message to a virtual handler. The handlers answer by sending messages to the picker window.
 * The path buffer and m_strSelectedPath are shared: selection changes write them during the run,
 * and DoModal writes the final choice afterwards.
 */
#include "browse/FolderBrowser.h"

#include "platform/MessageBox.h"
#include "platform/window/Wnd.h"

CFolderBrowser::CFolderBrowser(LPCSTR pszInitialPath, UINT nFlags, CWnd* pOwner)
    : m_bi{}, m_strInitialPath(pszInitialPath), m_szDisplayName{}, m_szPath{},
      m_hBrowseWnd(nullptr) {
    m_bi.hwndOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    m_bi.pidlRoot = nullptr;
    m_bi.pszDisplayName = m_szDisplayName;
    m_bi.lpszTitle = "Current Selection";
    // The status line is what shows the user the path of the highlighted folder.
    m_bi.ulFlags = nFlags | BIF_STATUSTEXT;
    m_bi.lpfn = &CFolderBrowser::BrowseCallbackProc;
    // Comes back as lpData on each callback, which is how the static function finds its object.
    m_bi.lParam = reinterpret_cast<LPARAM>(this);
    m_bi.iImage = 0;
}

CFolderBrowser::~CFolderBrowser() = default;

int CFolderBrowser::DoModal() {
    int nResult = IDOK;
    m_strSelectedPath = m_strInitialPath;
    LPITEMIDLIST pidl = SHBrowseForFolderA(&m_bi);
    // A cancelled picker gives a null pidl; an item with no file system path also ends as
    // IDCANCEL. m_strSelectedPath may then hold the last highlighted folder, so read it only after
    // IDOK.
    if (pidl && SHGetPathFromIDListA(pidl, m_szPath)) {
        m_strSelectedPath = m_szPath;
        nResult = IDOK;
    } else {
        nResult = IDCANCEL;
    }
    // The caller owns the returned list, so it is freed even when the path lookup failed.
    if (pidl) {
        IMalloc* pMalloc = nullptr;
        if (SHGetMalloc(&pMalloc) == S_OK && pMalloc) {
            pMalloc->Free(pidl);
            pMalloc->Release();
        }
    }
    return nResult;
}

CString CFolderBrowser::GetSelectedPath() const {
    return m_strSelectedPath;
}

int CFolderBrowser::BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData) {
    auto* pBrowser = reinterpret_cast<CFolderBrowser*>(lpData);
    return pBrowser->CallbackProc(hwnd, uMsg, lParam);
}

int CFolderBrowser::CallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam) {
    // Stored before the dispatch because the handlers send their messages to this window.
    m_hBrowseWnd = hwnd;
    switch (uMsg) {
    case BFFM_INITIALIZED:
        OnInitialized();
        return 0;
    case BFFM_SELCHANGED:
        OnSelChanged(reinterpret_cast<LPCITEMIDLIST>(lParam));
        return 0;
    case BFFM_VALIDATEFAILEDA:
        return OnValidateFailed(reinterpret_cast<LPCSTR>(lParam));
    default:
        return 0;
    }
}

void CFolderBrowser::OnInitialized() {
    SetSelection(m_strInitialPath);
    SetStatusText(ShortenPath(m_strInitialPath));
}

void CFolderBrowser::OnSelChanged(LPCITEMIDLIST pidl) {
    // A folder without a usable path leaves the buffer empty, and so the status line.
    SHGetPathFromIDListA(pidl, m_szPath);
    m_strSelectedPath = m_szPath;
    SetStatusText(ShortenPath(m_strSelectedPath));
}

int CFolderBrowser::OnValidateFailed(LPCSTR pszText) {
    CString strMessage;
    strMessage.Format("%s is not a valid path.", pszText);
    AfxMessageBox(strMessage, MB_OK, 0);
    // Nonzero keeps the picker open, so the user can correct the name.
    return 1;
}

CString CFolderBrowser::ShortenPath(CString strPath) {
    // The status line is narrow; the cut counts bytes, as the rest of the program does.
    if (strPath.GetLength() > 35) {
        // A 40-byte path becomes 38 bytes; one of exactly 35 stays whole.
        return strPath.Left(35) + "...";
    }
    return strPath;
}

LRESULT CFolderBrowser::SetStatusText(LPCSTR pszText) {
    return SendMessageA(m_hBrowseWnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(pszText));
}

LRESULT CFolderBrowser::SetSelection(LPCSTR pszPath) {
    // TRUE says that the last argument is a path string, not an item list.
    return SendMessageA(m_hBrowseWnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(pszPath));
}
