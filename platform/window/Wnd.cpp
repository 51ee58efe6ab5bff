#include "platform/window/Wnd.h"

#include "platform/window/DataExchange.h"
#include "platform/window/Resources.h"
#include "platform/window/Widgets.h"
#include "platform/window/WinApp.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {
// The message being dispatched, for Default().
struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
thread_local CurrentMessage g_current{0, 0, 0};

std::function<void(int, int, HICON)>& DrawIconObserver() {
    static std::function<void(int, int, HICON)> observer;
    return observer;
}

QLineEdit* EditOf(QWidget* w) {
    if (auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(w)) {
        return combo->edit();
    }
    return qobject_cast<QLineEdit*>(w);
}

// Calls the handler of an entry as its signature says, and gives back what the message answers.
LRESULT CallMapEntry(CWnd* pWnd, const AFX_MSGMAP_ENTRY& e, WPARAM wParam, LPARAM lParam) {
    // nSig tells which of the three pointers is filled; the other two are null and must not be
    // called. Handlers that return nothing answer 1, and a cursor travels as an integer.
    switch (e.nSig) {
    case AfxSig_vv:
        (pWnd->*(e.pfnVV))();
        return 1;
    case AfxSig_vwl:
        (pWnd->*(e.pfnVWL))(static_cast<UINT>(wParam), lParam);
        return 1;
    case AfxSig_hv:
        return reinterpret_cast<LRESULT>((pWnd->*(e.pfnHV))());
    default:
        return 0;
    }
}
} // namespace

void CWnd::Attach(HWND hWnd, int nID, CWnd* pOwner) {
    m_hWnd = hWnd;
    m_nID = nID;
    m_pOwner = pOwner;
}

CWnd* CWnd::GetDlgItem(int /*nID*/) const {
    return nullptr;
}

void CWnd::GetWindowText(CString& rString) const {
    rString = GetWindowTextString();
}

// The window title comes last, so a label or button shown as a window of its own still answers its
// text. SetWindowText tests in the same order, so a text is read back from where it was put.
CString CWnd::GetWindowTextString() const {
    if (!m_hWnd) {
        return CString();
    }
    if (QLineEdit* edit = EditOf(m_hWnd)) {
        return CString::FromQString(edit->text());
    }
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        return CString::FromQString(button->text());
    }
    if (auto* group = qobject_cast<QGroupBox*>(m_hWnd)) {
        return CString::FromQString(group->title());
    }
    if (auto* label = qobject_cast<QLabel*>(m_hWnd)) {
        return CString::FromQString(label->text());
    }
    if (m_hWnd->isWindow()) {
        return CString::FromQString(m_hWnd->windowTitle());
    }
    return CString();
}

void CWnd::SetWindowText(const char* pszText) {
    if (!m_hWnd) {
        return;
    }
    QString text = CString(pszText).ToQString();
    if (QLineEdit* edit = EditOf(m_hWnd)) {
        // Unlike typing, a text set by the program may exceed the edit's limit.
        if (auto* limited = qobject_cast<tolvane::EditWidget*>(edit)) {
            limited->putText(text);
        } else {
            edit->setText(text);
        }
    } else if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->setText(text);
    } else if (auto* group = qobject_cast<QGroupBox*>(m_hWnd)) {
        group->setTitle(text);
    } else if (auto* label = qobject_cast<QLabel*>(m_hWnd)) {
        label->setText(text);
    } else if (m_hWnd->isWindow()) {
        m_hWnd->setWindowTitle(text);
    }
}

BOOL CWnd::ShowWindow(int nCmdShow) {
    if (!m_hWnd) {
        return FALSE;
    }
    // isHidden() is the widget's own state: a control shown in a dialog that is not yet on screen
    // counts as visible here, though IsWindowVisible() says FALSE.
    BOOL wasVisible = m_hWnd->isHidden() ? FALSE : TRUE;
    m_hWnd->setVisible(nCmdShow != SW_HIDE);
    return wasVisible;
}

void CWnd::UpdateWindow() {
    if (m_hWnd && m_hWnd->isVisible()) {
        m_hWnd->repaint();
    }
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    if (!m_hWnd) {
        return FALSE;
    }
    BOOL wasDisabled = m_hWnd->isEnabled() ? FALSE : TRUE;
    m_hWnd->setEnabled(bEnable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd && m_hWnd->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_hWnd && m_hWnd->isEnabled() ? TRUE : FALSE;
}

void CWnd::SetFocus() {
    if (m_hWnd) {
        m_hWnd->setFocus(Qt::OtherFocusReason);
    }
}

BOOL CWnd::IsIconic() const {
    return m_hWnd && m_hWnd->window()->isMinimized() ? TRUE : FALSE;
}

void CWnd::GetClientRect(RECT* pRect) const {
    *pRect = RECT{};
    if (m_hWnd) {
        pRect->right = m_hWnd->width();
        pRect->bottom = m_hWnd->height();
    }
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    // A depth and not a flag, since an exchange may start another: 0, 1, 2, 1, 0 keeps
    // IsExchanging() true until the outermost ends.
    ++m_nExchangeDepth;
    DoDataExchange(&dx);
    --m_nExchangeDepth;
    return dx.m_bFailed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange* /*pDX*/) {}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage saved = g_current;
    g_current = {message, wParam, lParam};
    // Commands go through OnCommand, by their notification and control.
    const AFX_MSGMAP_ENTRY* e = tolvane::FindMessageEntry(GetMessageMap(), message);
    LRESULT result =
        e ? CallMapEntry(this, *e, wParam, lParam) : DefWindowProc(message, wParam, lParam);
    g_current = saved;
    return result;
}

BOOL CWnd::OnCommand(UINT nID, UINT nCode) {
    return OnCmdMsg(nID, nCode);
}

void CWnd::Default() {
    m_bDefaultRequested = true;
    // A paint request is only noted in the flag, for TakeDefaultRequest() to report. Other
    // messages are processed at once with the parameters they were sent with, and the result is
    // dropped.
    if (g_current.message != WM_PAINT) {
        DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    if (message == WM_ICONERASEBKGND && m_hWnd && wParam) {
        // The minimised window's ground, on which its icon is drawn.
        auto* pPainter = reinterpret_cast<QPainter*>(wParam);
        pPainter->fillRect(m_hWnd->rect(), m_hWnd->palette().window());
        return 1;
    }
    if (message == WM_SYSCOMMAND && m_hWnd) {
        // The low four bits are not part of the command: 0xF023 becomes 0xF020 before the
        // comparison.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            m_hWnd->window()->showMinimized();
            break;
        case SC_CLOSE:
            m_hWnd->window()->close();
            break;
        default:
            break;
        }
    }
    return 0;
}

// The arguments are not used: Default() takes the message from g_current, so a derived handler
// that passes changed values here changes nothing.
void CWnd::OnSysCommand(UINT /*nID*/, LPARAM /*lParam*/) {
    Default();
}

void CWnd::OnDestroy() {
    Default();
}

void CWnd::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    AfxGetApp()->WinHelp(dwData, nCmd);
}

void CWnd::OnHelpInfo() {
    // As the class library does: the key asks the main window, whose command goes on to the
    // application when no window takes it.
    CWnd* pMain = AfxGetApp()->m_pMainWnd;
    if (m_hWnd && m_hWnd->isWindow() && pMain) {
        pMain->OnCommand(ID_HELP, 0);
    }
}

BOOL CWnd::OnCommandHelp() {
    return FALSE;
}

int GetSystemMetrics(int nIndex) {
    switch (nIndex) {
    case SM_CXICON:
    case SM_CYICON:
        // The large image of an icon, in the toolkit's device-independent pixels.
        return 32;
    default:
        return 0;
    }
}

CPaintDC::CPaintDC(CWnd* pWnd) : m_pWnd(pWnd) {
    auto* window = pWnd ? qobject_cast<tolvane::DialogWindow*>(pWnd->GetSafeHwnd()) : nullptr;
    // Qt lets a widget be painted only during its paint event, so outside it no painter is made.
    // The painter must be gone before the event ends, so the object belongs on the handler's
    // stack.
    if (window && window->isPainting()) {
        m_pPainter = std::make_unique<QPainter>(window);
    }
}

// Defined here, where QPainter is a complete type, as unique_ptr needs for deleting it; the header
// only declares it.
CPaintDC::~CPaintDC() = default;

BOOL CPaintDC::DrawIcon(int x, int y, HICON hIcon) {
    if (DrawIconObserver()) {
        DrawIconObserver()(x, y, hIcon);
    }
    if (!m_pPainter || !hIcon) {
        return FALSE;
    }
    m_pPainter->drawPixmap(x, y, hIcon->large);
    return TRUE;
}

void CPaintDC::SetDrawIconObserver(std::function<void(int x, int y, HICON hIcon)> observer) {
    DrawIconObserver() = std::move(observer);
}
