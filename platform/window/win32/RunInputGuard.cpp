// The run's guard on Win32: while a run goes on in the thread of the windows, each turn of the
// bar takes the waiting messages. Painting and the system's own messages are dispatched; the
// user's input to the windows open when the run began is taken out and dropped, but for Esc in
// the form and a click on its close box, which ask to stop, as in the Qt build.
#include "platform/window/RunInputGuard.h"

#include "platform/window/win32/Wnd.h"

#include <algorithm>
#include <vector>

namespace tolvane {

namespace {

RunInputGuard* g_pActive = nullptr;

bool IsKey(UINT message) {
    return message >= WM_KEYFIRST && message <= WM_KEYLAST;
}

bool IsMouse(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// The windows of this thread's that are open now: the guarded ones.
BOOL CALLBACK AddWindow(HWND hWnd, LPARAM lParam) {
    reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

} // namespace

class RunInputGuard::Filter {
public:
    explicit Filter(HWND hDialog) : m_hDialog(hDialog) {
        ::EnumThreadWindows(::GetCurrentThreadId(), AddWindow,
                            reinterpret_cast<LPARAM>(&m_windows));
    }

    bool bStopAsked = false;
    bool bAsking = false;

    // Whether the message is dropped rather than dispatched.
    bool Takes(const MSG& msg) {
        if (!IsKey(msg.message) && !IsMouse(msg.message)) {
            return false;
        }
        HWND hTop = msg.hwnd ? ::GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
        if (!IsGuarded(hTop)) {
            return false;
        }
        const bool bEscape = msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE;
        const bool bCloseBox = msg.message == WM_NCLBUTTONUP && msg.wParam == HTCLOSE;
        if ((bEscape || bCloseBox) && hTop == m_hDialog && !bAsking) {
            bStopAsked = true;
        }
        return true;
    }

    // Dispatches or drops every message waiting; a WM_QUIT is left for the loop that waits for
    // it.
    void TakeWaitingMessages() {
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                ::PostQuitMessage(static_cast<int>(msg.wParam));
                return;
            }
            if (Takes(msg)) {
                continue;
            }
            ::TranslateMessage(&msg);
            ::DispatchMessageW(&msg);
        }
    }

private:
    bool IsGuarded(HWND hTop) const {
        return hTop && std::find(m_windows.begin(), m_windows.end(), hTop) != m_windows.end();
    }

    HWND m_hDialog;
    std::vector<HWND> m_windows;
};

RunInputGuard::RunInputGuard(CWnd& dialog)
    : m_pFilter(std::make_unique<Filter>(dialog.GetSafeHwnd())), m_pOuter(g_pActive) {
    g_pActive = this;
}

RunInputGuard::~RunInputGuard() {
    m_pFilter->TakeWaitingMessages();
    g_pActive = m_pOuter;
}

bool RunInputGuard::TakeStopRequest() {
    const bool bAsked = m_pFilter->bStopAsked;
    m_pFilter->bStopAsked = false;
    return bAsked;
}

RunInputGuard::Asking::Asking(RunInputGuard& guard) : m_guard(guard) {
    m_guard.m_pFilter->bAsking = true;
}

RunInputGuard::Asking::~Asking() {
    m_guard.m_pFilter->bAsking = false;
}

void RunInputGuard::OnEachTurn(std::function<void()> onTurn) {
    m_onTurn = std::move(onTurn);
}

bool RunInputGuard::TakeTurn() {
    RunInputGuard* pGuard = g_pActive;
    if (!pGuard) {
        return false;
    }
    pGuard->m_pFilter->TakeWaitingMessages();
    if (pGuard->m_onTurn) {
        pGuard->m_onTurn();
    }
    return true;
}

} // namespace tolvane
