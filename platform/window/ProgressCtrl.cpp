#include "platform/window/ProgressCtrl.h"

#include "platform/window/ControlMaker.h"
#include "platform/window/RunInputGuard.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <chrono>

namespace {
QProgressBar* Bar(HWND hWnd) {
    return qobject_cast<QProgressBar*>(hWnd);
}

// The run moves the bar from a loop that does not return to the event loop. Handing a new
// value to the bar costs about as much as a rename on a fast disk (it works out whether the
// bar would look different), and a paint costs as much as a hundred renames, so the bar is told
// its position and painted at this pace only: often enough for the eye, rarely enough to cost
// nothing beside the renames. The turn is also when the user's Esc is seen, so it is kept by the
// clock, read on every step (a few tens of nanoseconds beside a rename's microseconds), not by
// a count of steps, which a slow disk would stretch.
constexpr std::chrono::milliseconds kShowInterval(50);

bool TimeToShow() {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    Clock::time_point now = Clock::now();
    if (now - last < kShowInterval) {
        return false;
    }
    last = now;
    return true;
}

// Gives the bar its position with one paint, then lets the window system have its turn: during
// a run its guard takes the input waiting (tolvane::RunInputGuard); otherwise input is left
// waiting, so that nothing can re-enter the caller.
void ShowPos(QProgressBar* bar, int nPos) {
    if (!bar->isVisible()) {
        bar->setValue(nPos);
        return;
    }
    // setValue paints at once whenever the bar would look different; the paint is left to the
    // update, so that each turn paints the bar once.
    bar->setUpdatesEnabled(false);
    bar->setValue(nPos);
    bar->setUpdatesEnabled(true);
    bar->update();
    if (!tolvane::RunInputGuard::TakeTurn()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
} // namespace

void CProgressCtrl::SetRange(int nLower, int nUpper) {
    QProgressBar* bar = Bar(m_hWnd);
    if (!bar) {
        return;
    }
    if (m_bPosPending && m_hStateWnd == m_hWnd) {
        bar->setValue(m_nPendingPos);
    }
    m_bPosPending = false;
    bar->setRange(nLower, nUpper);
    m_hStateWnd = m_hWnd;
    m_nLower = bar->minimum();
    m_nUpper = bar->maximum();
}

void CProgressCtrl::GetRange(int& nLower, int& nUpper) const {
    QProgressBar* bar = Bar(m_hWnd);
    nLower = bar ? bar->minimum() : 0;
    nUpper = bar ? bar->maximum() : 0;
}

int CProgressCtrl::SetPos(int nPos) {
    QProgressBar* bar = Bar(m_hWnd);
    if (!bar) {
        return 0;
    }
    int old = GetPos();
    m_bPosPending = false;
    bar->setValue(nPos);
    return old;
}

int CProgressCtrl::GetPos() const {
    if (m_bPosPending && m_hStateWnd == m_hWnd) {
        return m_nPendingPos;
    }
    QProgressBar* bar = Bar(m_hWnd);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::OffsetPos(int nPos) {
    if (m_hStateWnd != m_hWnd || !m_hWnd) {
        // First step on this widget: take its range and position.
        QProgressBar* bar = Bar(m_hWnd);
        if (!bar) {
            return 0;
        }
        m_hStateWnd = m_hWnd;
        m_nLower = bar->minimum();
        m_nUpper = bar->maximum();
        m_nPendingPos = bar->value();
        m_bPosPending = false;
    }
    int old = GetPos();
    int next = old + nPos;
    // The bar stops full instead of leaving a value past its end untouched, and keeps its
    // position when asked to go below its start, as QProgressBar itself does.
    if (next > m_nUpper) {
        next = m_nUpper;
    }
    if (next < m_nLower && (m_nLower != 0 || m_nUpper != 0)) {
        next = old;
    }
    bool bBecomesFull = next == m_nUpper && old != m_nUpper;
    m_nPendingPos = next;
    m_bPosPending = true;
    // A bar that becomes full shows it at once.
    if (bBecomesFull || TimeToShow()) {
        if (QProgressBar* bar = Bar(m_hWnd)) {
            m_bPosPending = false;
            ShowPos(bar, next);
        }
    }
    return old;
}

namespace tolvane {

MadeControl MakeProgressControl(const ControlBuild& build) {
    auto* bar = new QProgressBar(build.parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::NoFocus);
    return {bar, std::make_unique<CProgressCtrl>()};
}

} // namespace tolvane
