#include "platform/ProgressCtrl.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <chrono>

namespace {
QProgressBar* Bar(HWND hWnd) {
    return qobject_cast<QProgressBar*>(hWnd);
}

// The run moves the bar from a loop that does not return to the event loop. Often enough for
// the eye, and rarely enough to cost nothing beside the renames, the bar is repainted and the
// window system is given its turn (input is left waiting, so nothing can re-enter the run).
void RepaintNowAndThen(QProgressBar* bar) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point last;
    static unsigned calls = 0;
    if ((++calls & 15u) != 0) {
        return;
    }
    Clock::time_point now = Clock::now();
    if (now - last < std::chrono::milliseconds(40)) {
        return;
    }
    last = now;
    if (bar->isVisible()) {
        bar->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}
} // namespace

void CProgressCtrl::SetRange(int nLower, int nUpper) {
    if (QProgressBar* bar = Bar(m_hWnd)) {
        bar->setRange(nLower, nUpper);
    }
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
    int old = bar->value();
    bar->setValue(nPos);
    return old;
}

int CProgressCtrl::GetPos() const {
    QProgressBar* bar = Bar(m_hWnd);
    return bar ? bar->value() : 0;
}

int CProgressCtrl::OffsetPos(int nPos) {
    QProgressBar* bar = Bar(m_hWnd);
    if (!bar) {
        return 0;
    }
    int old = bar->value();
    // QProgressBar leaves a value outside its range untouched; the bar stops full instead.
    int next = old + nPos;
    if (next > bar->maximum()) {
        next = bar->maximum();
    }
    bar->setValue(next);
    RepaintNowAndThen(bar);
    return old;
}
