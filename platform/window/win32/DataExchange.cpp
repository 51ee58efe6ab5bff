#include "platform/window/win32/DataExchange.h"

#include "platform/MessageBox.h"
#include "platform/window/win32/Button.h"
#include "platform/window/win32/Edit.h"

#include <cwchar>
#include <vector>

namespace {

bool IsButton(HWND hwnd) {
    wchar_t name[16] = {};
    ::GetClassNameW(hwnd, name, 16);
    return _wcsicmp(name, L"Button") == 0;
}

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
}

// The radio buttons of the group that starts at the control first: the dialog's child windows
// are in template order, and the group runs up to the next one that starts a group (WS_GROUP).
std::vector<HWND> RadioGroup(HWND first) {
    std::vector<HWND> group;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (h != first && (StyleOf(h) & WS_GROUP)) {
            break;
        }
        if (IsButton(h) && tolvane::IsRadioButtonStyle(StyleOf(h))) {
            group.push_back(h);
        }
    }
    return group;
}

} // namespace

CWnd* CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = nIDC;
    return m_pDlgWnd->GetDlgItem(nIDC);
}

void CDataExchange::Fail() {
    if (CWnd* pControl = m_pDlgWnd->GetDlgItem(m_idLastControl)) {
        pControl->SetFocus();
        wchar_t name[16] = {};
        ::GetClassNameW(pControl->GetSafeHwnd(), name, 16);
        if (_wcsicmp(name, L"Edit") == 0) {
            ::SendMessageW(pControl->GetSafeHwnd(), EM_SETSEL, 0, -1);
        }
    }
    m_bFailed = true;
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (pDX->m_bFailed || rControl.m_hWnd) {
        return;
    }
    HWND hwnd = ::GetDlgItem(pDX->m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (!hwnd) {
        return;
    }
    rControl.Attach(hwnd, nIDC, pDX->m_pDlgWnd);
    pDX->m_pDlgWnd->BindPermanent(nIDC, &rControl);
    pDX->m_idLastControl = nIDC;
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed) {
        return;
    }
    CWnd* pControl = pDX->PrepareCtrl(nIDC);
    if (!pControl || !IsButton(pControl->GetSafeHwnd())) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        value = ::SendMessageW(pControl->GetSafeHwnd(), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    } else {
        ::SendMessageW(pControl->GetSafeHwnd(), BM_SETCHECK,
                       value == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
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
    pDX->m_idLastControl = nIDC;
    HWND first = ::GetDlgItem(pDX->m_pDlgWnd->GetSafeHwnd(), nIDC);
    if (!first) {
        return;
    }
    const std::vector<HWND> buttons = RadioGroup(first);
    if (pDX->m_bSaveAndValidate) {
        value = -1;
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (::SendMessageW(buttons[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        ::SendMessageW(buttons[i], BM_SETCHECK,
                       static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    if (pDX->m_bFailed) {
        return;
    }
    if (pDX->m_bSaveAndValidate) {
        if (value.GetLength() > nChars) {
            CString prompt;
            prompt.Format("Enter no more than %d characters.", nChars);
            AfxMessageBox(prompt, MB_OK);
            pDX->Fail();
        }
        return;
    }
    if (auto* pEdit = dynamic_cast<CEdit*>(pDX->m_pDlgWnd->GetDlgItem(pDX->m_idLastControl))) {
        pEdit->LimitText(nChars);
    }
}
