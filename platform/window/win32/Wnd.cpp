#include "platform/window/win32/Wnd.h"

#include "platform/files/windows/WideNames.h"

#include <string>

CWnd* CWnd::GetDlgItem(int nID) const {
    HWND hwnd = ::GetDlgItem(m_hWnd, nID);
    if (!hwnd) {
        return nullptr;
    }
    std::unique_ptr<CWnd>& child = m_children[hwnd];
    if (!child) {
        child = std::make_unique<CWnd>();
        child->m_hWnd = hwnd;
    }
    return child.get();
}

void CWnd::GetWindowText(CString& rString) const {
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    rString = tolvane::WideToWtf8(text).c_str();
}

void CWnd::SetWindowText(const char* pszText) {
    // The program's texts are UTF-8. One that is not still shows rather than leaving the old
    // text in place: its ASCII as it is, every other byte as U+FFFD.
    tolvane::Expected<std::wstring> wide = tolvane::Wtf8ToWide(pszText ? pszText : "");
    if (wide) {
        ::SetWindowTextW(m_hWnd, wide->c_str());
        return;
    }
    std::wstring shown;
    for (const char* p = pszText; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        shown += byte < 0x80 ? static_cast<wchar_t>(byte) : L'\xFFFD';
    }
    ::SetWindowTextW(m_hWnd, shown.c_str());
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return ::EnableWindow(m_hWnd, bEnable);
}

BOOL CWnd::IsWindowVisible() const {
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsWindowEnabled() const {
    return ::IsWindowEnabled(m_hWnd);
}
