#include "platform/window/win32/Dialog.h"

#include "platform/window/win32/ControlClasses.h"
#include "platform/window/win32/MemoryTemplate.h"
#include "platform/window/win32/Menu.h"
#include "platform/window/win32/ScreenPlacement.h"
#include "platform/window/win32/WaitCursor.h"
#include "platform/window/win32/WinApp.h"

namespace {

const tolvane::DialogTemplate* (*g_findDialogTemplate)(unsigned) = nullptr;
int (*g_findHelpButton)(unsigned) = nullptr;

} // namespace

namespace tolvane {

void SetDialogTemplateLookup(const DialogTemplate* (*findDialogTemplate)(unsigned nID)) {
    g_findDialogTemplate = findDialogTemplate;
}

void SetHelpButtonLookup(int (*findHelpButton)(unsigned nTemplateID)) {
    g_findHelpButton = findHelpButton;
}

} // namespace tolvane

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate) {}

CDialog::~CDialog() = default;

INT_PTR CDialog::DoModal() {
    const tolvane::DialogTemplate* t =
        g_findDialogTemplate ? g_findDialogTemplate(m_nIDTemplate) : nullptr;
    if (!t || !tolvane::InitControlClasses(*t)) {
        return -1;
    }
    tolvane::Expected<tolvane::MemoryTemplate> built = tolvane::BuildMemoryTemplate(*t);
    if (!built) {
        return -1;
    }
    // A dialog made without a parent belongs to the application's main window, which it blocks
    // while it runs, unless it is that window.
    CWnd* pOwner = m_pParentWnd;
    if (!pOwner && AfxGetApp()->m_pMainWnd != this) {
        pOwner = AfxGetApp()->m_pMainWnd;
    }
    const INT_PTR result = ::DialogBoxIndirectParamW(
        ::GetModuleHandleW(nullptr), static_cast<const DLGTEMPLATE*>(built->Data()),
        pOwner ? pOwner->GetSafeHwnd() : nullptr, DialogProc, reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    m_pSystemMenu.reset();
    ForgetChildren();
    return result;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

BOOL CDialog::OnCommand(UINT nID, UINT nCode) {
    if (CWnd::OnCommand(nID, nCode)) {
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    // The commands of menus and keys lie from 0x8000 up to the system's own; the application
    // has the last word on them.
    constexpr UINT kFirstCommand = 0x8000;
    constexpr UINT kFirstSystemCommand = 0xF000;
    if (nCode == 0 && nID >= kFirstCommand && nID < kFirstSystemCommand) {
        return AfxGetApp()->OnCmdMsg(nID, nCode);
    }
    return FALSE;
}

BOOL CDialog::OnCommandHelp() {
    const int nHelpButton = g_findHelpButton ? g_findHelpButton(m_nIDTemplate) : 0;
    if (nHelpButton == 0 || !::GetDlgItem(m_hWnd, nHelpButton)) {
        return FALSE;
    }
    OnCommand(static_cast<UINT>(nHelpButton), BN_CLICKED);
    return TRUE;
}

CMenu* CDialog::GetSystemMenu(BOOL bRevert) {
    HMENU menu = ::GetSystemMenu(m_hWnd, bRevert);
    if (bRevert || !menu) {
        m_pSystemMenu.reset();
        return nullptr;
    }
    if (!m_pSystemMenu || m_pSystemMenu->m_hMenu != menu) {
        m_pSystemMenu = std::make_unique<CMenu>();
        m_pSystemMenu->m_hMenu = menu;
    }
    return m_pSystemMenu.get();
}

HICON CDialog::SetIcon(HICON hIcon, BOOL bBigIcon) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(hIcon)));
}

HICON CDialog::GetIcon(BOOL bBigIcon) const {
    return reinterpret_cast<HICON>(
        ::SendMessageW(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

INT_PTR CDialog::DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam) {
    const AFX_MSGMAP_ENTRY* e = tolvane::FindMessageEntry(GetMessageMap(), message);
    if (!e) {
        return FALSE;
    }
    TakeDefaultRequest();
    INT_PTR answer = TRUE;
    switch (e->nSig) {
    case AfxSig_vv:
        (this->*(e->pfnVV))();
        break;
    case AfxSig_vwl:
        (this->*(e->pfnVWL))(static_cast<UINT>(wParam), lParam);
        break;
    case AfxSig_hv:
        // One of the few messages a dialog procedure answers with its return value itself.
        answer = reinterpret_cast<INT_PTR>((this->*(e->pfnHV))());
        break;
    default:
        return FALSE;
    }
    return TakeDefaultRequest() ? FALSE : answer;
}

// The object comes with WM_INITDIALOG and is kept with the window. Esc, the close box and the
// Cancel button all arrive as IDCANCEL, Enter and OK as IDOK, through OnCommand as the other
// controls' notifications; what an exchange sets in a control is not news to the dialog.
INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
        // The templates put their dialogs at 0,0: the dialog goes over its owner, or in the
        // middle of the screen, before OnInitDialog, which may place it otherwise.
        tolvane::PlaceDialogWindow(hwnd);
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dialog) {
        return FALSE;
    }
    if (message == WM_COMMAND) {
        if (dialog->IsExchanging()) {
            return TRUE;
        }
        // A key of an accelerator table comes with the code 1 and no control: the same command
        // as the menu entry's, whose code is 0.
        const UINT nCode = lParam == 0 && HIWORD(wParam) == 1 ? 0 : HIWORD(wParam);
        return dialog->OnCommand(LOWORD(wParam), nCode);
    }
    if (message == WM_HELP) {
        // F1, which the system sends to the dialog from the control that has the focus: the
        // application's help command, as the class library routes it (the main window's help,
        // the Help button); a dialog run without the application presses its own.
        if (!dialog->OnCommand(ID_HELP, 0)) {
            dialog->OnCommandHelp();
        }
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    if (message == WM_SETCURSOR && tolvane::IsWaitCursorShown()) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, TRUE);
        return TRUE;
    }
    return dialog->DispatchToMap(message, wParam, lParam);
}
