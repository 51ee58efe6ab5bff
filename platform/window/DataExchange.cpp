/*
 * Moves values between a dialog's fields and its controls, in the direction m_bSaveAndValidate
 * gives. The functions share one CDataExchange: the DDX_ calls record their control in it, and
 * DDV_MaxChars acts on the last one recorded, so it must come right after the DDX_Text of its
 * field. Once Fail has set m_bFailed, later calls return at once and leave their fields as they
 * were.
 */
#include "platform/window/DataExchange.h"

#include "platform/MessageBox.h"
#include "platform/window/Dialog.h"
#include "platform/window/Edit.h"
#include "platform/window/Widgets.h"

#include <QAbstractButton>

#include <cstring>

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    return m_pDlgWnd->GetDlgItem(nIDC);
}

void CDataExchange::Fail() {
    if (CWnd* pControl = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        pControl->SetFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(pControl->m_hWnd)) {
            // Selected as a whole, so that typing replaces the rejected text.
            edit->selectAll();
        }
    }
    m_bFailed = true;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // A control that already has a window is left alone, so the exchange can run many times over
    // one binding. CDialog::ReleaseWindow detaches it.
    if (pDX->m_bFailed || rControl.m_hWnd) {
        return;
    }
    if (auto* pDlg = dynamic_cast<CDialog*>(pDX->m_pDlgWnd)) {
        pDlg->BindPermanent(nIDC, &rControl);
    }
    pDX->m_idLastControl = nIDC;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) {
        return;
    }
    CWnd* pControl = pDX->PrepareCtrl(nIDC);
    auto* button = pControl ? qobject_cast<QAbstractButton*>(pControl->m_hWnd) : nullptr;
    if (!button) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = button->isChecked() ? 1 : 0;
    } else {
        // Only 1 checks the button; any other value clears it, unlike CButton::SetCheck, which
        // takes any nonzero value.
        button->setChecked(value == 1);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bFailed) {
        return;
    }
    CWnd* pControl = pDX->PrepareCtrl(nIDC);
    if (!pControl) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        pControl->GetWindowText(value);
    } else if (pControl->GetWindowTextString() != value) {
        // Setting an unchanged text would only raise a needless change notification.
        pControl->SetWindowText(value);
    }
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) {
        return;
    }
    auto* pDlg = dynamic_cast<CDialog*>(pDX->m_pDlgWnd);
    if (!pDlg) {
        return;
    }
    pDX->m_idLastControl = nIDC;
    int first = pDlg->FindControlIndex(nIDC);
    if (first < 0) {
        return;
    }
    std::vector<QAbstractButton*> buttons;
    // Other controls in the group are not counted: with a radio button, an edit field and two more
    // radio buttons, the last button has index 2.
    for (int i : pDlg->GetRadioGroup(first)) {
        if (auto* radio = qobject_cast<QAbstractButton*>(pDlg->GetControlSlot(i).hWnd)) {
            buttons.push_back(radio);
        }
    }
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        // A value of -1 matches no index, so every button is told to clear.
        buttons[i]->setChecked(static_cast<int>(i) == value);
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bFailed) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        // A text of exactly nChars bytes passes: with a limit of 10, 10 bytes are taken and 11
        // fail.
        if (value.GetLength() > nChars) {
            CString prompt;
            prompt.Format("Enter no more than %d characters.", nChars);
            AfxMessageBox(prompt, MB_OK);
            // Called after the message box has closed, so that the focus ends up on the control.
            pDX->Fail();
        }
        return;
    }
    CWnd* pControl = pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl);
    if (auto* edit = pControl ? qobject_cast<tolvane::EditWidget*>(pControl->m_hWnd) : nullptr) {
        edit->setByteLimit(nChars);
    }
}
