#include "platform/window/win32/ProgressCtrl.h"

#include "platform/window/RunInputGuard.h"

#include <commctrl.h>

namespace {

// After the bar has moved, the windows have their turn: during a run its guard takes the waiting
// messages (tolvane::RunInputGuard); otherwise the bar alone is painted now and the rest is left
// waiting, so that nothing can re-enter the caller.
int AfterMove(HWND hBar, int nPrevious) {
    if (!tolvane::RunInputGuard::TakeTurn()) {
        ::UpdateWindow(hBar);
    }
    return nPrevious;
}

} // namespace

// PBM_SETRANGE32 rather than PBM_SETRANGE: the run's counts pass 65535.
void CProgressCtrl::SetRange(int nLower, int nUpper) {
    SetRange32(nLower, nUpper);
}

void CProgressCtrl::SetRange32(int nLower, int nUpper) {
    ::SendMessageW(m_hWnd, PBM_SETRANGE32, static_cast<WPARAM>(nLower), nUpper);
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    PBRANGE range{};
    ::SendMessageW(m_hWnd, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    nLower = range.iLow;
    nUpper = range.iHigh;
}

int CProgressCtrl::SetPos(int nPos) {
    return AfterMove(
        m_hWnd, static_cast<int>(::SendMessageW(m_hWnd, PBM_SETPOS, static_cast<WPARAM>(nPos), 0)));
}

int CProgressCtrl::GetPos() const {
    return static_cast<int>(::SendMessageW(m_hWnd, PBM_GETPOS, 0, 0));
}

int CProgressCtrl::OffsetPos(int nPos) {
    return AfterMove(m_hWnd, static_cast<int>(::SendMessageW(m_hWnd, PBM_DELTAPOS,
                                                             static_cast<WPARAM>(nPos), 0)));
}

int CProgressCtrl::SetStep(int nStep) {
    return static_cast<int>(::SendMessageW(m_hWnd, PBM_SETSTEP, static_cast<WPARAM>(nStep), 0));
}

int CProgressCtrl::StepIt() {
    return AfterMove(m_hWnd, static_cast<int>(::SendMessageW(m_hWnd, PBM_STEPIT, 0, 0)));
}
