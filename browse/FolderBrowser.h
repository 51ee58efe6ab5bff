// CFolderBrowser: the program's own class around the folder picker. It opens the picker at a
// folder, keeps the picker's status line showing the highlighted path, and hands back the
// path of the folder the user chose.
#pragma once

#include "platform/Types.h"
#include "platform/shell/FolderPicker.h"
#include "platform/text/String.h"

class CWnd;

class CFolderBrowser {
public:
    // pszInitialPath may be null (no folder to select); pOwner may be null (no owner window).
    CFolderBrowser(LPCSTR pszInitialPath, UINT nFlags, CWnd* pOwner);
    virtual ~CFolderBrowser();

    // m_bi points into the object itself, so it stays where it was made.
    CFolderBrowser(const CFolderBrowser&) = delete;
    CFolderBrowser& operator=(const CFolderBrowser&) = delete;

    // IDOK (1) when a folder was chosen and its path is in m_strSelectedPath, IDCANCEL (2)
    // otherwise.
    virtual int DoModal();
    CString GetSelectedPath() const;

    // The picker's callback; lpData is the CFolderBrowser whose picker is open.
    static int BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

    virtual void OnInitialized();
    virtual void OnSelChanged(LPCITEMIDLIST pidl);
    virtual int OnValidateFailed(LPCSTR pszText);
    virtual int CallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam);

    // The status-line form of a path: at most 35 bytes, then "...".
    static CString ShortenPath(CString strPath);
    // Only while a callback runs, when m_hBrowseWnd is the open picker.
    LRESULT SetStatusText(LPCSTR pszText);
    LRESULT SetSelection(LPCSTR pszPath);

    BROWSEINFOA m_bi;
    CString m_strInitialPath;
    CString m_strSelectedPath;
    char m_szDisplayName[MAX_PATH];
    char m_szPath[MAX_PATH];
    HWND m_hBrowseWnd;
};
