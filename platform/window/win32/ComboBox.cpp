#include "platform/window/win32/ComboBox.h"

#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/Edit.h"
#include "platform/window/win32/ShownText.h"

#include <string>

int CComboBox::GetCount() const {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0));
}

int CComboBox::AddString(const char* pszString) {
    const CString item(pszString ? pszString : "");
    // The first item that sorts after the new one: the place it goes in at.
    int nPlace = GetCount();
    for (int i = 0; i < GetCount(); ++i) {
        CString existing;
        GetLBText(i, existing);
        if (existing.CompareNoCase(item) > 0) {
            nPlace = i;
            break;
        }
    }
    const std::wstring wide = tolvane::ShownText(item);
    return static_cast<int>(::SendMessageW(m_hWnd, CB_INSERTSTRING, static_cast<WPARAM>(nPlace),
                                           reinterpret_cast<LPARAM>(wide.c_str())));
}

int CComboBox::DeleteString(UINT nIndex) {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_DELETESTRING, nIndex, 0));
}

void CComboBox::ResetContent() {
    ::SendMessageW(m_hWnd, CB_RESETCONTENT, 0, 0);
}

int CComboBox::FindStringExact(int nIndexStart, const char* pszFind) const {
    const int nCount = GetCount();
    const int nFirst = nIndexStart < 0 || nIndexStart >= nCount ? 0 : nIndexStart + 1;
    for (int n = 0; n < nCount; ++n) {
        const int i = (nFirst + n) % nCount;
        CString item;
        GetLBText(i, item);
        if (item.CompareNoCase(pszFind ? pszFind : "") == 0) {
            return i;
        }
    }
    return CB_ERR;
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
    const LRESULT nLength = ::SendMessageW(m_hWnd, CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex), 0);
    if (nLength == CB_ERR) {
        rString = "";
        return;
    }
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    const LRESULT nGot = ::SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(nIndex),
                                        reinterpret_cast<LPARAM>(text.data()));
    text.resize(nGot == CB_ERR ? 0 : static_cast<size_t>(nGot));
    rString = tolvane::WideToWtf8(text).c_str();
}

int CComboBox::GetLBTextLen(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetCount()) {
        return CB_ERR;
    }
    CString item;
    GetLBText(nIndex, item);
    return item.GetLength();
}

// The limit is the Qt build's, in bytes: its own edit holds it (Edit.h).
BOOL CComboBox::LimitText(int nMaxBytes) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (!::GetComboBoxInfo(m_hWnd, &info) || !info.hwndItem) {
        return FALSE;
    }
    tolvane::LimitEditBytes(info.hwndItem, nMaxBytes);
    return TRUE;
}

int CComboBox::GetCurSel() const {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0));
}

int CComboBox::SetCurSel(int nSelect) {
    return static_cast<int>(::SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(nSelect), 0));
}
