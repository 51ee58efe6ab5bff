#include "platform/window/win32/Wnd.h"

#include "platform/files/windows/WideNames.h"
#include "platform/window/win32/Button.h"
#include "platform/window/win32/ComboBox.h"
#include "platform/window/win32/DataExchange.h"
#include "platform/window/win32/Edit.h"
#include "platform/window/win32/ProgressCtrl.h"
#include "platform/window/win32/ShownText.h"
#include "platform/window/win32/Static.h"
#include "platform/window/win32/WinApp.h"

#include <commctrl.h>

#include <cwchar>
#include <string>

namespace {

std::function<void(int, int, HICON)>& DrawIconObserver() {
    static std::function<void(int, int, HICON)> observer;
    return observer;
}

// The object a control is handed out as, by its window class: what the dialog code casts
// GetDlgItem's answer to.
struct ControlObjectMaker {
    const wchar_t* className;
    std::unique_ptr<CWnd> (*make)();
};

template <typename Control> std::unique_ptr<CWnd> Make() {
    return std::make_unique<Control>();
}

constexpr ControlObjectMaker kControlObjects[] = {
    {L"Button", Make<CButton>},
    {L"Edit", Make<CEdit>},
    {L"ComboBox", Make<CComboBox>},
    {L"Static", Make<CStatic>},
    {PROGRESS_CLASSW, Make<CProgressCtrl>},
};

std::unique_ptr<CWnd> MakeControlObject(HWND hwnd) {
    wchar_t name[64] = {};
    ::GetClassNameW(hwnd, name, 64);
    for (const ControlObjectMaker& maker : kControlObjects) {
        if (_wcsicmp(name, maker.className) == 0) {
            return maker.make();
        }
    }
    return std::make_unique<CWnd>();
}

} // namespace

int CWnd::GetDlgCtrlID() const {
    return m_hWnd ? ::GetDlgCtrlID(m_hWnd) : 0;
}

void CWnd::Attach(HWND hWnd, int /*nID*/, CWnd* pOwner) {
    // The number is the window's own (GetDlgCtrlID); the Qt build keeps it beside the widget.
    m_hWnd = hWnd;
    m_pOwner = pOwner;
}

CWnd* CWnd::GetDlgItem(int nID) const {
    HWND hwnd = m_hWnd ? ::GetDlgItem(m_hWnd, nID) : nullptr;
    if (!hwnd) {
        return nullptr;
    }
    if (auto bound = m_permanent.find(nID); bound != m_permanent.end()) {
        return bound->second;
    }
    std::unique_ptr<CWnd>& child = m_children[hwnd];
    if (!child) {
        child = MakeControlObject(hwnd);
        child->Attach(hwnd, nID, const_cast<CWnd*>(this));
    }
    return child.get();
}

void CWnd::BindPermanent(int nID, CWnd* pControl) {
    m_permanent[nID] = pControl;
}

void CWnd::ForgetChildren() {
    for (auto& [nID, pControl] : m_permanent) {
        pControl->m_hWnd = nullptr;
    }
    m_permanent.clear();
    m_children.clear();
}

void CWnd::GetWindowText(CString& rString) const {
    rString = GetWindowTextString();
}

CString CWnd::GetWindowTextString() const {
    if (!m_hWnd) {
        return CString();
    }
    std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(m_hWnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(::GetWindowTextW(m_hWnd, text.data(), static_cast<int>(text.size()))));
    return CString(tolvane::WideToWtf8(text).c_str());
}

void CWnd::SetWindowText(const char* pszText) {
    ::SetWindowTextW(m_hWnd, tolvane::ShownText(pszText).c_str());
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    return ::ShowWindow(m_hWnd, nCmdShow);
}

void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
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

void CWnd::SetFocus() {
    ::SetFocus(m_hWnd);
}

BOOL CWnd::IsIconic() const {
    return ::IsIconic(m_hWnd);
}

void CWnd::GetClientRect(RECT* pRect) const {
    *pRect = RECT{};
    ::GetClientRect(m_hWnd, pRect);
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    ++m_nExchangeDepth;
    DoDataExchange(&dx);
    --m_nExchangeDepth;
    return dx.m_bFailed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange* /*pDX*/) {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnCommand(UINT nID, UINT nCode) {
    return OnCmdMsg(nID, nCode);
}

void CWnd::Default() {
    m_bDefaultRequested = true;
}

void CWnd::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) {
    Default();
}

void CWnd::OnPaint() {
    Default();
}

void CWnd::OnDestroy() {
    Default();
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    AfxGetApp()->WinHelp(dwData, nCmd);
}

BOOL CWnd::OnCommandHelp() {
    return FALSE;
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    m_hDC = ::BeginPaint(m_pWnd->GetSafeHwnd(), &m_ps);
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_pWnd->GetSafeHwnd(), &m_ps);
}

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (DrawIconObserver()) {
        DrawIconObserver()(x, y, hIcon);
    }
    return m_hDC && hIcon ? ::DrawIcon(m_hDC, x, y, hIcon) : FALSE;
}

void CPaintDC::SetDrawIconObserver(std::function<void(int x, int y, HICON hIcon)> observer) {
    DrawIconObserver() = std::move(observer);
}
