// The dialog as the host of a run, of Undo and of the recovery: what the engine asks of the
// person is asked here, in the boxes, the bar and the title of the form.
#include "ui/RenameDlg.h"

#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/WaitCursor.h"
#include "ui/Companions.h"
#include "ui/RunWatch.h"

#include <cassert>

bool CRenameDlg::AskYesNo(const CString& strText, const tolvane::MessageBoxDetails* pDetails) {
    const tolvane::ScopedMessageBoxDetails offer(pDetails);
    return tolvane::AskBesidePlanOf(
               *this, pDetails, [&strText] { return AfxMessageBox(strText, MB_YESNO); }) != IDNO;
}

void CRenameDlg::Tell(const CString& strText) {
    AfxMessageBox(strText, MB_OK);
}

bool CRenameDlg::AskGoOnAfterFailure(const CString& strText) {
    return AfxMessageBox(strText, MB_OKCANCEL) != IDCANCEL;
}

void CRenameDlg::BeginWait() {
    if (m_nWaits++ == 0) {
        m_pWait = std::make_unique<CWaitCursor>();
    }
}

void CRenameDlg::EndWait() {
    assert(m_nWaits > 0 && "every wait ends once");
    if (--m_nWaits == 0) {
        m_pWait.reset();
    }
}

// The bar, empty, drawn at once: the work does not return to the event loop until it ends.
void CRenameDlg::ShowProgress(int nCount) {
    m_progress.SetRange(0, nCount);
    m_progress.SetPos(0);
    if (CWnd* pBar = GetDlgItem(IDC_PROGRESS)) {
        pBar->ShowWindow(SW_SHOW);
        pBar->UpdateWindow();
    }
}

void CRenameDlg::HideProgress() {
    if (CWnd* pBar = GetDlgItem(IDC_PROGRESS)) {
        pBar->ShowWindow(SW_HIDE);
    }
}

void CRenameDlg::AdvanceProgress(int nSteps) {
    m_progress.OffsetPos(nSteps);
}

void CRenameDlg::BeginRun(int nCount, tolvane::RunKind kind) {
    assert(!m_pRunWatch && "one run at a time");
    m_pRunWatch = std::make_unique<tolvane::RunWatch>(*this, nCount, kind);
}

void CRenameDlg::FollowCounts(const tolvane::RunCounts* pCounts) {
    if (m_pRunWatch) {
        m_pRunWatch->Follow(pCounts);
    }
}

bool CRenameDlg::AdvanceRun(int nSteps) {
    if (!m_pRunWatch) {
        AdvanceProgress(nSteps);
        return true;
    }
    return m_pRunWatch->Advance(nSteps);
}

void CRenameDlg::EndRun() {
    m_pRunWatch.reset();
}

void CRenameDlg::PlayEndSound() {
    tolvane::PlaySystemSound("SystemEnd");
}
