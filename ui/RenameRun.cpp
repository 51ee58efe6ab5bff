// The Rename button, Undo and the recovery, as the form starts them: the engine does the work on
// the form's fields with the dialog as its host, and what it leaves goes back into the fields.
#include "ui/RenameDlg.h"

#include "engine/RenameRun.h"
#include "engine/UndoRun.h"

void CRenameDlg::OnRename() {
    TakeRunLeftover(tolvane::RunRename(GetFormFields(), *this));
}

void CRenameDlg::TakeRunLeftover(const tolvane::RunLeftover& left) {
    if (left.strNewExtDotted) {
        m_strNewExtDotted = *left.strNewExtDotted;
    }
    if (left.bListedScope) {
        SwitchToListedExtensions();
    }
    if (left.nNumberLimit) {
        m_nNumberLimit = *left.nNumberLimit;
    }
    if (left.nNextNumber) {
        m_nNextNumber = *left.nNextNumber;
    }
    if (left.strCurrentName) {
        m_strCurrentName = *left.strCurrentName;
    }
    if (left.strPrefix) {
        m_strPrefix = *left.strPrefix;
    }
    if (left.strSuffix) {
        m_strSuffix = *left.strSuffix;
    }
    if (left.bCanUndo) {
        EnableUndoMenuEntry(*left.bCanUndo ? TRUE : FALSE);
    }
}

void CRenameDlg::SwitchToListedExtensions() {
    m_nFileScope = 1;
    if (auto* pAll = static_cast<CButton*>(GetDlgItem(IDC_ALL_FILES))) {
        pAll->SetCheck(0);
    }
    if (auto* pListed = static_cast<CButton*>(GetDlgItem(IDC_LISTED_EXTENSIONS))) {
        pListed->SetCheck(1);
    }
    for (int nID : {IDC_EXTENSIONS, IDC_REMOVE_EXT, IDC_ADD_EXT}) {
        if (CWnd* pControl = GetDlgItem(nID)) {
            pControl->ShowWindow(SW_SHOW);
        }
    }
}

BOOL CRenameDlg::CanUndoLastRun() {
    return tolvane::undo::CanUndoLastRun() ? TRUE : FALSE;
}

void CRenameDlg::OnUndoLastRun() {
    tolvane::undo::UndoLastRun(*this);
    UpdateUndoMenuEntry();
}

void CRenameDlg::RecoverInterruptedRun() {
    tolvane::undo::RecoverCutShortRun(*this);
}
