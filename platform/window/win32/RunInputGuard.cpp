// The run's guard on Win32: while a run goes on in the thread of the windows, each turn of the
// bar takes the waiting messages. Painting and the system's own messages are dispatched; the
// user's input to the windows open when the run began is taken out and dropped, but for Esc in
// the form and a click on its close box, which ask to stop, as in the Qt build. A close that
// comes as a message rather than a click (WM_CLOSE, the window menu's SC_CLOSE, Alt+F4 from
// another program, the taskbar's Close) asks to stop too, and never ends the form in the middle
// of the run: the dialog is subclassed while the guard lives, since such a message may be sent,
// past any loop.
#include "platform/window/RunInputGuard.h"

#include "platform/window/win32/Wnd.h"

#include <commctrl.h>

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

// The close of a window asked by a message: WM_CLOSE, or the window menu's Close.
bool IsClose(UINT message, WPARAM wParam) {
    return message == WM_CLOSE || (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE);
}

} // namespace

class RunInputGuard::Filter {
public:
    explicit Filter(HWND hDialog) : m_hDialog(hDialog) {
        ::EnumThreadWindows(::GetCurrentThreadId(), AddWindow,
                            reinterpret_cast<LPARAM>(&m_windows));
        if (m_hDialog) {
            ::SetWindowSubclass(m_hDialog, CloseProc, SubclassId(),
                                reinterpret_cast<DWORD_PTR>(this));
        }
    }
    ~Filter() {
        if (m_hDialog) {
            ::RemoveWindowSubclass(m_hDialog, CloseProc, SubclassId());
        }
    }
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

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
    // A guard within another on the same dialog has a subclass of its own.
    UINT_PTR SubclassId() const { return reinterpret_cast<UINT_PTR>(this); }

    static LRESULT CALLBACK CloseProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR data) {
        if (!IsClose(message, wParam)) {
            return ::DefSubclassProc(hWnd, message, wParam, lParam);
        }
        auto* pFilter = reinterpret_cast<Filter*>(data);
        pFilter->bStopAsked = pFilter->bStopAsked || !pFilter->bAsking;
        return 0;
    }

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
