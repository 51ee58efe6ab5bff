/*
 * Carries out the CComboBox calls on a ComboBoxWidget, which holds the items, the selection and
 * the edit field; CComboBox keeps no copy of them. A call on a window that is no such widget
 * changes no control and reports CB_ERR, 0, FALSE or an empty text. MakeComboBoxControl makes the
 * widget with its wrapper and passes double clicks on to the dialog.
 */
#include "platform/window/ComboBox.h"

#include "platform/window/ControlMaker.h"
#include "platform/window/Widgets.h"

namespace {
// Null for a null window as well as for another kind of widget, so callers need one test for both.
tolvane::ComboBoxWidget* Combo(HWND hWnd) {
    return qobject_cast<tolvane::ComboBoxWidget*>(hWnd);
}
} // namespace

int CComboBox::GetCount() const {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->count() : 0;
}

int CComboBox::AddString(const char* pszString) {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    // Sorting can shift later items: adding "Beta" to "Alpha" and "Gamma" gives 1 and moves
    // "Gamma" from 1 to 2, so an index kept from before may be stale.
    return c ? c->addItem(CString(pszString)) : CB_ERR;
}

int CComboBox::DeleteString(UINT nIndex) {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    if (!c || !c->removeItem(static_cast<int>(nIndex))) {
        return CB_ERR;
    }
    return c->count();
}

void CComboBox::ResetContent() {
    if (tolvane::ComboBoxWidget* c = Combo(m_hWnd)) {
        c->clearItems();
    }
}

int CComboBox::FindStringExact(int nIndexStart, const char* pszFind) const {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->findExact(nIndexStart, CString(pszFind)) : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    if (c && nIndex >= 0 && nIndex < c->count()) {
        rString = c->item(nIndex);
    } else {
        // Emptied so that the caller's old text is not taken for the item's.
        rString.Empty();
    }
}

int CComboBox::GetLBTextLen(int nIndex) const {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    // Tells an empty item (0) from a bad index (CB_ERR), which GetLBText cannot.
    return c && nIndex >= 0 && nIndex < c->count() ? c->item(nIndex).GetLength() : CB_ERR;
}

BOOL CComboBox::LimitText(int nMaxBytes) {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    if (!c) {
        return FALSE;
    }
    c->edit()->setByteLimit(nMaxBytes);
    return TRUE;
}

int CComboBox::GetCurSel() const {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->list()->currentRow() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    tolvane::ComboBoxWidget* c = Combo(m_hWnd);
    if (!c) {
        return CB_ERR;
    }
    // Out of range clears the selection and the edit field, as -1 does.
    bool bValid = nSelect >= 0 && nSelect < c->count();
    c->select(bValid ? nSelect : -1);
    // With three items, 3 clears the selection and gives CB_ERR. So does -1, where CB_ERR is no
    // failure.
    return bValid ? nSelect : CB_ERR;
}

namespace tolvane {

MadeControl MakeComboBoxControl(const ControlBuild& build) {
    auto* combo = new ComboBoxWidget(build.parent);
    QObject::connect(combo, &ComboBoxWidget::doubleClicked, build.parent,
                     [notify = build.notify] { notify(CBN_DBLCLK); });
    // Its edit field takes the focus for it.
    SetTabStopFocus(combo, build.item);
    SetTabStopFocus(combo->edit(), build.item);
    return {combo, std::make_unique<CComboBox>()};
}

} // namespace tolvane
