// Hosts of a run, of Undo and of the recovery for the suites that drive the engine without a
// dialog: BoxHost asks every question as the form's boxes do (so that the message box seam and
// its guards see them), ScriptedHost answers from a script and records all it was told and asked.
#pragma once

#include "engine/RunHost.h"
#include "engine/RunWords.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::test {

// The questions as the dialog's boxes, with the dialog's types (MB_YESNO, MB_OK, MB_OKCANCEL);
// progress, the wait and the sound show nothing.
class BoxHost : public RunHost {
public:
    bool AskYesNo(const CString& strText, const MessageBoxDetails* pDetails = nullptr) override;
    void Tell(const CString& strText) override;
    bool AskGoOnAfterFailure(const CString& strText) override;
    void BeginWait() override {}
    void EndWait() override {}
    void ShowProgress(int) override {}
    void HideProgress() override {}
    void AdvanceProgress(int) override {}
    void BeginRun(int, RunKind) override {}
    void FollowCounts(const RunCounts*) override {}
    bool AdvanceRun(int) override { return true; }
    void EndRun() override {}
    void PlayEndSound() override {}
    void TakeRunLeftover(const RunLeftover&) override {}
};

// What a scripted host was asked or told, in order.
enum class HostCall { YesNo, Tell, Failure };

struct HostEvent {
    HostCall call;
    std::string text;
    bool bDetails = false; // a question that offered details
};

class ScriptedHost : public RunHost {
public:
    // The answers to the questions (Yes / No, OK / Cancel as true / false), in order; a
    // question past the script is answered true.
    explicit ScriptedHost(std::deque<bool> answers = {});

    bool AskYesNo(const CString& strText, const MessageBoxDetails* pDetails = nullptr) override;
    void Tell(const CString& strText) override;
    bool AskGoOnAfterFailure(const CString& strText) override;
    void BeginWait() override { ++m_nWaitDepth; }
    void EndWait() override { --m_nWaitDepth; }
    void ShowProgress(int nCount) override;
    void HideProgress() override { m_bProgressShown = false; }
    void AdvanceProgress(int nSteps) override { m_nProgress += nSteps; }
    void BeginRun(int, RunKind kind) override {
        ++m_nRuns;
        m_kinds.push_back(kind);
    }
    void FollowCounts(const RunCounts* pCounts) override;
    bool AdvanceRun(int nSteps) override;
    void EndRun() override {}
    void PlayEndSound() override { ++m_nEndSounds; }
    void TakeRunLeftover(const RunLeftover& left) override;

    // After this many steps of a run's progress the person asks to stop (and confirms it);
    // -1: never.
    void StopAfterSteps(int nSteps) { m_nStopAfter = nSteps; }
    // Done once, when the run has read the folder afresh and is about to rename: what the person
    // or another program does to the folder meanwhile.
    void OnRenamingStarts(std::function<void()> action) { m_onStart = std::move(action); }

    const std::vector<HostEvent>& events() const { return m_events; }
    // The texts of one kind of call, in order.
    std::vector<std::string> texts(HostCall call) const;
    int progress() const { return m_nProgress; }
    bool progressShown() const { return m_bProgressShown; }
    int waitDepth() const { return m_nWaitDepth; }
    int endSounds() const { return m_nEndSounds; }
    int runs() const { return m_nRuns; }
    // The kind of each run begun, in order.
    const std::vector<RunKind>& runKinds() const { return m_kinds; }
    // The leftover as the run last handed it over (empty before).
    const RunLeftover& leftover() const { return *m_pLeftover; }

    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;
    ~ScriptedHost() override;

private:
    bool Answer();

    std::deque<bool> m_answers;
    std::vector<HostEvent> m_events;
    int m_nProgress = 0;
    bool m_bProgressShown = false;
    int m_nWaitDepth = 0;
    int m_nEndSounds = 0;
    int m_nRuns = 0;
    std::vector<RunKind> m_kinds;
    int m_nStopAfter = -1;
    std::unique_ptr<RunLeftover> m_pLeftover;
    std::function<void()> m_onStart;
};

} // namespace tolvane::test
