#include "platform/window/win32/Dialog.h"

#include "platform/window/win32/ControlClasses.h"
#include "platform/window/win32/MemoryTemplate.h"

namespace {

const tolvane::DialogTemplate* (*g_findDialogTemplate)(unsigned) = nullptr;

} // namespace

namespace tolvane {

void SetDialogTemplateLookup(const DialogTemplate* (*findDialogTemplate)(unsigned nID)) {
    g_findDialogTemplate = findDialogTemplate;
}

} // namespace tolvane

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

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
    const INT_PTR result = ::DialogBoxIndirectParamW(
        ::GetModuleHandleW(nullptr), static_cast<const DLGTEMPLATE*>(built->Data()),
        m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr, DialogProc,
        reinterpret_cast<LPARAM>(this));
    m_hWnd = nullptr;
    return result;
}

void CDialog::EndDialog(int nResult) {
    ::EndDialog(m_hWnd, nResult);
}

BOOL CDialog::OnInitDialog() {
    return TRUE;
}

void CDialog::OnOK() {
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// The object comes with WM_INITDIALOG and is kept with the window; Esc, the close box and the
// Cancel button all arrive as IDCANCEL, Enter and OK as IDOK.
INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
        dialog->m_hWnd = hwnd;
        return dialog->OnInitDialog();
    }
    auto* dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!dialog || message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) {
        return FALSE;
    }
    switch (LOWORD(wParam)) {
    case IDOK:
        dialog->OnOK();
        return TRUE;
    case IDCANCEL:
        dialog->OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}
