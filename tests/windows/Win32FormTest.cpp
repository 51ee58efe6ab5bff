// The program's form (CRenameDlg) on Win32, through the system's own controls: made from its
// template with every control where the template puts it, the interlocks of the options, the
// extension list's editing, and a run end to end on Wine's drive C: with its Undo from the window
// menu. Each test has a HKEY_CURRENT_USER and a %LOCALAPPDATA% of its own; the boxes are answered
// through the box seam and the sounds caught by the sound seam. Needs an X server, as the other
// dialog tests.
#include "ScratchFolder.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/windows/WideNames.h"
#include "platform/shell/Help.h"
#include "res/DialogTemplates.h"
#include "res/ProgramResources.h"
#include "res/resource.h"
#include "ui/RenameDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using tolvane::test::ScopedVariable;
using tolvane::test::ScratchFolder;

namespace {

std::wstring RawText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring Wide(const char* utf8) {
    return *tolvane::Wtf8ToWide(utf8);
}

bool Checked(HWND hDlg, int nID) {
    return SendDlgItemMessageW(hDlg, nID, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Visible(HWND hDlg, int nID) {
    return IsWindowVisible(GetDlgItem(hDlg, nID)) != FALSE;
}

bool Enabled(HWND hDlg, int nID) {
    return IsWindowEnabled(GetDlgItem(hDlg, nID)) != FALSE;
}

// A click as the user's: the button's own BM_CLICK, which sends its notification to the form.
void Click(HWND hDlg, int nID) {
    SendDlgItemMessageW(hDlg, nID, BM_CLICK, 0, 0);
}

// Text put into a field as typing would leave it: the control's WM_SETTEXT, whose EN_CHANGE
// reaches the form's map.
void Type(HWND hDlg, int nID, const wchar_t* pszText) {
    SetDlgItemTextW(hDlg, nID, pszText);
}

// The text typed into the extension list's edit field: a simple combo box's own edit.
void TypeExtension(HWND hDlg, const wchar_t* pszText) {
    HWND hCombo = GetDlgItem(hDlg, IDC_EXTENSIONS);
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(hCombo, &info));
    SetWindowTextW(info.hwndItem, pszText);
}

std::vector<std::wstring> ListedExtensions(HWND hDlg) {
    HWND hCombo = GetDlgItem(hDlg, IDC_EXTENSIONS);
    std::vector<std::wstring> items;
    const auto nCount = SendMessageW(hCombo, CB_GETCOUNT, 0, 0);
    for (WPARAM i = 0; i < static_cast<WPARAM>(nCount); ++i) {
        std::wstring item(static_cast<size_t>(SendMessageW(hCombo, CB_GETLBTEXTLEN, i, 0)) + 1,
                          L'\0');
        item.resize(static_cast<size_t>(
            SendMessageW(hCombo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()))));
        items.push_back(item);
    }
    return items;
}

// The entries of the form's window menu, by their text.
std::vector<std::wstring> WindowMenuTexts(HWND hDlg) {
    HMENU hMenu = GetSystemMenu(hDlg, FALSE);
    std::vector<std::wstring> texts;
    for (int i = 0; i < GetMenuItemCount(hMenu); ++i) {
        wchar_t text[128] = {};
        GetMenuStringW(hMenu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
        texts.emplace_back(text);
    }
    return texts;
}

bool WindowMenuEntryEnabled(HWND hDlg, UINT nID) {
    const UINT state = GetMenuState(GetSystemMenu(hDlg, FALSE), nID, MF_BYCOMMAND);
    return state != static_cast<UINT>(-1) && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

// The form, running the test's steps once its modal loop runs (from a timer), then closed with
// Cancel; a form still open after thirty seconds is ended with -2, so that a step that waits
// for nothing fails the test instead of hanging it.
class FormRun : public CRenameDlg {
public:
    std::function<void(HWND hDlg)> m_steps;
    bool m_bStepsRan = false;

    BOOL OnInitDialog() override {
        const BOOL bFocus = CRenameDlg::OnInitDialog();
        SetTimer(GetSafeHwnd(), kStepsTimer, 1, RunSteps);
        SetTimer(GetSafeHwnd(), kGiveUpTimer, 30000, GiveUp);
        return bFocus;
    }

private:
    static constexpr UINT_PTR kStepsTimer = 1;
    static constexpr UINT_PTR kGiveUpTimer = 2;

    static void CALLBACK RunSteps(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        auto* pForm = reinterpret_cast<FormRun*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        if (pForm->m_steps) {
            pForm->m_steps(hwnd);
        }
        pForm->m_bStepsRan = true;
        pForm->EndDialog(IDCANCEL);
    }
    static void CALLBACK GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD) { ::EndDialog(hwnd, -2); }
};

class Win32FormTest : public testing::Test {
protected:
    void SetUp() override {
        // A HKEY_CURRENT_USER of the test's own (the settings key), removed afterwards.
        static std::atomic<int> s_nCount{0};
        m_strStandIn = L"Software\\Tolvane tests\\form-" +
                       std::to_wstring(::GetCurrentProcessId()) + L"-" +
                       std::to_wstring(++s_nCount);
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

    // Runs the form with the steps; they have run when it returns.
    void RunForm(std::function<void(HWND hDlg)> steps) {
        FormRun form;
        form.m_steps = std::move(steps);
        EXPECT_EQ(form.DoModal(), IDCANCEL) << "-2: the form was still open after 30 seconds";
        EXPECT_TRUE(form.m_bStepsRan);
    }

    std::wstring m_strStandIn;
    HKEY m_hStandIn = nullptr;
    ScratchFolder m_state;
    std::optional<ScopedVariable> m_localAppData;
    std::function<int(const CString&, unsigned)> m_answerBox;
    std::vector<CString> m_boxes;
    std::vector<CString> m_sounds;
};

TEST_F(Win32FormTest, EveryControlOfTheTemplateByItsNumberAndCaption) {
    const tolvane::DialogTemplate* pTemplate = tolvane::FindDialogTemplate(IDD_RENAME_DIALOG);
    ASSERT_NE(pTemplate, nullptr);
    RunForm([pTemplate](HWND hDlg) {
        EXPECT_EQ(RawText(hDlg), Wide(pTemplate->caption));
        int nFound = 0;
        for (int i = 0; i < pTemplate->itemCount; ++i) {
            const tolvane::DialogItem& item = pTemplate->items[i];
            if (item.id == IDC_STATIC) {
                continue;
            }
            HWND hControl = GetDlgItem(hDlg, item.id);
            ASSERT_NE(hControl, nullptr) << "control " << item.id;
            ++nFound;
            wchar_t className[64] = {};
            GetClassNameW(hControl, className, 64);
            EXPECT_EQ(_wcsicmp(className, Wide(item.className).c_str()), 0)
                << "control " << item.id;
            // The buttons and the labels show the template's captions; the fields, the list and
            // the summary show what the form put in them.
            const bool bCaption = (std::string(item.className) == "BUTTON" ||
                                   std::string(item.className) == "STATIC") &&
                                  item.id != IDC_EXT_SUMMARY && item.text[0] != '#';
            if (bCaption) {
                EXPECT_EQ(RawText(hControl), Wide(item.text)) << "control " << item.id;
            }
        }
        EXPECT_GT(nFound, 20);
        // The form's start: the folder as stored (none: the default), the default extensions
        // and their summary.
        EXPECT_EQ(ListedExtensions(hDlg),
                  (std::vector<std::wstring>{L"bmp", L"gif", L"jpg", L"png", L"tga", L"tif"}));
        EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_EXT_SUMMARY)), L"bmp,gif,jpg,png,tga,tif,");
        // The window menu: About and Undo, greyed while there is no run to undo; no Preview in
        // this build.
        const std::vector<std::wstring> texts = WindowMenuTexts(hDlg);
        EXPECT_NE(std::find(texts.begin(), texts.end(), Wide("&About Tolvane...")), texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), L"&Undo last rename..."), texts.end());
        EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        EXPECT_EQ(GetMenuState(GetSystemMenu(hDlg, FALSE), IDM_PREVIEW, MF_BYCOMMAND),
                  static_cast<UINT>(-1));
    });
}

// One step of the interlocks: the button clicked, then what the options look like.
struct InterlockStep {
    const char* what;
    int nClicked;
    bool bAutoNumber;
    bool bStartNumberShown;
    bool bUseCurrentName;
    bool bNameCaseEnabled;
};

TEST_F(Win32FormTest, TheInterlocksOfTheNamingOptions) {
    const InterlockStep steps[] = {
        // The name's case is offered at the start, and taken away once the current name is
        // turned off.
        {"the start", 0, true, true, false, true},
        {"the current name taken in", IDC_USE_CURRENT_NAME, true, true, true, true},
        {"numbering off: the current name alone", IDC_AUTO_NUMBER, false, false, true, true},
        {"the current name off: numbering comes back", IDC_USE_CURRENT_NAME, true, true, false,
         false},
        {"numbering off: the current name comes back", IDC_AUTO_NUMBER, false, false, true, true},
    };
    RunForm([&steps](HWND hDlg) {
        for (const InterlockStep& step : steps) {
            if (step.nClicked != 0) {
                Click(hDlg, step.nClicked);
            }
            EXPECT_EQ(Checked(hDlg, IDC_AUTO_NUMBER), step.bAutoNumber) << step.what;
            EXPECT_EQ(Visible(hDlg, IDC_START_NUMBER), step.bStartNumberShown) << step.what;
            EXPECT_EQ(Visible(hDlg, IDC_START_NUMBER_LABEL), step.bStartNumberShown) << step.what;
            EXPECT_EQ(Checked(hDlg, IDC_USE_CURRENT_NAME), step.bUseCurrentName) << step.what;
            EXPECT_EQ(Enabled(hDlg, IDC_NAME_UPPER), step.bNameCaseEnabled) << step.what;
            EXPECT_EQ(Enabled(hDlg, IDC_NAME_LOWER), step.bNameCaseEnabled) << step.what;
        }
    });
}

// One edit of the extension list: the text typed into its field, the button, and the list and
// summary afterwards.
struct ExtensionEdit {
    const wchar_t* typed;
    int nButton;
    std::vector<std::wstring> listed;
};

TEST_F(Win32FormTest, TheExtensionListsEditing) {
    const ExtensionEdit edits[] = {
        {L"raw", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L" raw ", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"", IDC_ADD_EXT, {L"bmp", L"gif", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"gif", IDC_REMOVE_EXT, {L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"gif", IDC_REMOVE_EXT, {L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
        {L"Aa", IDC_ADD_EXT, {L"Aa", L"bmp", L"jpg", L"png", L"raw", L"tga", L"tif"}},
    };
    RunForm([&edits](HWND hDlg) {
        for (const ExtensionEdit& edit : edits) {
            TypeExtension(hDlg, edit.typed);
            Click(hDlg, edit.nButton);
            EXPECT_EQ(ListedExtensions(hDlg), edit.listed) << "typed \"" << edit.typed << "\"";
            std::wstring summary;
            for (const std::wstring& item : edit.listed) {
                summary += item + L",";
            }
            EXPECT_EQ(RawText(GetDlgItem(hDlg, IDC_EXT_SUMMARY)), summary);
        }
    });
}

TEST_F(Win32FormTest, ARunEndToEndOnDriveCAndItsUndoFromTheWindowMenu) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("b.jpg", "bee"));
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    ASSERT_TRUE(work.Write("notes.txt", "kept"));
    ASSERT_EQ(work.Path().substr(0, 3), "C:\\");
    // Every question is answered Yes, every notice OK.
    m_answerBox = [](const CString&, unsigned type) { return type == MB_YESNO ? IDYES : IDOK; };

    RunForm([&](HWND hDlg) {
        Type(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        Type(hDlg, IDC_PREFIX, L"trip-");
        Click(hDlg, IDC_RENAME);
        EXPECT_EQ(work.Names(),
                  (std::vector<std::string>{"notes.txt", "trip-1.jpg", "trip-2.jpg"}));
        EXPECT_EQ(work.Read("trip-1.jpg"), "ay");
        EXPECT_EQ(work.Read("trip-2.jpg"), "bee");
        EXPECT_EQ(work.Read("notes.txt"), "kept");
        EXPECT_FALSE(m_sounds.empty()) << "the end of the run asked for no sound";
        EXPECT_FALSE(m_boxes.empty()) << "the run asked nothing before it renamed";

        // The way back, from the window menu, once it is offered.
        ASSERT_TRUE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        EXPECT_EQ(work.Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "notes.txt"}));
        EXPECT_EQ(work.Read("a.jpg"), "ay");
        EXPECT_EQ(work.Read("b.jpg"), "bee");
        EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
    });
}

// Help: the Help button, and F1 from any control of the form, open the form's topic in the
// help file's window "cmd"; closing the form tells the help engine to quit.
TEST_F(Win32FormTest, HelpButtonAndF1OpenTheFormsTopicAndClosingQuitsHelp) {
    struct Call {
        std::string file;
        UINT command;
        DWORD_PTR data;
    };
    std::vector<Call> calls;
    tolvane::UseHelpViewer();
    tolvane::SetHelpHandler([&calls](const CString& strFile, UINT command, DWORD_PTR data) {
        calls.push_back({strFile.GetString(), command, data});
    });
    RunForm([&calls](HWND hDlg) {
        Click(hDlg, IDC_HELP_BUTTON);
        ASSERT_EQ(calls.size(), 1u);
        for (int nID : {IDC_FOLDER, IDC_PREFIX, IDC_RENAME}) {
            SCOPED_TRACE(nID);
            calls.clear();
            HWND hControl = GetDlgItem(hDlg, nID);
            SetFocus(hControl);
            // The key as the keyboard gives it (the system makes WM_HELP of a key it read, not
            // of a message posted), through the form's own loop of messages. The suites that
            // run beside this one share its screen and may take the foreground in between: the
            // key is given again, up to three times, while it reaches no window of the form.
            for (int nTry = 0; nTry < 3 && calls.empty(); ++nTry) {
                SetForegroundWindow(hDlg);
                SetFocus(hControl);
                INPUT keys[2] = {};
                keys[0].type = keys[1].type = INPUT_KEYBOARD;
                keys[0].ki.wVk = keys[1].ki.wVk = VK_F1;
                keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
                ASSERT_EQ(SendInput(2, keys, sizeof(INPUT)), 2u);
                Sleep(50);
                MSG msg;
                while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    if (!IsDialogMessageW(hDlg, &msg)) {
                        TranslateMessage(&msg);
                        DispatchMessageW(&msg);
                    }
                }
            }
            ASSERT_EQ(calls.size(), 1u);
        }
        for (const Call& call : calls) {
            EXPECT_EQ(call.file, "Glenwick.hlp>cmd");
            EXPECT_EQ(call.command, static_cast<UINT>(HELP_CONTEXT));
            EXPECT_EQ(call.data, 3080u);
        }
        calls.clear();
    });
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().command, static_cast<UINT>(HELP_QUIT));
    tolvane::SetHelpHandler({});
    EXPECT_TRUE(m_boxes.empty());
}

} // namespace
