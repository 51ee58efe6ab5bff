// The program's form (CRenameDlg) run by a test through the system's own controls: the form,
// running the test's steps from a timer once its modal loop runs, and a fixture that gives each
// test a HKEY_CURRENT_USER and a %LOCALAPPDATA% of its own, answers the boxes through the box seam
// and catches the sounds through the sound seam. Needs an X server, as the other dialog tests.
#pragma once

#include "ScratchFolder.h"
#include "ui/RenameDlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::test {

// A control's text as the control holds it.
std::wstring RawText(HWND hwnd);
std::wstring Wide(const char* utf8);

// A click as the user's: the button's own BM_CLICK, which sends its notification to the form.
void Click(HWND hDlg, int nID);

// Text put into a field as typing would leave it: the control's WM_SETTEXT, whose EN_CHANGE
// reaches the form's map.
void Type(HWND hDlg, int nID, const wchar_t* pszText);

bool WindowMenuEntryEnabled(HWND hDlg, UINT nID);

// The form, running the test's steps once its modal loop runs (from a timer), then closed with
// Cancel; a form still open after thirty seconds is ended with -2, so that a step that waits
// for nothing fails the test instead of hanging it.
class FormRun : public CRenameDlg {
public:
    std::function<void(HWND hDlg)> m_steps;
    bool m_bStepsRan = false;

    BOOL OnInitDialog() override;

private:
    static void CALLBACK RunSteps(HWND hwnd, UINT, UINT_PTR id, DWORD);
    static void CALLBACK GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD);
};

class FormFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the form with the steps; they have run when it returns.
    void RunForm(std::function<void(HWND hDlg)> steps);

    std::wstring m_strStandIn;
    HKEY m_hStandIn = nullptr;
    ScratchFolder m_state;
    std::optional<ScopedVariable> m_localAppData;
    std::function<int(const CString&, unsigned)> m_answerBox;
    std::vector<CString> m_boxes;
    std::vector<CString> m_sounds;
};

} // namespace tolvane::test
