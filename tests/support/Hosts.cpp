#include "support/Hosts.h"

#include "engine/RenameRun.h"
#include "platform/MessageBox.h"

namespace tolvane::test {

bool BoxHost::AskYesNo(const CString& strText, const MessageBoxDetails* pDetails) {
    const ScopedMessageBoxDetails offer(pDetails);
    return AfxMessageBox(strText, MB_YESNO) != IDNO;
}

void BoxHost::Tell(const CString& strText) {
    AfxMessageBox(strText, MB_OK);
}

bool BoxHost::AskGoOnAfterFailure(const CString& strText) {
    return AfxMessageBox(strText, MB_OKCANCEL) != IDCANCEL;
}

ScriptedHost::ScriptedHost(std::deque<bool> answers)
    : m_answers(std::move(answers)), m_pLeftover(std::make_unique<RunLeftover>()) {}

ScriptedHost::~ScriptedHost() = default;

void ScriptedHost::TakeRunLeftover(const RunLeftover& left) {
    *m_pLeftover = left;
}

bool ScriptedHost::Answer() {
    if (m_answers.empty()) {
        return true;
    }
    const bool bAnswer = m_answers.front();
    m_answers.pop_front();
    return bAnswer;
}

bool ScriptedHost::AskYesNo(const CString& strText, const MessageBoxDetails* pDetails) {
    m_events.push_back({HostCall::YesNo, strText.str(), pDetails != nullptr});
    return Answer();
}

void ScriptedHost::Tell(const CString& strText) {
    m_events.push_back({HostCall::Tell, strText.str(), false});
}

bool ScriptedHost::AskGoOnAfterFailure(const CString& strText) {
    m_events.push_back({HostCall::Failure, strText.str(), false});
    return Answer();
}

void ScriptedHost::ShowProgress(int) {
    m_bProgressShown = true;
    m_nProgress = 0;
}

void ScriptedHost::FollowCounts(const RunCounts* pCounts) {
    if (pCounts && m_onStart) {
        std::function<void()> action = std::move(m_onStart);
        m_onStart = nullptr;
        action();
    }
}

bool ScriptedHost::AdvanceRun(int nSteps) {
    m_nProgress += nSteps;
    return m_nStopAfter < 0 || m_nProgress < m_nStopAfter;
}

std::vector<std::string> ScriptedHost::texts(HostCall call) const {
    std::vector<std::string> found;
    for (const HostEvent& event : m_events) {
        if (event.call == call) {
            found.push_back(event.text);
        }
    }
    return found;
}

} // namespace tolvane::test
