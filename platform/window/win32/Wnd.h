// CWnd on Win32: a window object is a handle on the system's window (HWND), and the members the
// dialog code calls are the system's calls on it, the texts UTF-8 in CString and UTF-16 for the
// system. The message maps are the Qt build's (the same macros, entries and handler signatures),
// so that the dialog code's maps compile on both; here the dialog procedure dispatches through
// them (Dialog.cpp).
#pragma once

#include "platform/text/String.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>

class CWnd;
class CDataExchange;

// The command that asks for help (F1), as the framework numbers it.
constexpr UINT ID_HELP = 0xE146;

struct AFX_MSGMAP;

// What has a message map: the windows (and, later, the application).
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();
    // Calls the handler that the map gives for the command (or control notification) nID with
    // the code nCode: TRUE when there was one.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode);
};

// How a handler of a message map entry is called.
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,  // void (void): commands, WM_PAINT, WM_DESTROY
    AfxSig_vwl, // void (UINT, LPARAM): WM_SYSCOMMAND
    AfxSig_hv,  // HCURSOR (void): WM_QUERYDRAGICON
};

// Commands may be handled by any target; window messages only by windows.
using AFX_PMSG_VV = void (CCmdTarget::*)();
using AFX_PMSG_VWL = void (CWnd::*)(UINT, LPARAM);
using AFX_PMSG_HV = HCURSOR (CWnd::*)();

struct AFX_MSGMAP_ENTRY {
    UINT nMessage; // WM_COMMAND or a window message
    UINT nCode;    // notification code of WM_COMMAND entries
    UINT nID;      // control number of WM_COMMAND entries
    UINT nSig;     // AfxSig
    AFX_PMSG_VV pfnVV = nullptr;
    AFX_PMSG_VWL pfnVWL = nullptr;
    AFX_PMSG_HV pfnHV = nullptr;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                              \
        using ThisClass [[maybe_unused]] = theClass; /* unused by maps of ON_COMMAND alone */      \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, AfxSig_end, nullptr, nullptr, nullptr }                                             \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};  \
    return &messageMap;                                                                            \
    }

#define ON_CONTROL_VV(code, id, memberFxn)                                                         \
    {WM_COMMAND,                                                                                   \
     static_cast<UINT>(code),                                                                      \
     static_cast<UINT>(id),                                                                        \
     AfxSig_vv,                                                                                    \
     static_cast<AFX_PMSG_VV>(&ThisClass::memberFxn),                                              \
     nullptr,                                                                                      \
     nullptr},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL_VV(BN_CLICKED, id, memberFxn)
// A command of a menu entry or a key, bound to a handler named with its class, as in
// ON_COMMAND(ID_HELP, CWinApp::OnHelp).
#define ON_COMMAND(id, memberFxn)                                                                  \
    {WM_COMMAND, 0,      static_cast<UINT>(id), AfxSig_vv, static_cast<AFX_PMSG_VV>(&memberFxn),   \
     nullptr,    nullptr},
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL_VV(EN_CHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL_VV(CBN_DBLCLK, id, memberFxn)
#define ON_WM_PAINT()                                                                              \
    {WM_PAINT, 0, 0, AfxSig_vv, static_cast<AFX_PMSG_VV>(&ThisClass::OnPaint), nullptr, nullptr},
#define ON_WM_DESTROY()                                                                            \
    {WM_DESTROY, 0,      0, AfxSig_vv, static_cast<AFX_PMSG_VV>(&ThisClass::OnDestroy),            \
     nullptr,    nullptr},
#define ON_WM_SYSCOMMAND()                                                                         \
    {                                                                                              \
        WM_SYSCOMMAND, 0,       0,                                                                 \
        AfxSig_vwl,    nullptr, static_cast<AFX_PMSG_VWL>(&ThisClass::OnSysCommand),               \
        nullptr},
#define ON_WM_QUERYDRAGICON()                                                                      \
    {WM_QUERYDRAGICON,                                                                             \
     0,                                                                                            \
     0,                                                                                            \
     AfxSig_hv,                                                                                    \
     nullptr,                                                                                      \
     nullptr,                                                                                      \
     static_cast<AFX_PMSG_HV>(&ThisClass::OnQueryDragIcon)},

namespace tolvane {
// The first entry of the map, or of its base classes' maps, for a window message (not
// WM_COMMAND, which goes by control and code through OnCmdMsg); null when there is none.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message);
} // namespace tolvane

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
