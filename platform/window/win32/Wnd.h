// CWnd on Win32: a window object is a handle on the system's window (HWND), and the members the
// dialog code calls are the system's calls on it, the texts UTF-8 in CString and UTF-16 for the
// system. The message maps are the Qt build's (platform/window/MessageMap.h); here the dialog
// procedure dispatches through them (Dialog.cpp).
#pragma once

#include "platform/text/String.h"

// windows.h, with the help commands the help seam takes (HELP_CONTEXT), which it leaves out.
#include "platform/Types.h"

// After the system's types, which it uses.
#include "platform/window/MessageMap.h"

#include <functional>
#include <map>
#include <memory>

class CWnd;
class CDataExchange;

// The command that asks for help (F1), as the framework numbers it.
constexpr UINT ID_HELP = 0xE146;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    int GetDlgCtrlID() const;
    // Binds the object to a window (done by the dialog and by DDX_Control).
    void Attach(HWND hWnd, int nID, CWnd* pOwner);
    CWnd* GetOwnerDialog() const { return m_pOwner; }

    // The control of that number, as an object of its class (CButton, CEdit, CComboBox,
    // CStatic, CProgressCtrl) that this window keeps for as long as it lives, or the member
    // DDX_Control bound to it; null when there is none.
    virtual CWnd* GetDlgItem(int nID) const;
    // Hands out pControl for the control nID from now on (DDX_Control).
    void BindPermanent(int nID, CWnd* pControl);

    void GetWindowText(CString& rString) const;
    CString GetWindowTextString() const;
    void SetWindowText(const char* pszText);
    // The system's answers: whether the window was visible before, and disabled before.
    BOOL ShowWindow(int nCmdShow);
    void UpdateWindow();
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowVisible() const;
    BOOL IsWindowEnabled() const;
    void SetFocus();
    BOOL IsIconic() const;
    void GetClientRect(RECT* pRect) const;

    // Data exchange between the fields and the controls; FALSE when a check failed.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX);
    // True while an exchange runs: notifications it raises are not dispatched.
    bool IsExchanging() const { return m_nExchangeDepth > 0; }

    // The system's SendMessageW to this window: its window procedure (the dialog's, for a
    // dialog) takes it, and the map with it.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A control notification or a command (WM_COMMAND); TRUE when a handler took it.
    virtual BOOL OnCommand(UINT nID, UINT nCode);

    // Asks for the system's default processing of the message being dispatched: the dialog
    // procedure then answers FALSE, and the dialog manager does what it does without us.
    void Default();
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    void OnDestroy();
    // The application's help call (CWinApp::WinHelp).
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // Shows the help of this window, when it has a help of its own: TRUE when it did.
    virtual BOOL OnCommandHelp();

    // Set when a handler asked for the default processing of the message being dispatched.
    bool TakeDefaultRequest() {
        bool b = m_bDefaultRequested;
        m_bDefaultRequested = false;
        return b;
    }

protected:
    // The dialog's windows are gone: the objects made for them go, and the members bound to
    // them are free to be bound again by the next dialog's exchange.
    void ForgetChildren();

    CWnd* m_pOwner = nullptr;
    int m_nExchangeDepth = 0;
    bool m_bDefaultRequested = false;

private:
    // The objects GetDlgItem has made, by window, and the members bound to controls, by number.
    mutable std::map<HWND, std::unique_ptr<CWnd>> m_children;
    std::map<int, CWnd*> m_permanent;
};

// The paint context of a window for the time its WM_PAINT is handled: BeginPaint and EndPaint.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    // Draws the icon's large image with its top left corner at (x, y).
    BOOL DrawIcon(int x, int y, HICON hIcon);

    // While an observer is set, it is told of every icon drawn, where and which.
    static void SetDrawIconObserver(std::function<void(int x, int y, HICON hIcon)> observer);

private:
    CWnd* m_pWnd;
    PAINTSTRUCT m_ps{};
    HDC m_hDC = nullptr;
};
