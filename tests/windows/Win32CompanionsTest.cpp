// The form's companions on Win32, through the real CRenameDlg and the system's own windows: the
// plan beside the run's question (there while the question is asked, with the run's rows, not
// over the form, gone with the answer) and the live preview (opened from the window menu and by
// F2, listing the new names, following typing, showing the run's words where it would refuse,
// read again on F5, put away by Esc), and the placement beside a window on screens of every
// room. The rows are read as a screen reader would, through the list view's LVM_GETITEMTEXTW.
// Each test has a HKEY_CURRENT_USER and a %LOCALAPPDATA% of its own; the boxes are answered
// through the box seam, which lets the test look at the screen at the moment of the question.
// Needs an X server, as the other dialog tests.
#include "ScratchFolder.h"
#include "engine/RenamePlan.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/windows/WideNames.h"
#include "res/ProgramResources.h"
#include "res/resource.h"
#include "ui/RenameDlg.h"
#include "ui/win32/BesidePlacement.h"
#include "ui/win32/PlanList.h"
#include "ui/win32/PreviewWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <commctrl.h>

using tolvane::test::ScopedVariable;
using tolvane::test::ScratchFolder;

namespace {

std::wstring Wide(const char* utf8) {
    return *tolvane::Wtf8ToWide(utf8);
}

std::wstring RawText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

// A row of a plan's list as it shows: current name, new name, note.
using Row = std::vector<std::wstring>;

std::wstring CellText(HWND hList, int nRow, int nColumn) {
    std::wstring text(1024, L'\0');
    LVITEMW item{};
    item.iSubItem = nColumn;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto nLength = SendMessageW(hList, LVM_GETITEMTEXTW, static_cast<WPARAM>(nRow),
                                      reinterpret_cast<LPARAM>(&item));
    text.resize(static_cast<size_t>(nLength));
    return text;
}

int RowCount(HWND hList) {
    return static_cast<int>(SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0));
}

std::vector<Row> Rows(HWND hList) {
    std::vector<Row> rows;
    for (int i = 0; i < RowCount(hList); ++i) {
        rows.push_back({CellText(hList, i, 0), CellText(hList, i, 1), CellText(hList, i, 2)});
    }
    return rows;
}

// The window of our own of that class owned by the form, or null.
HWND CompanionOf(HWND hDlg, const wchar_t* pszClass) {
    HWND hWnd = nullptr;
    while ((hWnd = FindWindowExW(nullptr, hWnd, pszClass, nullptr)) != nullptr) {
        if (GetWindow(hWnd, GW_OWNER) == hDlg) {
            return hWnd;
        }
    }
    return nullptr;
}

bool Overlap(HWND a, HWND b) {
    RECT ra{};
    RECT rb{};
    RECT both{};
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return IntersectRect(&both, &ra, &rb) != FALSE;
}

std::wstring NoteOf(tolvane::PlanMark mark) {
    return Wide(tolvane::PlanMarkText(mark));
}

// Takes the messages of the thread as the form's modal loop takes them (the dialog manager first,
// which hands them to the message filters) until the condition holds or five seconds have
// passed; whether it holds.
bool PumpUntil(HWND hDlg, const std::function<bool()>& condition) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp) {
            return false;
        }
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(1);
            continue;
        }
        if (!IsDialogMessageW(hDlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// The form, running the test's steps once its modal loop runs (from a timer), then closed with
// Cancel; a form still open after sixty seconds is ended with -2.
class FormRun : public CRenameDlg {
public:
    std::function<void(CRenameDlg& dlg, HWND hDlg)> m_steps;
    bool m_bStepsRan = false;

    BOOL OnInitDialog() override {
        const BOOL bFocus = CRenameDlg::OnInitDialog();
        SetTimer(GetSafeHwnd(), kStepsTimer, 1, RunSteps);
        SetTimer(GetSafeHwnd(), kGiveUpTimer, 60000, GiveUp);
        return bFocus;
    }

private:
    static constexpr UINT_PTR kStepsTimer = 1;
    static constexpr UINT_PTR kGiveUpTimer = 2;

    static void CALLBACK RunSteps(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        auto* pForm = reinterpret_cast<FormRun*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (pForm->m_steps) {
            pForm->m_steps(*pForm, hwnd);
        }
        pForm->m_bStepsRan = true;
        pForm->EndDialog(IDCANCEL);
    }
    static void CALLBACK GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD) { ::EndDialog(hwnd, -2); }
};

class Win32CompanionsTest : public testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> s_nCount{0};
        m_strStandIn = L"Software\\Tolvane tests\\companions-" +
                       std::to_wstring(::GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++s_nCount);
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, m_strStandIn.c_str(), 0, nullptr, 0,
                                    KEY_ALL_ACCESS, nullptr, &m_hStandIn, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, m_hStandIn), ERROR_SUCCESS);
        ASSERT_TRUE(m_state.MakeFolder("LocalAppData"));
        m_localAppData.emplace(L"LOCALAPPDATA", m_state / "LocalAppData");

        tolvane::UseProgramResources();
        SetMessageBoxHandler([this](const CString& strText, unsigned type) {
            m_boxes.push_back(strText);
            return m_answerBox ? m_answerBox(strText, type) : IDCANCEL;
        });
        SetSoundHandler([](const CString&) {});
    }
    void TearDown() override {
        SetMessageBoxHandler(nullptr);
        SetSoundHandler(nullptr);
        ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_hStandIn) {
            ::RegCloseKey(m_hStandIn);
            ::RegDeleteTreeW(HKEY_CURRENT_USER, m_strStandIn.c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Tolvane tests");
        }
    }

    void RunForm(std::function<void(CRenameDlg& dlg, HWND hDlg)> steps) {
        FormRun form;
        form.m_steps = std::move(steps);
        EXPECT_EQ(form.DoModal(), IDCANCEL) << "-2: the form was still open after 60 seconds";
        EXPECT_TRUE(form.m_bStepsRan);
    }

    // The preview opened from the window menu, once it shows the folder; null when it did not
    // open or never became current.
    static tolvane::PreviewWindow* OpenFromMenu(CRenameDlg& dlg, HWND hDlg) {
        SendMessageW(hDlg, WM_SYSCOMMAND, IDM_PREVIEW, 0);
        return WaitUntilCurrent(dlg, hDlg) ? tolvane::FindPreview(dlg) : nullptr;
    }

    static bool WaitUntilCurrent(CRenameDlg& dlg, HWND hDlg) {
        return PumpUntil(hDlg, [&dlg] {
            const tolvane::PreviewWindow* pPreview = tolvane::FindPreview(dlg);
            return pPreview && pPreview->IsCurrent();
        });
    }

    static HWND ListOf(HWND hWindow) { return GetDlgItem(hWindow, tolvane::kPlanListId); }
    static HWND LineOf(HWND hWindow) { return GetDlgItem(hWindow, tolvane::kPlanLineId); }

    std::wstring m_strStandIn;
    HKEY m_hStandIn = nullptr;
    ScratchFolder m_state;
    std::optional<ScopedVariable> m_localAppData;
    std::function<int(const CString&, unsigned)> m_answerBox;
    std::vector<CString> m_boxes;
};

TEST_F(Win32CompanionsTest, ThePlanIsBesideTheQuestionWithTheRunsRowsAndGoesWithTheAnswer) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("b.jpg", "bee"));
    ASSERT_TRUE(work.Write("trip-2.jpg", "two"));
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    ASSERT_TRUE(work.Write("notes.txt", "kept"));
    ASSERT_TRUE(work.MakeFolder("trip-1.jpg"));
    const std::vector<std::string> before = work.Names();

    for (const int nAnswer : {IDNO, IDYES}) {
        SCOPED_TRACE(nAnswer == IDYES ? "answered Yes" : "answered No");
        HWND hSeenPlan = nullptr;
        bool bAsked = false;
        RunForm([&](CRenameDlg&, HWND hDlg) {
            m_answerBox = [&](const CString&, unsigned type) {
                if (type != MB_YESNO) {
                    return IDOK;
                }
                bAsked = true;
                // At the moment of the question: the plan shows, beside the form.
                HWND hPlan = CompanionOf(hDlg, tolvane::kPlanWindowClass);
                hSeenPlan = hPlan;
                EXPECT_NE(hPlan, nullptr) << "no plan while the question is asked";
                if (!hPlan) {
                    return IDNO;
                }
                EXPECT_TRUE(IsWindowVisible(hPlan));
                EXPECT_FALSE(Overlap(hPlan, hDlg)) << "the plan lies over the form";
                EXPECT_EQ(RawText(hPlan), L"Files to rename - " + Wide(AfxGetAppName()));
                EXPECT_NE(RawText(GetDlgItem(hPlan, tolvane::kPlanIntroId)).find(L"The 3 files"),
                          std::wstring::npos);
                // In renaming order, a file after the one that holds the name it wants; a name
                // taken by a folder gives a numbered one.
                EXPECT_EQ(Rows(ListOf(hPlan)),
                          (std::vector<Row>{
                              {L"a.jpg", L"trip-1 (2).jpg", NoteOf(tolvane::PlanMark::Taken)},
                              {L"trip-2.jpg", L"trip-3.jpg", L""},
                              {L"b.jpg", L"trip-2.jpg", L""},
                          }));
                // The form keeps the keys: the plan is not the active window.
                EXPECT_NE(GetActiveWindow(), hPlan);
                return nAnswer;
            };
            SetDlgItemTextW(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
            SetDlgItemTextW(hDlg, IDC_PREFIX, L"trip-");
            SendDlgItemMessageW(hDlg, IDC_RENAME, BM_CLICK, 0, 0);
            EXPECT_TRUE(bAsked) << "the run asked nothing";
            // Gone with the answer.
            EXPECT_EQ(CompanionOf(hDlg, tolvane::kPlanWindowClass), nullptr);
            EXPECT_FALSE(hSeenPlan && IsWindow(hSeenPlan));
        });
        // The run did as its plan said, and only on Yes.
        EXPECT_EQ(work.Names(),
                  nAnswer == IDNO
                      ? before
                      : (std::vector<std::string>{"notes.txt", "trip-1 (2).jpg", "trip-1.jpg",
                                                  "trip-2.jpg", "trip-3.jpg"}));
        m_answerBox = nullptr;
    }
}

} // namespace
