// CWnd and message maps: a window object is a handle on the Qt widget that shows it, and its
// messages reach handlers through a static table per class, as the dialog code expects.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"
#include "platform/window/MessageMap.h"

#include <functional>
#include <memory>

class CWnd;
class CDataExchange;
class QPainter;

// A device context is the painter of the window that is painting itself.
using HDC = QPainter*;

// System metrics the dialog code asks for.
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
int GetSystemMetrics(int nIndex);

// The command that asks for help (F1).
constexpr UINT ID_HELP = 0xE146;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // The widget behind the window; null while the object is not attached.
    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    int GetDlgCtrlID() const { return m_nID; }
    // Binds the object to a control of a dialog (done by the dialog and by DDX_Control).
    void Attach(HWND hWnd, int nID, CWnd* pOwner);
    CWnd* GetOwnerDialog() const { return m_pOwner; }

    virtual CWnd* GetDlgItem(int nID) const;

    void GetWindowText(CString& rString) const;
    CString GetWindowTextString() const;
    void SetWindowText(const char* pszText);
    BOOL ShowWindow(int nCmdShow);
    // Paints what is out of date in the window now, without waiting for the event loop: for a
    // long task that has just shown something and will not return to the loop for a while.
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

    // Message handling. SendMessage looks the message up in the class's map; messages
    // without an entry get the default processing.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    // A control notification (WM_COMMAND); TRUE when a handler took it.
    virtual BOOL OnCommand(UINT nID, UINT nCode);

    // Default processing of the message in hand.
    void Default();
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnDestroy();
    // The help engine through the framework (the application's own help file).
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // F1 in the window: a top-level window asks the main window for help with the command
    // ID_HELP, which the application's map routes; the focus may be anywhere in the window.
    void OnHelpInfo();
    // Shows the help of this window, when it has a help of its own: TRUE when it did.
    virtual BOOL OnCommandHelp();

    // Set when a handler asked for the default processing of the message being dispatched.
    bool TakeDefaultRequest() {
        bool b = m_bDefaultRequested;
        m_bDefaultRequested = false;
        return b;
    }

protected:
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    int m_nID = 0;
    CWnd* m_pOwner = nullptr;
    int m_nExchangeDepth = 0;
    bool m_bDefaultRequested = false;
    UINT m_nCurrentMessage = 0;
};

// The paint context of a window, for the time its WM_PAINT is handled: it draws on the
// window. Made at any other time it draws nothing, as there is nothing to be painted.
class CPaintDC {
public:
    explicit CPaintDC(CWnd* pWnd);
    ~CPaintDC();
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    // Null when the context draws nothing.
    HDC GetSafeHdc() const { return m_pPainter.get(); }
    // Draws the icon's large image with its top left corner at (x, y).
    BOOL DrawIcon(int x, int y, HICON hIcon);

    // While an observer is set, it is told of every icon drawn, where and which, whether or
    // not the context can draw.
    static void SetDrawIconObserver(std::function<void(int x, int y, HICON hIcon)> observer);

private:
    CWnd* m_pWnd;
    std::unique_ptr<QPainter> m_pPainter;
};
