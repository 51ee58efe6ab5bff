// CDialog on Win32: the dialog is made by the system from the application's template, built in
// memory (MemoryTemplate.h), and run modally by DialogBoxIndirectParamW, whose own loop gives the
// keyboard (IsDialogMessage). OK and Cancel end it through OnOK and OnCancel, as the dialog code
// expects; the data exchange and the message maps are not here yet.
#pragma once

#include "platform/window/win32/Wnd.h"

namespace tolvane {

struct DialogTemplate;

// The templates every dialog made from now on is built from, by number (the application's own,
// as res/ gives them); null finds none.
void SetDialogTemplateLookup(const DialogTemplate* (*findDialogTemplate)(unsigned nID));

} // namespace tolvane

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // The modal run: makes the window from the template, runs OnInitDialog, and runs the system's
    // modal loop until EndDialog; the window is gone when it returns. Returns the EndDialog
    // value, -1 when the dialog could not be made (no such template, or the system refused it).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // TRUE: the system puts the focus on the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT GetTemplateID() const { return m_nIDTemplate; }

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
