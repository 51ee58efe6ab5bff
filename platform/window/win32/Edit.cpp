#include "platform/window/win32/Edit.h"

void CEdit::LimitText(int nMaxChars) {
    ::SendMessageW(m_hWnd, EM_SETLIMITTEXT, static_cast<WPARAM>(nMaxChars), 0);
}

int CEdit::GetLimitText() const {
    return static_cast<int>(::SendMessageW(m_hWnd, EM_GETLIMITTEXT, 0, 0));
}

void CEdit::SetSel(int nStartChar, int nEndChar) {
    ::SendMessageW(m_hWnd, EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
}

void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
    DWORD start = 0;
    DWORD end = 0;
    ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
    nStartChar = static_cast<int>(start);
    nEndChar = static_cast<int>(end);
}
