// Message maps: a static table per class of the messages its handlers take, looked up through
// the class's GetMessageMap, the same on every system, so that the dialog code's maps compile on
// each. The system's types and numbers (UINT, LPARAM, HCURSOR, WM_COMMAND, BN_CLICKED, ...) come
// from the including framework header, which includes this one after them (platform/window/Wnd.h
// after platform/Types.h, platform/window/win32/Wnd.h after windows.h).
#pragma once

class CWnd;

struct AFX_MSGMAP;

// What has a message map: the windows and the application, which takes the commands that no
// window took.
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

namespace tolvane {
// The first entry of the map, or of its base classes' maps, for a window message (not
// WM_COMMAND, which goes by control and code through OnCmdMsg); null when there is none.
const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message);
} // namespace tolvane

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
