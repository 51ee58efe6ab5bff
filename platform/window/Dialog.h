// Dialogs built from the application's templates (platform/window/Resources.h): the window and its
// controls are made from the template in dialog units, OnInitDialog runs before the window shows,
// and control notifications reach the message map unless a data exchange raised them.
#pragma once

#include "platform/window/Wnd.h"

#include <memory>
#include <vector>

namespace tolvane {
class DialogWindow;
struct DialogTemplate;
struct DialogItem;
} // namespace tolvane
class CMenu;

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Builds the window from the template and runs OnInitDialog, without a modal loop; the
    // window shows when its template says so. FALSE when there is no such template.
    BOOL Create();
    // The modal run: builds the window, runs OnInitDialog, shows it modally until
    // EndDialog, then destroys the window. Returns the EndDialog value, -1 on failure.
    virtual INT_PTR DoModal();
    void EndDialog(int nResult);
    // The value given to EndDialog, -1 while the dialog has not ended.
    int GetEndResult() const { return m_nEndResult; }
    // Sends WM_DESTROY and destroys the window with its controls.
    void DestroyWindow();

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    CWnd* GetDlgItem(int nID) const override;
    // The dialog's map, then OK and Cancel, then the application's map for the commands of
    // menus and keys that no control sends.
    BOOL OnCommand(UINT nID, UINT nCode) override;
    // A dialog's help is what its Help button opens (the button the application's resources
    // name for its template), so that F1 and the button never disagree.
    BOOL OnCommandHelp() override;

    // The window menu of the dialog (shown on a right click on the form); null if the
    // template has no WS_SYSMENU. bRevert TRUE restores the system's own entries.
    CMenu* GetSystemMenu(BOOL bRevert);
    HICON SetIcon(HICON hIcon, BOOL bBigIcon);
    HICON GetIcon(BOOL bBigIcon) const { return bBigIcon ? m_hBigIcon : m_hSmallIcon; }

    UINT GetTemplateID() const { return m_nIDTemplate; }
    const tolvane::DialogTemplate* GetTemplate() const { return m_pTemplate; }

    // The controls in template order, for the exchange routines.
    struct ControlSlot {
        int id;
        const char* className;
        DWORD style;
        DWORD exStyle;
        HWND hWnd;
        std::unique_ptr<CWnd> wrapper; // the object GetDlgItem hands out...
        CWnd* permanent;               // ...unless a member was bound with DDX_Control
    };
    int GetControlCount() const { return static_cast<int>(m_controls.size()); }
    const ControlSlot& GetControlSlot(int nIndex) const {
        return m_controls[static_cast<size_t>(nIndex)];
    }
    int FindControlIndex(int nID) const;
    // The radio buttons of the group that starts at nFirst, as indexes in template order: the
    // group runs from nFirst up to the next control that starts a group (WS_GROUP).
    std::vector<int> GetRadioGroup(int nFirst) const;
    void BindPermanent(int nID, CWnd* pControl);

    // Dialog units to pixels, from the dialog's font.
    int DluToPixelsX(int dlu) const;
    int DluToPixelsY(int dlu) const;

    // Called by the widgets when a control notifies.
    void OnChildNotify(int nID, UINT nCode);
    tolvane::DialogWindow* GetDialogWindow() const { return m_pWindow; }

protected:
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CWnd* m_pParentWnd;

private:
    BOOL BuildWindow();
    void CreateFrame();
    void SetDialogFont();
    void StyleFrame();
    void MakeControls();
    void PlaceControl(QWidget* w, const tolvane::DialogItem& item) const;
    void ReleaseWindow();
    void FocusFirstTabStop();
    // The first control of the group that nIndex belongs to: the nearest one at or before it
    // that starts a group (WS_GROUP), or the first control.
    int GroupStart(int nIndex) const;
    // The exclusive check: clears every other radio button of nIndex's group.
    void ClearRestOfRadioGroup(int nIndex);
    // The arrow keys on nIndex (nStep 1 forward, -1 back).
    void MoveInGroup(int nIndex, int nStep);
    // A radio group with a tab stop has one, on its checked button (on the template's own when
    // none is checked), so that Tab lands on the choice that holds.
    void FollowCheckWithTabStop();
    void PutGroupTabStop(int nFirst);

    UINT m_nIDTemplate;
    const tolvane::DialogTemplate* m_pTemplate = nullptr;
    tolvane::DialogWindow* m_pWindow = nullptr;
    std::vector<ControlSlot> m_controls;
    std::unique_ptr<CMenu> m_pSystemMenu;
    HICON m_hBigIcon = nullptr;
    HICON m_hSmallIcon = nullptr;
    int m_nEndResult = -1;
    bool m_bModal = false;
    int m_nBaseUnitX = 6;
    int m_nBaseUnitY = 13;
};
