#include "ui/RenameDlg.h"

namespace {
void Show(CWnd* pDlg, int nID, int nCmdShow) {
    if (CWnd* pControl = pDlg->GetDlgItem(nID)) {
        pControl->ShowWindow(nCmdShow);
    }
}

void Enable(CWnd* pDlg, int nID, BOOL bEnable) {
    if (CWnd* pControl = pDlg->GetDlgItem(nID)) {
        pControl->EnableWindow(bEnable);
    }
}
} // namespace

void CRenameDlg::OnAutoNumber() {
    UpdateData(TRUE);
    int nCmdShow = m_bAutoNumber == 1 ? SW_SHOW : SW_HIDE;
    Show(this, IDC_START_NUMBER_LABEL, nCmdShow);
    Show(this, IDC_START_NUMBER, nCmdShow);
    if (m_bAutoNumber == 0 && m_bUseCurrentName == 0) {
        m_bUseCurrentName = 1;
        // The name case boxes follow the current name wherever it is turned on.
        Enable(this, IDC_NAME_UPPER, TRUE);
        Enable(this, IDC_NAME_LOWER, TRUE);
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnUseCurrentName() {
    UpdateData(TRUE);
    if (m_bAutoNumber == 0 && m_bUseCurrentName == 0) {
        m_bAutoNumber = 1;
        Show(this, IDC_START_NUMBER_LABEL, SW_SHOW);
        Show(this, IDC_START_NUMBER, SW_SHOW);
        UpdateData(FALSE);
    }
    if (m_bUseCurrentName != 0) {
        Enable(this, IDC_NAME_UPPER, TRUE);
        Enable(this, IDC_NAME_LOWER, TRUE);
    } else {
        Enable(this, IDC_NAME_UPPER, FALSE);
        Enable(this, IDC_NAME_LOWER, FALSE);
        m_bNameUpper = 0;
        m_bNameLower = 0;
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnChangeFolder() {
    UpdateData(TRUE);
}

void CRenameDlg::OnChangePrefix() {
    UpdateData(TRUE);
}

void CRenameDlg::OnChangeStartNumber() {
    UpdateData(TRUE);
}

void CRenameDlg::OnChangeSuffix() {
    UpdateData(TRUE);
}

void CRenameDlg::OnChangeNewExt() {
    UpdateData(TRUE);
}

void CRenameDlg::OnAllFiles() {
    m_nFileScope = 0;
    Show(this, IDC_EXTENSIONS, SW_HIDE);
    Show(this, IDC_REMOVE_EXT, SW_HIDE);
    Show(this, IDC_ADD_EXT, SW_HIDE);
}

void CRenameDlg::OnListedExtensions() {
    m_nFileScope = 1;
    Show(this, IDC_EXTENSIONS, SW_SHOW);
    Show(this, IDC_REMOVE_EXT, SW_SHOW);
    Show(this, IDC_ADD_EXT, SW_SHOW);
}

void CRenameDlg::OnNameLower() {
    UpdateData(TRUE);
    if (m_bNameLower != 0 && m_bNameUpper != 0) {
        m_bNameUpper = 0;
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnNameUpper() {
    UpdateData(TRUE);
    if (m_bNameUpper != 0 && m_bNameLower != 0) {
        m_bNameLower = 0;
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnExtLower() {
    UpdateData(TRUE);
    if (m_bExtLower != 0 && m_bExtUpper != 0) {
        m_bExtUpper = 0;
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnExtUpper() {
    UpdateData(TRUE);
    if (m_bExtUpper != 0 && m_bExtLower != 0) {
        m_bExtLower = 0;
        UpdateData(FALSE);
    }
}

void CRenameDlg::OnChangeExtCheck() {
    UpdateData(TRUE);
    Enable(this, IDC_NEW_EXT, m_bChangeExt != 0 ? TRUE : FALSE);
}
