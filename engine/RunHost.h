// What a run, Undo and the recovery ask of the person at the window, and all they show: the
// engine decides what is asked and in which words, the host (the dialog) how it is shown. The
// engine itself shows nothing, so that it can be driven without a window.
#pragma once

#include "platform/text/String.h"

namespace tolvane {

struct MessageBoxDetails;
struct RunLeftover;
enum class RunKind; // engine/RunWords.h

// How far a run has come, for the words its host shows while it lasts.
class RunCounts {
public:
    virtual ~RunCounts() = default;
    // The renames tried so far, and the files among them that have their new names now.
    virtual int Attempted() const = 0;
    virtual int Named() const = 0;
};

class RunHost {
public:
    virtual ~RunHost() = default;

    // A question the person answers Yes (true) or No. The details, where given, are offered
    // beside the answers (the confirmation's plan).
    virtual bool AskYesNo(const CString& strText, const MessageBoxDetails* pDetails = nullptr) = 0;
    // A notice the person takes note of (OK).
    virtual void Tell(const CString& strText) = 0;
    // A file could not be renamed: OK goes on with the next file (true), Cancel stops (false).
    virtual bool AskGoOnAfterFailure(const CString& strText) = 0;

    // The wait cursor, from Begin to End; nested waits are one.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;

    // The progress of nCount steps, shown empty at once: the work does not give the window
    // system a turn until it ends, or until Advance does.
    virtual void ShowProgress(int nCount) = 0;
    virtual void HideProgress() = 0;
    // Moves the progress on by nSteps (0: only gives it its turn to be drawn).
    virtual void AdvanceProgress(int nSteps) = 0;

    // A run of nCount steps of this kind (renames, Undo's look at its files, Undo's renames back)
    // follows from here to EndRun: the host takes the input of its time, shows how far it is
    // (from the counts, once FollowCounts gave them) in the title words of its kind, and hears a
    // request to stop.
    virtual void BeginRun(int nCount, RunKind kind) = 0;
    virtual void FollowCounts(const RunCounts* pCounts) = 0;
    // Moves the progress on by nSteps, as AdvanceProgress; false when the person asked to stop
    // the run and confirmed it (the host asks in the words of engine/RunWords.h).
    virtual bool AdvanceRun(int nSteps) = 0;
    // The title is the window's own again.
    virtual void EndRun() = 0;

    // The end of a long task, for the ear.
    virtual void PlayEndSound() = 0;

    // What the run has left for the form so far, handed over as soon as it changes, so that the
    // form shows it from then on (also while the run's questions are up); the run's end returns
    // it once more.
    virtual void TakeRunLeftover(const RunLeftover& left) = 0;
};

// The wait cursor for a scope.
class HostWait {
public:
    explicit HostWait(RunHost& host) : m_host(host) { m_host.BeginWait(); }
    ~HostWait() { m_host.EndWait(); }
    HostWait(const HostWait&) = delete;
    HostWait& operator=(const HostWait&) = delete;

private:
    RunHost& m_host;
};

} // namespace tolvane
