#include "FormFixture.h"

#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/windows/WideNames.h"
#include "res/ProgramResources.h"

#include <atomic>

namespace tolvane::test {

namespace {

constexpr UINT_PTR kStepsTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;

} // namespace

std::wstring RawText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring Wide(const char* utf8) {
    return *tolvane::Wtf8ToWide(utf8);
}

void Click(HWND hDlg, int nID) {
    SendDlgItemMessageW(hDlg, nID, BM_CLICK, 0, 0);
}

void Type(HWND hDlg, int nID, const wchar_t* pszText) {
    SetDlgItemTextW(hDlg, nID, pszText);
}

bool WindowMenuEntryEnabled(HWND hDlg, UINT nID) {
    const UINT state = GetMenuState(GetSystemMenu(hDlg, FALSE), nID, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

BOOL FormRun::OnInitDialog() {
    const BOOL bFocus = CRenameDlg::OnInitDialog();
    SetTimer(GetSafeHwnd(), kStepsTimer, 1, RunSteps);
    SetTimer(GetSafeHwnd(), kGiveUpTimer, 30000, GiveUp);
    return bFocus;
}

void CALLBACK FormRun::RunSteps(HWND hwnd, UINT, UINT_PTR id, DWORD) {
    KillTimer(hwnd, id);
    auto* pForm = reinterpret_cast<FormRun*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (pForm->m_steps) {
        pForm->m_steps(hwnd);
    }
    pForm->m_bStepsRan = true;
    pForm->EndDialog(IDCANCEL);
}

void CALLBACK FormRun::GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD) {
    ::EndDialog(hwnd, -2);
}

void FormFixture::SetUp() {
    // A HKEY_CURRENT_USER of the test's own (the settings key), removed afterwards.
    static std::atomic<int> s_nCount{0};
    m_strStandIn = L"Software\\Tolvane tests\\form-" + std::to_wstring(::GetCurrentProcessId()) +
                   L"-" + std::to_wstring(++s_nCount);
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_strStandIn.c_str(), 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &m_hStandIn, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_hStandIn), ERROR_SUCCESS);
    // The journals in a state folder of the test's own.
    ASSERT_TRUE(m_state.MakeFolder("LocalAppData"));
    m_localAppData.emplace(L"LOCALAPPDATA", m_state / "LocalAppData");

    tolvane::UseProgramResources();
    SetMessageBoxHandler([this](const CString& strText, unsigned type) {
        m_boxes.push_back(strText);
        return m_answerBox ? m_answerBox(strText, type) : IDCANCEL;
    });
    SetSoundHandler([this](const CString& strAlias) { m_sounds.push_back(strAlias); });
}

void FormFixture::TearDown() {
    SetMessageBoxHandler(nullptr);
    SetSoundHandler(nullptr);
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    if (m_hStandIn) {
        ::RegCloseKey(m_hStandIn);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, m_strStandIn.c_str());
        ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tolvane tests");
    }
}

void FormFixture::RunForm(std::function<void(HWND hDlg)> steps) {
    FormRun form;
    form.m_steps = std::move(steps);
    EXPECT_EQ(form.DoModal(), IDCANCEL) << "-2: the form was still open after 30 seconds";
    EXPECT_TRUE(form.m_bStepsRan);
}

} // namespace tolvane::test
