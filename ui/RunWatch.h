// The run as the dialog shows it while it lasts: the count and the time left in the title, the
// bar's words for screen readers, and Esc or the close box, which ask whether to stop.
#pragma once

#include "engine/RunHost.h"
#include "engine/RunWords.h"
#include "platform/MessageBox.h"
#include "platform/window/Accessibility.h"
#include "platform/window/RunInputGuard.h"
#include "ui/RenameDlg.h"

#include <chrono>

namespace tolvane {

// The run as the user follows it, from its listing to its end: once it has lasted a moment, the
// count and the time left in the window's title and in the bar's value; and Esc or the close
// box, which ask whether to stop. The input of the run's time is taken by the guard, so that
// nothing pressed meanwhile acts in the middle of the run or after it.
class RunWatch {
public:
    RunWatch(CRenameDlg& dlg, int nCount, RunKind kind)
        : m_dlg(dlg), m_nCount(nCount), m_kind(kind), m_guard(dlg), m_start(Clock::now()) {
        dlg.GetWindowText(m_strCaption);
        m_guard.OnEachTurn([this] { ShowProgress(); });
    }
    ~RunWatch() { End(); }
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    void Follow(const RunCounts* pCounts) { m_pCounts = pCounts; }

    // Moves the bar on by nSteps (0: gives it its turn); false when the user asked to stop and
    // answered Yes.
    bool Advance(int nSteps) {
        m_dlg.m_progress.OffsetPos(nSteps);
        return !m_guard.TakeStopRequest() || !AskToStop();
    }

    // The title is the dialog's caption again, however the run ended.
    void End() {
        m_guard.OnEachTurn({});
        if (!m_strShown.IsEmpty()) {
            m_dlg.SetWindowText(m_strCaption);
            SetProgressWords(m_dlg.m_progress, CString());
            m_strShown.Empty();
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    // The words change at a pace a person can read, and a screen reader need not follow more.
    static constexpr std::chrono::milliseconds kWordsInterval{500};

    bool AskToStop() {
        const RunInputGuard::Asking asking(m_guard);
        const int nNamed = m_pCounts ? m_pCounts->Named() : 0;
        return AfxMessageBox(StopQuestionText(m_kind, nNamed, m_nCount), MB_YESNO) == IDYES;
    }

    void ShowProgress() {
        const Clock::time_point now = Clock::now();
        if (!m_strShown.IsEmpty() && now - m_shownAt < kWordsInterval) {
            return;
        }
        const CString strWords = RunProgressText(m_kind, m_pCounts ? m_pCounts->Attempted() : 0,
                                                 m_nCount, now - m_start);
        if (strWords.IsEmpty() || strWords == m_strShown) {
            return;
        }
        m_dlg.SetWindowText(strWords);
        SetProgressWords(m_dlg.m_progress, strWords);
        m_strShown = strWords;
        m_shownAt = now;
    }

    CRenameDlg& m_dlg;
    const int m_nCount;
    const RunKind m_kind;
    RunInputGuard m_guard;
    const Clock::time_point m_start;
    const RunCounts* m_pCounts = nullptr;
    CString m_strCaption;
    CString m_strShown; // the words the title shows now; empty: the caption
    Clock::time_point m_shownAt;
};

} // namespace tolvane
