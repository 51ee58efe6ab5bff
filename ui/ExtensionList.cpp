#include "ui/RenameDlg.h"

void CRenameDlg::OnAddExt() {
    CString strExt;
    m_cbExtensions.GetWindowText(strExt);
    strExt.TrimLeft();
    strExt.TrimRight();
    if (strExt == "") {
        return;
    }
    if (m_cbExtensions.FindStringExact(-1, strExt) != CB_ERR) {
        return;
    }
    m_cbExtensions.AddString(strExt);
    UpdateData(FALSE);
    UpdateExtensionSummary();
}

void CRenameDlg::OnRemoveExt() {
    CString strExt;
    m_cbExtensions.GetWindowText(strExt);
    strExt.TrimLeft();
    strExt.TrimRight();
    int nIndex = m_cbExtensions.FindStringExact(-1, strExt);
    if (nIndex == CB_ERR) {
        return;
    }
    m_cbExtensions.DeleteString(static_cast<UINT>(nIndex));
    UpdateData(FALSE);
    UpdateExtensionSummary();
}

void CRenameDlg::OnDblclkExtensions() {
    // The click has already put the item's text into the edit field.
    CString strExt;
    m_cbExtensions.GetWindowText(strExt);
    int nIndex = m_cbExtensions.FindStringExact(-1, strExt);
    if (nIndex != CB_ERR) {
        m_cbExtensions.DeleteString(static_cast<UINT>(nIndex));
    }
    UpdateData(FALSE);
    UpdateExtensionSummary();
}

void CRenameDlg::UpdateExtensionSummary() {
    CString strSummary;
    CString strItem;
    int nCount = m_cbExtensions.GetCount();
    for (int i = 0; i < nCount; ++i) {
        m_cbExtensions.GetLBText(i, strItem);
        strSummary += strItem;
        strSummary += ",";
    }
    if (CWnd* pLabel = GetDlgItem(IDC_EXT_SUMMARY)) {
        pLabel->SetWindowText(strSummary);
    }
}
