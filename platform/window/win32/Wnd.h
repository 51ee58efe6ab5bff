// CWnd on Win32: a window object is a handle on the system's window (HWND), and the members the
// dialog code calls are the system's calls on it, the texts UTF-8 in CString and UTF-16 for the
// system. The first members of the framework on Win32; the message maps are not here yet.
#pragma once

#include "platform/text/String.h"

#include <windows.h>

#include <map>
#include <memory>

class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The control of that number, as an object this window keeps for as long as it lives; null
    // when there is none.
    CWnd* GetDlgItem(int nID) const;

    void GetWindowText(CString& rString) const;
    void SetWindowText(const char* pszText);
    // The system's answers: whether the window was visible before, and disabled before.
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;

private:
    // The objects GetDlgItem has handed out, by window.
    mutable std::map<HWND, std::unique_ptr<CWnd>> m_children;
};
