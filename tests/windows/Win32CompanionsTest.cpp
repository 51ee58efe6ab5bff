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
#include "platform/window/win32/WindowBoxes.h"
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
#include <memory>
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

// A key pressed in a window with Ctrl held, as the keyboard's state tells it to the window.
void PressWithCtrl(HWND hwnd, UINT nKey) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE before = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    SendMessageW(hwnd, WM_KEYDOWN, nKey, 0);
    keys[VK_CONTROL] = before;
    SetKeyboardState(keys);
}

// The clipboard's text, empty when it holds none.
std::wstring ClipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        return text;
    }
    if (HANDLE hData = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* pText = static_cast<const wchar_t*>(GlobalLock(hData))) {
            text = pText;
            GlobalUnlock(hData);
        }
    }
    CloseClipboard();
    return text;
}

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
                EXPECT_NE(GetClassLongPtrW(hPlan, GCLP_HICON), 0) << "the plan has no icon";
                EXPECT_NE(GetClassLongPtrW(hPlan, GCLP_HICONSM), 0) << "the plan has no icon";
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

// The new names of the rows, in their order.
std::vector<std::wstring> NewNames(HWND hList) {
    std::vector<std::wstring> names;
    for (int i = 0; i < RowCount(hList); ++i) {
        names.push_back(CellText(hList, i, 1));
    }
    return names;
}

TEST_F(Win32CompanionsTest, ThePreviewFromTheWindowMenuListsTheNewNamesAndFollowsTyping) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("b.jpg", "bee"));
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    ASSERT_TRUE(work.Write("notes.txt", "kept"));
    RunForm([&](CRenameDlg& dlg, HWND hDlg) {
        SetDlgItemTextW(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        SetDlgItemTextW(hDlg, IDC_PREFIX, L"trip-");
        HWND hFocus = GetFocus();
        tolvane::PreviewWindow* pPreview = OpenFromMenu(dlg, hDlg);
        ASSERT_NE(pPreview, nullptr) << "no preview, or it never showed the folder";
        HWND hPreview = CompanionOf(hDlg, tolvane::kPreviewWindowClass);
        ASSERT_EQ(hPreview, pPreview->GetSafeHwnd());
        EXPECT_TRUE(IsWindowVisible(hPreview));
        EXPECT_EQ(RawText(hPreview), L"Preview - " + Wide(AfxGetAppName()));
        EXPECT_NE(GetClassLongPtrW(hPreview, GCLP_HICON), 0) << "the preview has no icon";
        // Beside the form, which keeps the keys.
        EXPECT_FALSE(Overlap(hPreview, hDlg)) << "the preview lies over the form";
        EXPECT_EQ(GetActiveWindow(), hDlg);
        EXPECT_EQ(GetFocus(), hFocus);
        EXPECT_EQ(Rows(ListOf(hPreview)), (std::vector<Row>{{L"a.jpg", L"trip-1.jpg", L""},
                                                            {L"b.jpg", L"trip-2.jpg", L""}}));
        EXPECT_FALSE(IsWindowVisible(LineOf(hPreview)));
        EXPECT_EQ(pPreview->Listings(), 1);

        // Each key of a typed prefix is followed; the folder is not read again for them.
        for (const wchar_t* pszTyped : {L"h", L"ho", L"hol"}) {
            SetDlgItemTextW(hDlg, IDC_PREFIX, pszTyped);
            ASSERT_TRUE(WaitUntilCurrent(dlg, hDlg));
            const std::wstring prefix = pszTyped;
            EXPECT_EQ(NewNames(ListOf(hPreview)),
                      (std::vector<std::wstring>{prefix + L"1.jpg", prefix + L"2.jpg"}));
        }
        EXPECT_EQ(pPreview->Listings(), 1);
        // The menu entry again brings the open preview forward rather than a second one.
        SendMessageW(hDlg, WM_SYSCOMMAND, IDM_PREVIEW, 0);
        EXPECT_EQ(tolvane::FindPreview(dlg), pPreview);
        // A file that comes meanwhile shows once F5 in the preview reads the folder again.
        ASSERT_TRUE(work.Write("c.jpg", "see"));
        SendMessageW(ListOf(hPreview), WM_KEYDOWN, VK_F5, 0);
        ASSERT_TRUE(WaitUntilCurrent(dlg, hDlg));
        EXPECT_EQ(pPreview->Listings(), 2);
        EXPECT_EQ(NewNames(ListOf(hPreview)),
                  (std::vector<std::wstring>{L"hol1.jpg", L"hol2.jpg", L"hol3.jpg"}));
        // Nothing was renamed by any of it, and no box was shown.
        EXPECT_EQ(work.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "notes.txt"}));
        EXPECT_TRUE(m_boxes.empty());

        // Copying, in the order shown: Ctrl+C the selected rows, the list's Copy All every row;
        // a line each, the names and the note apart by tabs.
        ListView_SetItemState(ListOf(hPreview), 1, LVIS_SELECTED, LVIS_SELECTED);
        PressWithCtrl(ListOf(hPreview), 'C');
        EXPECT_EQ(ClipboardText(), L"b.jpg\thol2.jpg\t\r\n");
        SendMessageW(hPreview, WM_COMMAND, tolvane::kCopyAllCommand, 0);
        EXPECT_EQ(ClipboardText(),
                  L"a.jpg\thol1.jpg\t\r\nb.jpg\thol2.jpg\t\r\nc.jpg\thol3.jpg\t\r\n");
        tolvane::PlanListWindow& list = *pPreview;
        list.SortBy(1, false);
        EXPECT_EQ(list.CopyText(false),
                  L"c.jpg\thol3.jpg\t\r\nb.jpg\thol2.jpg\t\r\na.jpg\thol1.jpg\t\r\n");
        list.SortBy(-1, true);

        // Esc in the preview puts it away.
        SendMessageW(ListOf(hPreview), WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_TRUE(PumpUntil(hDlg, [&] { return !IsWindow(hPreview); }));
        EXPECT_EQ(tolvane::FindPreview(dlg), nullptr);
        // A change of the form after that reaches no preview.
        SetDlgItemTextW(hDlg, IDC_PREFIX, L"x");
    });
}

TEST_F(Win32CompanionsTest, F2OnTheFormOpensThePreview) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    RunForm([&](CRenameDlg& dlg, HWND hDlg) {
        SetDlgItemTextW(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        HWND hPrefix = GetDlgItem(hDlg, IDC_PREFIX);
        SetFocus(hPrefix);
        // Other keys do nothing of the kind.
        PostMessageW(hPrefix, WM_KEYDOWN, VK_F3, 0);
        PumpUntil(hDlg, [] {
            MSG msg;
            return !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
        });
        EXPECT_EQ(tolvane::FindPreview(dlg), nullptr);
        // F2 on a field of the form goes through the form's modal loop, as a key the user presses.
        PostMessageW(hPrefix, WM_KEYDOWN, VK_F2, 0);
        ASSERT_TRUE(WaitUntilCurrent(dlg, hDlg)) << "F2 opened no preview";
        HWND hPreview = tolvane::FindPreview(dlg)->GetSafeHwnd();
        EXPECT_EQ(NewNames(ListOf(hPreview)), std::vector<std::wstring>{L"1.jpg"});
        EXPECT_EQ(GetFocus(), hPrefix) << "the form keeps the keys";
    });
}

// One refusal of the run: what is changed on the form, the run's words the preview shows in
// place of its rows, and the change back to options the run takes.
struct Refusal {
    const char* what;
    std::function<void(HWND hDlg, const ScratchFolder& work)> change;
    std::string line;
    std::function<void(HWND hDlg, const ScratchFolder& work)> back;
};

void ClickOn(HWND hDlg, int nID) {
    SendDlgItemMessageW(hDlg, nID, BM_CLICK, 0, 0);
}

void TypeFolder(HWND hDlg, const std::string& folder) {
    SetDlgItemTextW(hDlg, IDC_FOLDER, Wide(folder.c_str()).c_str());
}

TEST_F(Win32CompanionsTest, WhereTheRunWouldRefuseThePreviewShowsItsWordsInsteadOfRows) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    const std::vector<Refusal> refusals = {
        {"nothing would change",
         [](HWND hDlg, const ScratchFolder&) {
             ClickOn(hDlg, IDC_USE_CURRENT_NAME);
             ClickOn(hDlg, IDC_AUTO_NUMBER);
         },
         "Checking only 'Use current file name' does no renaming!",
         [](HWND hDlg, const ScratchFolder&) { ClickOn(hDlg, IDC_AUTO_NUMBER); }},
        {"a folder that is not there",
         [](HWND hDlg, const ScratchFolder& w) { TypeFolder(hDlg, w / "nowhere"); },
         "Specified folder path is not valid?",
         [](HWND hDlg, const ScratchFolder& w) { TypeFolder(hDlg, w.Path()); }},
        {"no listed file",
         [](HWND hDlg, const ScratchFolder&) {
             // The list without jpg: the one file no longer qualifies.
             HWND hCombo = GetDlgItem(hDlg, IDC_EXTENSIONS);
             COMBOBOXINFO info{};
             info.cbSize = sizeof(info);
             GetComboBoxInfo(hCombo, &info);
             SetWindowTextW(info.hwndItem, L"jpg");
             ClickOn(hDlg, IDC_REMOVE_EXT);
         },
         "There are no selected files to rename?",
         [](HWND hDlg, const ScratchFolder&) { ClickOn(hDlg, IDC_ALL_FILES); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        RunForm([&](CRenameDlg& dlg, HWND hDlg) {
            TypeFolder(hDlg, work.Path());
            tolvane::PreviewWindow* pPreview = OpenFromMenu(dlg, hDlg);
            ASSERT_NE(pPreview, nullptr);
            HWND hPreview = pPreview->GetSafeHwnd();
            ASSERT_EQ(RowCount(ListOf(hPreview)), 1);
            r.change(hDlg, work);
            ASSERT_TRUE(WaitUntilCurrent(dlg, hDlg));
            EXPECT_TRUE(IsWindowVisible(LineOf(hPreview)));
            EXPECT_EQ(RawText(LineOf(hPreview)), Wide(r.line.c_str()));
            EXPECT_FALSE(IsWindowVisible(ListOf(hPreview))) << "rows shown beside the refusal";
            // Back to options the run takes: the rows come back, and the line goes.
            r.back(hDlg, work);
            ASSERT_TRUE(WaitUntilCurrent(dlg, hDlg));
            EXPECT_FALSE(IsWindowVisible(LineOf(hPreview)));
            EXPECT_TRUE(IsWindowVisible(ListOf(hPreview)));
            EXPECT_EQ(RowCount(ListOf(hPreview)), 1);
        });
        EXPECT_TRUE(m_boxes.empty()) << "the preview only says so";
    }
}

TEST_F(Win32CompanionsTest, AFolderOfManyFilesShowsAtOnceAndScrollsToItsEnd) {
    ScratchFolder work;
    constexpr int kFiles = 2000;
    for (int i = 0; i < kFiles; ++i) {
        ASSERT_TRUE(work.Write("f" + std::to_string(i) + ".jpg", ""));
    }
    RunForm([&](CRenameDlg& dlg, HWND hDlg) {
        SetDlgItemTextW(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        SetDlgItemTextW(hDlg, IDC_PREFIX, L"n");
        const auto start = std::chrono::steady_clock::now();
        tolvane::PreviewWindow* pPreview = OpenFromMenu(dlg, hDlg);
        ASSERT_NE(pPreview, nullptr);
        HWND hList = ListOf(pPreview->GetSafeHwnd());
        ASSERT_EQ(RowCount(hList), kFiles);
        // The last row, as the view asks for it when scrolled to the end: in natural order.
        SendMessageW(hList, LVM_ENSUREVISIBLE, kFiles - 1, FALSE);
        EXPECT_EQ(CellText(hList, kFiles - 1, 0), L"f1999.jpg");
        EXPECT_EQ(CellText(hList, kFiles - 1, 1), L"n2000.jpg");
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        std::printf("the preview of %d files: %lld ms\n", kFiles,
                    static_cast<long long>(elapsed.count()));
    });
}

// The plan beside the system's own box, placed once the box is there: answered No from a timer
// of the box's modal loop, which looks at the screen first.
TEST_F(Win32CompanionsTest, ThePlanStandsBesideTheSystemsBoxAndTheForm) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    SetMessageBoxHandler(nullptr);
    tolvane::UseWindowBoxes();
    struct Seen {
        HWND hDlg = nullptr;
        bool bLooked = false;
        bool bPlanOverBox = true;
        bool bPlanOverForm = true;
        int nRows = 0;
    };
    static Seen s_seen;
    s_seen = Seen{};
    RunForm([&](CRenameDlg&, HWND hDlg) {
        s_seen.hDlg = hDlg;
        TypeFolder(hDlg, work.Path());
        SetDlgItemTextW(hDlg, IDC_PREFIX, L"p");
        SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND hBox = nullptr;
            while ((hBox = FindWindowExW(nullptr, hBox, L"#32770", nullptr)) != nullptr) {
                if (GetWindow(hBox, GW_OWNER) == s_seen.hDlg && IsWindowVisible(hBox)) {
                    break;
                }
            }
            if (!hBox) {
                return; // not asked yet
            }
            KillTimer(nullptr, id);
            HWND hPlan = CompanionOf(s_seen.hDlg, tolvane::kPlanWindowClass);
            s_seen.bLooked = true;
            if (hPlan) {
                s_seen.bPlanOverBox = Overlap(hPlan, hBox);
                s_seen.bPlanOverForm = Overlap(hPlan, s_seen.hDlg);
                s_seen.nRows = RowCount(GetDlgItem(hPlan, tolvane::kPlanListId));
            }
            PostMessageW(hBox, WM_COMMAND, IDNO, 0);
        });
        ClickOn(hDlg, IDC_RENAME);
    });
    tolvane::SetMessageBoxWindow(nullptr);
    ASSERT_TRUE(s_seen.bLooked) << "no box was shown";
    EXPECT_EQ(s_seen.nRows, 1) << "no plan, or not the run's, beside the box";
    EXPECT_FALSE(s_seen.bPlanOverBox);
    EXPECT_FALSE(s_seen.bPlanOverForm);
    EXPECT_EQ(work.Names(), std::vector<std::string>{"a.jpg"});
}

// One placement: the screen's work area, the window's size and narrowest width, the anchor and
// what else is in the way, and where the window goes.
struct Placement {
    const char* what;
    RECT work;
    SIZE size;
    int nNarrowest;
    RECT anchor;
    std::vector<RECT> inTheWay;
    RECT placed;
};

TEST(BesidePlacementTest, BesideTheAnchorWhereTheScreenHasRoom) {
    const RECT screen{0, 0, 1280, 1000};
    const std::vector<Placement> placements = {
        {"room on the right",
         screen,
         {400, 600},
         300,
         {100, 100, 500, 500},
         {},
         {500, 100, 900, 700}},
        {"room on the left alone",
         screen,
         {400, 600},
         300,
         {800, 100, 1200, 500},
         {},
         {400, 100, 800, 700}},
        {"clear of the preview on the right",
         screen,
         {300, 600},
         200,
         {100, 100, 500, 500},
         {{500, 100, 900, 700}},
         {900, 100, 1200, 700}},
        {"narrower on the roomier side",
         screen,
         {600, 600},
         300,
         {300, 100, 800, 500},
         {},
         {800, 100, 1280, 700}},
        {"no room at its narrowest: against the roomier edge",
         screen,
         {600, 600},
         400,
         {200, 100, 1000, 500},
         {},
         {680, 100, 1280, 700}},
        {"moved up to stay on the screen",
         screen,
         {400, 600},
         300,
         {100, 700, 500, 900},
         {},
         {500, 400, 900, 1000}},
        {"never taller than the screen",
         screen,
         {400, 1400},
         300,
         {100, 100, 500, 500},
         {},
         {500, 0, 900, 1000}},
        {"a work area that does not start at 0",
         {1280, 40, 2560, 1024},
         {400, 600},
         300,
         {1300, 100, 1700, 500},
         {},
         {1700, 100, 2100, 700}},
    };
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.what);
        tolvane::BesideRequest request{p.work, p.size, p.nNarrowest, p.anchor, p.inTheWay};
        const RECT placed = tolvane::PlaceBesideRects(request);
        EXPECT_EQ(placed.left, p.placed.left);
        EXPECT_EQ(placed.top, p.placed.top);
        EXPECT_EQ(placed.right, p.placed.right);
        EXPECT_EQ(placed.bottom, p.placed.bottom);
    }
}

// The list in virtual mode asks only for the rows it shows: 100,000 rows open at once, and any
// row reads as its cell function says, converted from WTF-8 (a name beyond the Basic
// Multilingual Plane and one with an unpaired surrogate, as NTFS keeps them, included).
TEST(PlanListWindowTest, AHundredThousandRowsCostOnlyTheRowsShown) {
    constexpr size_t kRows = 100000;
    tolvane::PlanListWindow window;
    ASSERT_TRUE(window.Create(tolvane::kPreviewWindowClass, nullptr, "Rows", "The rows."));
    std::atomic<size_t> nAsked{0};
    const auto start = std::chrono::steady_clock::now();
    window.ShowRows(kRows, [&nAsked](size_t nRow, int nColumn) {
        ++nAsked;
        if (nRow == 1 && nColumn == 0) {
            return CString("\xF0\x9F\x93\xB7 \xED\xA0\x80.jpg"); // U+1F4F7, then a lone D800
        }
        return CString((std::to_string(nRow) + "-" + std::to_string(nColumn)).c_str());
    });
    window.ShowBeside(nullptr, {});
    UpdateWindow(window.GetSafeHwnd());
    HWND hList = GetDlgItem(window.GetSafeHwnd(), tolvane::kPlanListId);
    ASSERT_EQ(RowCount(hList), static_cast<int>(kRows));
    SendMessageW(hList, LVM_ENSUREVISIBLE, kRows - 1, FALSE);
    UpdateWindow(hList);
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    EXPECT_LT(nAsked.load(), 3000u) << "the list asked for rows it does not show";
    EXPECT_LT(elapsed.count(), 2000) << "showing the rows took " << elapsed.count() << " ms";
    EXPECT_EQ(CellText(hList, static_cast<int>(kRows) - 1, 2), L"99999-2");
    EXPECT_EQ(CellText(hList, 0, 1), L"0-1");
    EXPECT_EQ(CellText(hList, 1, 0), std::wstring(L"\xD83D\xDCF7 \xD800.jpg"));
}

// A click on a column's heading, as the user's: the header's own button messages.
void ClickHeading(HWND hList, int nColumn) {
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
    RECT rect{};
    SendMessageW(hHeader, HDM_GETITEMRECT, static_cast<WPARAM>(nColumn),
                 reinterpret_cast<LPARAM>(&rect));
    const LPARAM at = MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    SendMessageW(hHeader, WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageW(hHeader, WM_LBUTTONUP, 0, at);
}

int SelectedRow(HWND hList) {
    return static_cast<int>(
        SendMessageW(hList, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void SelectRow(HWND hList, int nRow) {
    LVITEMW item{};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageW(hList, LVM_SETITEMSTATE, static_cast<WPARAM>(nRow),
                 reinterpret_cast<LPARAM>(&item));
}

int FoundRow(HWND hList, const wchar_t* pszStart) {
    LVFINDINFOW find{};
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = pszStart;
    return static_cast<int>(SendMessageW(hList, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

std::vector<std::wstring> Column(HWND hList, int nColumn) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < RowCount(hList); ++i) {
        texts.push_back(CellText(hList, i, nColumn));
    }
    return texts;
}

// A click on a heading sorts by its column in the program's order of names (IMG_2 before IMG_10,
// ignoring case), a second click the other way; the selected file stays selected, also when
// other rows come; typing the start of a name finds it.
TEST(PlanListWindowTest, SortedByAClickedHeadingKeepingTheSelectedFile) {
    struct Cells {
        std::vector<std::vector<CString>> rows;
    };
    auto cells = std::make_shared<Cells>();
    cells->rows = {
        {"IMG_10.jpg", "c.jpg", "b"}, {"img_2.jpg", "a.jpg", "a"}, {"IMG_1.jpg", "b.jpg", "c"}};
    tolvane::PlanListWindow window;
    ASSERT_TRUE(window.Create(tolvane::kPreviewWindowClass, nullptr, "Rows", "The rows."));
    auto show = [&window](std::shared_ptr<Cells> shown) {
        window.ShowRows(shown->rows.size(), [shown](size_t nRow, int nColumn) {
            return shown->rows[nRow][static_cast<size_t>(nColumn)];
        });
    };
    show(cells);
    window.ShowBeside(nullptr, {});
    HWND hList = GetDlgItem(window.GetSafeHwnd(), tolvane::kPlanListId);
    EXPECT_EQ(Column(hList, 0),
              (std::vector<std::wstring>{L"IMG_10.jpg", L"img_2.jpg", L"IMG_1.jpg"}));
    SelectRow(hList, 1); // img_2.jpg
    ClickHeading(hList, 0);
    EXPECT_EQ(Column(hList, 0),
              (std::vector<std::wstring>{L"IMG_1.jpg", L"img_2.jpg", L"IMG_10.jpg"}));
    ClickHeading(hList, 0);
    EXPECT_EQ(Column(hList, 0),
              (std::vector<std::wstring>{L"IMG_10.jpg", L"img_2.jpg", L"IMG_1.jpg"}));
    ClickHeading(hList, 1);
    EXPECT_EQ(Column(hList, 1), (std::vector<std::wstring>{L"a.jpg", L"b.jpg", L"c.jpg"}));
    EXPECT_EQ(CellText(hList, SelectedRow(hList), 0), L"img_2.jpg");
    ClickHeading(hList, 2);
    EXPECT_EQ(Column(hList, 2), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(CellText(hList, SelectedRow(hList), 0), L"img_2.jpg");
    // Other rows, sorted by the same column, the same file selected.
    auto other = std::make_shared<Cells>();
    other->rows = {{"img_2.jpg", "z.jpg", "z"}, {"new.jpg", "y.jpg", "y"}};
    show(other);
    EXPECT_EQ(Column(hList, 2), (std::vector<std::wstring>{L"y", L"z"}));
    EXPECT_EQ(CellText(hList, SelectedRow(hList), 0), L"img_2.jpg");
    EXPECT_EQ(FoundRow(hList, L"NE"), 0);
    EXPECT_EQ(FoundRow(hList, L"img"), 1);
    EXPECT_EQ(FoundRow(hList, L"q"), -1);
}

} // namespace
