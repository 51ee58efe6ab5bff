// CDialog on Win32: the dialog is made by the system from the application's template, built in
// memory (MemoryTemplate.h), and run modally by DialogBoxIndirectParamW, whose own loop gives the
// keyboard (IsDialogMessage). The dialog procedure hands the controls' notifications to
// OnCommand (the message map, then OK and Cancel) and the window messages the map names to their
// handlers; OnInitDialog and OnOK run the data exchange as the dialog code expects.
#pragma once

#include "platform/window/win32/Wnd.h"

#include <memory>

class CMenu;

namespace tolvane {

struct DialogTemplate;

// The templates every dialog made from now on is built from, by number (the application's own,
// as res/ gives them); null finds none.
void SetDialogTemplateLookup(const DialogTemplate* (*findDialogTemplate)(unsigned nID));
// The control of each template that opens the dialog's help (0: none), which F1 presses.
void SetHelpButtonLookup(int (*findHelpButton)(unsigned nTemplateID));

} // namespace tolvane

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // The modal run: makes the window from the template, owned by the parent, or else by the
    // application's main window (unless it is that window), centred over its owner or, without
    // one, on the screen (ScreenPlacement.h), runs OnInitDialog, and runs the system's modal loop
    // until EndDialog, the owner disabled; the window is gone when it returns. Returns the
    // EndDialog value, -1 when the dialog could not be made (no such template, or the system
    // refused it).
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);

    // Fills the controls from the fields (UpdateData(FALSE)); TRUE: the system puts the focus
    // on the first tab stop.
    virtual BOOL OnInitDialog();
    // Takes the fields from the controls and ends with IDOK, unless a check of the exchange
    // failed: then the dialog stays, with the focus on the control that failed.
    virtual void OnOK();
    virtual void OnCancel();

    // The dialog's map, then OK and Cancel, then the application's map for the commands of
    // menus and keys that no control sends.
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // The dialog's help: its help button pressed, where its template has one.
    BOOL OnCommandHelp() override;

    // The window menu (GetSystemMenu): null when the window has none, and after bRevert TRUE,
    // which gives the system's own entries back.
    CMenu* GetSystemMenu(BOOL bRevert);
    // WM_SETICON; the icon set before.
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const;

    UINT GetTemplateID() const { return m_nIDTemplate; }

protected:
    CWnd* m_pParentWnd;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // A window message the map has an entry for, called as the entry's signature says; what the
    // dialog procedure answers (FALSE: the dialog manager's default processing, as when a
    // handler asked for it with Default()).
    INT_PTR DispatchToMap(UINT message, WPARAM wParam, LPARAM lParam);

    UINT m_nIDTemplate;
    std::unique_ptr<CMenu> m_pSystemMenu;
};
