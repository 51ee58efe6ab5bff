#include "platform/window/ComboBox.h"

#include "platform/window/Widgets.h"

namespace {
ComboBoxWidget* Combo(HWND hWnd) {
    return qobject_cast<ComboBoxWidget*>(hWnd);
}
} // namespace

int CComboBox::GetCount() const {
    ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->count() : 0;
}

int CComboBox::AddString(const char* pszString) {
    ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->addItem(CString(pszString)) : CB_ERR;
}

int CComboBox::DeleteString(UINT nIndex) {
    ComboBoxWidget* c = Combo(m_hWnd);
    if (!c || !c->removeItem(static_cast<int>(nIndex))) {
        return CB_ERR;
    }
    return c->count();
}

void CComboBox::ResetContent() {
    if (ComboBoxWidget* c = Combo(m_hWnd)) {
        c->clearItems();
    }
}

int CComboBox::FindStringExact(int nIndexStart, const char* pszFind) const {
    ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->findExact(nIndexStart, CString(pszFind)) : CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    ComboBoxWidget* c = Combo(m_hWnd);
    if (c && nIndex >= 0 && nIndex < c->count()) {
        rString = c->item(nIndex);
    } else {
        rString.Empty();
    }
}

int CComboBox::GetLBTextLen(int nIndex) const {
    ComboBoxWidget* c = Combo(m_hWnd);
    return c && nIndex >= 0 && nIndex < c->count() ? c->item(nIndex).GetLength() : CB_ERR;
}

BOOL CComboBox::LimitText(int nMaxBytes) {
    ComboBoxWidget* c = Combo(m_hWnd);
    if (!c) {
        return FALSE;
    }
    c->edit()->setByteLimit(nMaxBytes);
    return TRUE;
}

int CComboBox::GetCurSel() const {
    ComboBoxWidget* c = Combo(m_hWnd);
    return c ? c->list()->currentRow() : CB_ERR;
}

int CComboBox::SetCurSel(int nSelect) {
    ComboBoxWidget* c = Combo(m_hWnd);
    if (!c) {
        return CB_ERR;
    }
    // Out of range clears the selection and the edit field, as -1 does.
    bool bValid = nSelect >= 0 && nSelect < c->count();
    c->select(bValid ? nSelect : -1);
    return bValid ? nSelect : CB_ERR;
}
