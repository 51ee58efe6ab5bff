// The framework's classes on Win32 through the system's own controls: the message maps
// dispatched from the dialog procedure, the data exchange, the controls' classes, the window
// menu, the wait cursor and the run's guard, on the form and the About box made from their
// templates. Needs an X server, as the other dialog tests.
#include "platform/window/RunInputGuard.h"
#include "platform/window/win32/Button.h"
#include "platform/window/win32/ComboBox.h"
#include "platform/window/win32/DataExchange.h"
#include "platform/window/win32/Dialog.h"
#include "platform/window/win32/Edit.h"
#include "platform/window/win32/Menu.h"
#include "platform/window/win32/ProgressCtrl.h"
#include "platform/window/win32/Static.h"
#include "platform/window/win32/WaitCursor.h"
#include "platform/window/win32/WinApp.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

std::wstring RawText(HWND hwnd) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool RawChecked(HWND hwnd) {
    return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// A dialog that runs the test's steps once its modal loop runs (the window shown), from a timer,
// then ends with what they say; a dialog whose steps never end it ends with -2 after five
// seconds, so that a message that goes nowhere fails the test instead of hanging it.
class StepsDialog : public CDialog {
public:
    explicit StepsDialog(UINT nIDTemplate) : CDialog(nIDTemplate) {}

    std::function<int()> m_steps;

    BOOL OnInitDialog() override {
        const BOOL focus = CDialog::OnInitDialog();
        SetTimer(GetSafeHwnd(), kStepsTimer, 1, RunSteps);
        SetTimer(GetSafeHwnd(), kGiveUpTimer, 5000, GiveUp);
        return focus;
    }

private:
    static constexpr UINT_PTR kStepsTimer = 1;
    static constexpr UINT_PTR kGiveUpTimer = 2;

    static void CALLBACK RunSteps(HWND hwnd, UINT, UINT_PTR id, DWORD) {
        KillTimer(hwnd, id);
        auto* dlg = reinterpret_cast<StepsDialog*>(GetWindowLongPtrW(hwnd, DWLP_USER));
        const int result = dlg->m_steps ? dlg->m_steps() : -3;
        if (result != kKeepRunning) {
            dlg->EndDialog(result);
        }
    }
    static void CALLBACK GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD) { ::EndDialog(hwnd, -2); }

public:
    // What steps answer when something else is to end the dialog.
    static constexpr int kKeepRunning = -100;
};

// The form with a map of every kind of entry the dialog code uses, counting the calls.
class MappedForm : public StepsDialog {
public:
    MappedForm() : StepsDialog(IDD_RENAME_DIALOG) {}

    int m_nRenames = 0;
    int m_nAutoNumber = 0;
    int m_nFolderChanges = 0;
    int m_nDoubleClicks = 0;
    int m_nPaints = 0;
    int m_nDestroys = 0;
    std::vector<UINT> m_sysCommands;
    HCURSOR m_hDragIcon = LoadCursorW(nullptr, IDC_HAND);

    void OnRename() { ++m_nRenames; }
    void OnAutoNumber() { ++m_nAutoNumber; }
    void OnChangeFolder() { ++m_nFolderChanges; }
    void OnDblclkExtensions() { ++m_nDoubleClicks; }
    void OnPaint() {
        ++m_nPaints;
        Default();
    }
    void OnDestroy() {
        ++m_nDestroys;
        CDialog::OnDestroy();
    }
    HCURSOR OnQueryDragIcon() { return m_hDragIcon; }
    void OnSysCommand(UINT nID, LPARAM lParam) {
        m_sysCommands.push_back(nID);
        if ((nID & 0xFFF0) != IDM_ABOUTBOX) {
            CDialog::OnSysCommand(nID, lParam);
        }
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(MappedForm, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_RENAME, OnRename)
ON_BN_CLICKED(IDC_AUTO_NUMBER, OnAutoNumber)
ON_EN_CHANGE(IDC_FOLDER, OnChangeFolder)
ON_CBN_DBLCLK(IDC_EXTENSIONS, OnDblclkExtensions)
ON_WM_DESTROY()
END_MESSAGE_MAP()

// The form's fields as the dialog code exchanges them.
class ExchangingForm : public StepsDialog {
public:
    ExchangingForm() : StepsDialog(IDD_RENAME_DIALOG) {}

    CComboBox m_cbExtensions;
    CProgressCtrl m_progress;
    int m_bAutoNumber = 1;
    int m_bUseCurrentName = 0;
    CString m_strFolder = "C:\\Fotos \xC3\xA9t\xC3\xA9";
    CString m_strPrefix = "Urlaub_";
    int m_nFileScope = 1;
    int m_nFolderChanges = 0;

    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_EXTENSIONS, m_cbExtensions);
        DDX_Control(pDX, IDC_PROGRESS, m_progress);
        DDX_Check(pDX, IDC_AUTO_NUMBER, m_bAutoNumber);
        DDX_Check(pDX, IDC_USE_CURRENT_NAME, m_bUseCurrentName);
        DDX_Text(pDX, IDC_FOLDER, m_strFolder);
        DDX_Text(pDX, IDC_PREFIX, m_strPrefix);
        DDX_Radio(pDX, IDC_ALL_FILES, m_nFileScope);
    }
    void OnChangeFolder() { ++m_nFolderChanges; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ExchangingForm, CDialog)
ON_EN_CHANGE(IDC_FOLDER, OnChangeFolder)
END_MESSAGE_MAP()

class Win32Framework : public testing::Test {
protected:
    void SetUp() override { tolvane::SetDialogTemplateLookup(tolvane::FindDialogTemplate); }
    void TearDown() override { tolvane::SetDialogTemplateLookup(nullptr); }
};

TEST_F(Win32Framework, ControlNotificationsReachTheirHandlers) {
    MappedForm dlg;
    dlg.m_steps = [&] {
        // A click as the user makes it: the button notifies, the map calls the handler.
        static_cast<CButton*>(dlg.GetDlgItem(IDC_RENAME))->Click();
        EXPECT_EQ(dlg.m_nRenames, 1);
        auto* autoNumber = static_cast<CButton*>(dlg.GetDlgItem(IDC_AUTO_NUMBER));
        autoNumber->Click();
        EXPECT_EQ(dlg.m_nAutoNumber, 1);
        EXPECT_EQ(autoNumber->GetCheck(), 1); // the box changed before the handler ran

        // A text set by the program notifies EN_CHANGE, as typing does.
        SetWindowTextW(dlg.GetDlgItem(IDC_FOLDER)->GetSafeHwnd(), L"C:\\Bilder");
        EXPECT_EQ(dlg.m_nFolderChanges, 1);

        // A double click on an item of the extension list's own list.
        auto* extensions = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_EXTENSIONS));
        extensions->AddString("jpg");
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetComboBoxInfo(extensions->GetSafeHwnd(), &info));
        SendMessageW(info.hwndList, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(info.hwndList, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        SendMessageW(info.hwndList, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(info.hwndList, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
        EXPECT_EQ(dlg.m_nDoubleClicks, 1);
        CString text;
        extensions->GetWindowText(text);
        EXPECT_STREQ(text, "jpg");

        // A notification no entry names goes nowhere, and the dialog goes on.
        static_cast<CButton*>(dlg.GetDlgItem(IDC_ADD_EXT))->Click();
        EXPECT_EQ(dlg.m_nRenames, 1);
        EXPECT_EQ(dlg.m_nAutoNumber, 1);
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nDestroys, 1);
}

TEST_F(Win32Framework, WindowMessagesReachTheirHandlers) {
    MappedForm dlg;
    dlg.m_steps = [&] {
        // The window is shown and painted through the handler, which leaves the painting to
        // the system.
        RedrawWindow(dlg.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_GE(dlg.m_nPaints, 1);
        EXPECT_EQ(GetUpdateRect(dlg.GetSafeHwnd(), nullptr, FALSE), FALSE);

        // The answer to WM_QUERYDRAGICON is the handler's.
        EXPECT_EQ(reinterpret_cast<HCURSOR>(dlg.SendMessage(WM_QUERYDRAGICON)), dlg.m_hDragIcon);

        // A command of the window menu that the handler takes, and one it leaves to the system:
        // the close box's, which the dialog manager makes the dialog's Cancel.
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
        EXPECT_EQ(dlg.m_sysCommands, std::vector<UINT>{IDM_ABOUTBOX});
        PostMessageW(dlg.GetSafeHwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return StepsDialog::kKeepRunning;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "-2: the close box did not end the dialog";
    EXPECT_EQ(dlg.m_sysCommands, (std::vector<UINT>{IDM_ABOUTBOX, SC_CLOSE}));
    EXPECT_EQ(dlg.m_nDestroys, 1);
}

TEST_F(Win32Framework, ExchangeFillsTheControlsAndTakesThemBack) {
    ExchangingForm dlg;
    dlg.m_steps = [&] {
        HWND hwnd = dlg.GetSafeHwnd();
        // OnInitDialog has filled the controls from the fields, without a notification.
        EXPECT_TRUE(RawChecked(GetDlgItem(hwnd, IDC_AUTO_NUMBER)));
        EXPECT_FALSE(RawChecked(GetDlgItem(hwnd, IDC_USE_CURRENT_NAME)));
        EXPECT_EQ(RawText(GetDlgItem(hwnd, IDC_FOLDER)), L"C:\\Fotos \u00E9t\u00E9");
        EXPECT_EQ(RawText(GetDlgItem(hwnd, IDC_PREFIX)), L"Urlaub_");
        EXPECT_FALSE(RawChecked(GetDlgItem(hwnd, IDC_ALL_FILES)));
        EXPECT_TRUE(RawChecked(GetDlgItem(hwnd, IDC_LISTED_EXTENSIONS)));
        EXPECT_EQ(dlg.m_nFolderChanges, 0);

        // The members bound by DDX_Control are what GetDlgItem hands out.
        EXPECT_EQ(dlg.m_cbExtensions.GetSafeHwnd(), GetDlgItem(hwnd, IDC_EXTENSIONS));
        EXPECT_EQ(dlg.GetDlgItem(IDC_EXTENSIONS), &dlg.m_cbExtensions);
        EXPECT_EQ(dlg.GetDlgItem(IDC_PROGRESS), &dlg.m_progress);

        // What the user changes comes back into the fields.
        SendMessageW(GetDlgItem(hwnd, IDC_AUTO_NUMBER), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(GetDlgItem(hwnd, IDC_USE_CURRENT_NAME), BM_SETCHECK, BST_CHECKED, 0);
        SetWindowTextW(GetDlgItem(hwnd, IDC_PREFIX), L"\U0001F4F7_");
        SendMessageW(GetDlgItem(hwnd, IDC_LISTED_EXTENSIONS), BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(GetDlgItem(hwnd, IDC_ALL_FILES), BM_SETCHECK, BST_CHECKED, 0);
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_bAutoNumber, 0);
        EXPECT_EQ(dlg.m_bUseCurrentName, 1);
        EXPECT_STREQ(dlg.m_strPrefix, "\xF0\x9F\x93\xB7_");
        EXPECT_STREQ(dlg.m_strFolder, "C:\\Fotos \xC3\xA9t\xC3\xA9");
        EXPECT_EQ(dlg.m_nFileScope, 0);

        // No button of the group checked reads as -1, and -1 clears the group.
        SendMessageW(GetDlgItem(hwnd, IDC_ALL_FILES), BM_SETCHECK, BST_UNCHECKED, 0);
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(dlg.m_nFileScope, -1);
        dlg.m_nFileScope = 1;
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_TRUE(RawChecked(GetDlgItem(hwnd, IDC_LISTED_EXTENSIONS)));
        dlg.m_nFileScope = -1;
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_FALSE(RawChecked(GetDlgItem(hwnd, IDC_ALL_FILES)));
        EXPECT_FALSE(RawChecked(GetDlgItem(hwnd, IDC_LISTED_EXTENSIONS)));

        // A text the exchange changes raises no notification; one set from outside does.
        dlg.m_strFolder = "D:\\";
        EXPECT_TRUE(dlg.UpdateData(FALSE));
        EXPECT_EQ(RawText(GetDlgItem(hwnd, IDC_FOLDER)), L"D:\\");
        EXPECT_EQ(dlg.m_nFolderChanges, 0);
        dlg.GetDlgItem(IDC_FOLDER)->SetWindowText("E:\\");
        EXPECT_EQ(dlg.m_nFolderChanges, 1);

        // OK takes the fields in before the dialog ends.
        SetWindowTextW(GetDlgItem(hwnd, IDC_PREFIX), L"Ende");
        PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDOK)));
        return StepsDialog::kKeepRunning;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_STREQ(dlg.m_strPrefix, "Ende");
    EXPECT_STREQ(dlg.m_strFolder, "E:\\");
    // The window is gone, and so is the binding: the next run binds the members again.
    EXPECT_EQ(dlg.m_cbExtensions.GetSafeHwnd(), nullptr);
    dlg.m_steps = [&] {
        EXPECT_EQ(dlg.m_cbExtensions.GetSafeHwnd(), GetDlgItem(dlg.GetSafeHwnd(), IDC_EXTENSIONS));
        EXPECT_EQ(RawText(GetDlgItem(dlg.GetSafeHwnd(), IDC_PREFIX)), L"Ende");
        return IDCANCEL;
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

// GetDlgItem hands out each control as an object of its class.
TEST_F(Win32Framework, ControlsAreObjectsOfTheirClass) {
    struct Case {
        int id;
        bool (*isOfClass)(CWnd*);
        const char* className;
    };
    const Case cases[] = {
        {IDOK, [](CWnd* w) { return dynamic_cast<CButton*>(w) != nullptr; }, "CButton"},
        {IDC_AUTO_NUMBER, [](CWnd* w) { return dynamic_cast<CButton*>(w) != nullptr; }, "CButton"},
        {IDC_FOLDER, [](CWnd* w) { return dynamic_cast<CEdit*>(w) != nullptr; }, "CEdit"},
        {IDC_EXTENSIONS, [](CWnd* w) { return dynamic_cast<CComboBox*>(w) != nullptr; },
         "CComboBox"},
        {IDC_PROGRESS, [](CWnd* w) { return dynamic_cast<CProgressCtrl*>(w) != nullptr; },
         "CProgressCtrl"},
        {IDC_EXT_SUMMARY, [](CWnd* w) { return dynamic_cast<CStatic*>(w) != nullptr; }, "CStatic"},
    };
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        for (const Case& c : cases) {
            CWnd* control = dlg.GetDlgItem(c.id);
            EXPECT_TRUE(control && c.isOfClass(control)) << c.id << " is no " << c.className;
            EXPECT_EQ(control ? control->GetDlgCtrlID() : 0, c.id);
        }
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Win32Framework, ButtonsEditsAndProgress) {
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        auto* box = static_cast<CButton*>(dlg.GetDlgItem(IDC_NAME_LOWER));
        box->SetCheck(1);
        EXPECT_EQ(box->GetCheck(), 1);
        EXPECT_TRUE(RawChecked(box->GetSafeHwnd()));
        box->SetCheck(0);
        EXPECT_EQ(box->GetCheck(), 0);
        EXPECT_EQ(static_cast<CButton*>(dlg.GetDlgItem(IDOK))->GetCheck(), 0);

        auto* browse = static_cast<CButton*>(dlg.GetDlgItem(IDC_BROWSE));
        HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
        EXPECT_EQ(browse->SetBitmap(bitmap), nullptr);
        EXPECT_EQ(browse->GetBitmap(), bitmap);
        EXPECT_EQ(browse->SetBitmap(nullptr), bitmap);
        DeleteObject(bitmap);

        auto* prefix = static_cast<CEdit*>(dlg.GetDlgItem(IDC_PREFIX));
        prefix->LimitText(30);
        EXPECT_EQ(prefix->GetLimitText(), 30);
        prefix->SetWindowText("Urlaub");
        prefix->SetSel(1, 4);
        int start = 0;
        int end = 0;
        prefix->GetSel(start, end);
        EXPECT_EQ(start, 1);
        EXPECT_EQ(end, 4);
        prefix->SetSel(0, -1);
        prefix->GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 6);

        auto* progress = static_cast<CProgressCtrl*>(dlg.GetDlgItem(IDC_PROGRESS));
        progress->SetRange(0, 100000); // beyond the 16 bits of PBM_SETRANGE
        int lower = -1;
        int upper = -1;
        progress->GetRange(lower, upper);
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, 100000);
        progress->SetPos(70000);
        EXPECT_EQ(progress->SetPos(80000), 70000);
        EXPECT_EQ(progress->OffsetPos(5), 80000);
        EXPECT_EQ(progress->GetPos(), 80005);
        progress->SetStep(10);
        EXPECT_EQ(progress->StepIt(), 80005);
        EXPECT_EQ(progress->GetPos(), 80015);
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

void PutOnClipboard(const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    std::copy(text.c_str(), text.c_str() + text.size() + 1,
              static_cast<wchar_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    EXPECT_NE(SetClipboardData(CF_UNICODETEXT, data), nullptr);
    CloseClipboard();
}

// The limit in bytes of UTF-8, as the user types and pastes: the edit subclassed so that the
// system's edit keeps to it, cutting what does not fit or refusing it whole.
TEST_F(Win32Framework, EditLimitInBytes) {
    enum class Input { Typed, Pasted };
    struct Case {
        tolvane::EditOverflow overflow;
        int limit;
        const wchar_t* before;
        bool selectAll;
        Input input;
        const wchar_t* text;
        const wchar_t* after;
    };
    using tolvane::EditOverflow;
    const Case cases[] = {
        {EditOverflow::Cut, 5, L"abc", false, Input::Typed, L"\u00E9", L"abc\u00E9"},
        {EditOverflow::Cut, 5, L"abc\u00E9", false, Input::Typed, L"x", L"abc\u00E9"},
        {EditOverflow::Cut, 5, L"abc", false, Input::Pasted, L"\u00E9\u00E9", L"abc\u00E9"},
        {EditOverflow::Cut, 5, L"abc", false, Input::Pasted, L"de\r\nfg", L"abcde"},
        {EditOverflow::Refuse, 5, L"abc", false, Input::Pasted, L"\u00E9\u00E9", L"abc"},
        {EditOverflow::Refuse, 5, L"abc", false, Input::Pasted, L"\u00E9", L"abc\u00E9"},
        {EditOverflow::Refuse, 5, L"abc", false, Input::Typed, L"xyz", L"abcxy"},
        // A character of four bytes is kept out whole, both its halves.
        {EditOverflow::Cut, 6, L"abc", false, Input::Typed, L"\U0001F4F7", L"abc"},
        {EditOverflow::Cut, 7, L"abc", false, Input::Typed, L"\U0001F4F7", L"abc\U0001F4F7"},
        // What the selection held makes room.
        {EditOverflow::Refuse, 5, L"abcde", true, Input::Pasted, L"\u00E9\u00E9", L"\u00E9\u00E9"},
        {EditOverflow::Cut, 0, L"abc", false, Input::Pasted, L"defghij", L"abcdefghij"},
    };
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        auto* edit = static_cast<CEdit*>(dlg.GetDlgItem(IDC_SUFFIX));
        for (const Case& c : cases) {
            const std::wstring what = std::wstring(c.before) + L" + " + c.text;
            edit->LimitText(c.limit);
            EXPECT_EQ(edit->GetLimitText(), c.limit);
            tolvane::SetEditOverflow(edit, c.overflow);
            SetWindowTextW(edit->GetSafeHwnd(), c.before);
            const int end = GetWindowTextLengthW(edit->GetSafeHwnd());
            edit->SetSel(c.selectAll ? 0 : end, end);
            if (c.input == Input::Typed) {
                for (const wchar_t* p = c.text; *p; ++p) {
                    SendMessageW(edit->GetSafeHwnd(), WM_CHAR, *p, 1);
                }
            } else {
                PutOnClipboard(c.text);
                SendMessageW(edit->GetSafeHwnd(), WM_PASTE, 0, 0);
            }
            EXPECT_EQ(RawText(edit->GetSafeHwnd()), c.after)
                << std::string(what.begin(), what.end());
        }
        // A text set by the program may pass the limit.
        edit->LimitText(3);
        edit->SetWindowText("abcdef");
        EXPECT_EQ(RawText(edit->GetSafeHwnd()), L"abcdef");

        // The extension list's edit field holds the limit of the box.
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_EXTENSIONS));
        EXPECT_TRUE(list->LimitText(5));
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        EXPECT_TRUE(GetComboBoxInfo(list->GetSafeHwnd(), &info));
        for (const wchar_t* p = L"\u00E9abcd"; *p; ++p) {
            SendMessageW(info.hwndItem, WM_CHAR, *p, 1);
        }
        CString typed;
        list->GetWindowText(typed);
        EXPECT_STREQ(typed, "\xC3\xA9"
                            "abc");
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// The extension list as the dialog code edits it: sorted ignoring case, found ignoring case,
// texts in UTF-8.
TEST_F(Win32Framework, ExtensionListEditing) {
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        auto* list = static_cast<CComboBox*>(dlg.GetDlgItem(IDC_EXTENSIONS));
        for (const char* item : {"txt", "JPG", "bmp", "jpg", "Zip", "\xC3\xA9"}) {
            EXPECT_NE(list->AddString(item), CB_ERR) << item;
        }
        // Equal ignoring case, the later one goes after; bytes above ASCII sort last.
        const std::vector<std::string> sorted = {"bmp", "JPG", "jpg", "txt", "Zip", "\xC3\xA9"};
        EXPECT_EQ(list->GetCount(), static_cast<int>(sorted.size()));
        for (int i = 0; i < list->GetCount(); ++i) {
            CString item;
            list->GetLBText(i, item);
            EXPECT_STREQ(item, sorted[static_cast<size_t>(i)].c_str()) << i;
        }
        EXPECT_EQ(list->GetLBTextLen(5), 2); // bytes, not UTF-16 units
        EXPECT_EQ(list->GetLBTextLen(6), CB_ERR);

        EXPECT_EQ(list->FindStringExact(-1, "ZIP"), 4);
        EXPECT_EQ(list->FindStringExact(-1, "jpg"), 1);
        EXPECT_EQ(list->FindStringExact(1, "jpg"), 2);
        EXPECT_EQ(list->FindStringExact(2, "jpg"), 1); // wraps around
        EXPECT_EQ(list->FindStringExact(-1, "jp"), CB_ERR);

        EXPECT_EQ(list->SetCurSel(3), 3);
        EXPECT_EQ(list->GetCurSel(), 3);
        CString shown;
        list->GetWindowText(shown);
        EXPECT_STREQ(shown, "txt");
        EXPECT_EQ(list->SetCurSel(-1), CB_ERR);
        EXPECT_EQ(list->GetCurSel(), CB_ERR);
        list->GetWindowText(shown);
        EXPECT_STREQ(shown, "");

        EXPECT_EQ(list->DeleteString(0), 5);
        EXPECT_EQ(list->FindStringExact(-1, "bmp"), CB_ERR);
        EXPECT_EQ(list->DeleteString(9), CB_ERR);

        EXPECT_TRUE(list->LimitText(5));
        list->SetWindowText("abcdefgh"); // the program's text may pass the limit
        list->GetWindowText(shown);
        EXPECT_STREQ(shown, "abcdefgh");

        list->ResetContent();
        EXPECT_EQ(list->GetCount(), 0);
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Win32Framework, WindowMenuEntries) {
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        CMenu* menu = dlg.GetSystemMenu(FALSE);
        EXPECT_NE(menu, nullptr);
        if (!menu) {
            return -1;
        }
        EXPECT_EQ(dlg.GetSystemMenu(FALSE), menu);
        const int nSystemEntries = menu->GetMenuItemCount();
        EXPECT_GT(nSystemEntries, 0);
        EXPECT_TRUE(menu->AppendMenu(MF_SEPARATOR));
        EXPECT_TRUE(menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, "&About Tolvane..."));
        EXPECT_TRUE(
            menu->AppendMenu(MF_STRING | MF_GRAYED, IDM_UNDOLASTRUN, "&Undo last rename..."));
        EXPECT_TRUE(menu->AppendMenu(MF_STRING, IDM_PREVIEW, "\xC3\x9C&bersicht..."));
        EXPECT_EQ(menu->GetMenuItemCount(), nSystemEntries + 4);

        EXPECT_TRUE(menu->IsSeparator(nSystemEntries));
        EXPECT_EQ(menu->GetMenuItemID(nSystemEntries), 0u);
        EXPECT_EQ(menu->GetMenuItemID(nSystemEntries + 1), static_cast<UINT>(IDM_ABOUTBOX));
        EXPECT_STREQ(menu->GetMenuString(nSystemEntries + 1), "&About Tolvane...");
        EXPECT_STREQ(menu->GetMenuString(nSystemEntries + 3), "\xC3\x9C&bersicht...");
        EXPECT_FALSE(menu->IsSeparator(nSystemEntries + 1));

        // The entry's state is the system's: greyed, then usable, then greyed again.
        EXPECT_TRUE(menu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND) & MF_GRAYED);
        EXPECT_TRUE(menu->EnableMenuItem(IDM_UNDOLASTRUN, MF_BYCOMMAND | MF_ENABLED) & MF_GRAYED);
        EXPECT_FALSE(menu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND) & MF_GRAYED);
        menu->EnableMenuItem(IDM_UNDOLASTRUN, MF_BYCOMMAND | MF_GRAYED);
        EXPECT_TRUE(
            GetMenuState(GetSystemMenu(dlg.GetSafeHwnd(), FALSE), IDM_UNDOLASTRUN, MF_BYCOMMAND) &
            MF_GRAYED);
        EXPECT_EQ(menu->EnableMenuItem(4711, MF_BYCOMMAND | MF_GRAYED), 0xFFFFFFFFu);
        EXPECT_EQ(menu->GetMenuState(4711, MF_BYCOMMAND), 0xFFFFFFFFu);

        // Reverting gives the system's own entries back.
        EXPECT_EQ(dlg.GetSystemMenu(TRUE), nullptr);
        CMenu* fresh = dlg.GetSystemMenu(FALSE);
        EXPECT_EQ(fresh ? fresh->GetMenuItemCount() : -1, nSystemEntries);
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Win32Framework, IconsOfTheDialogAndTheAboutBox) {
    HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
    StepsDialog form(IDD_RENAME_DIALOG);
    form.m_steps = [&] {
        form.SetIcon(icon, TRUE);
        EXPECT_EQ(form.GetIcon(TRUE), icon);
        return IDOK;
    };
    EXPECT_EQ(form.DoModal(), IDOK);

    StepsDialog about(IDD_ABOUTBOX);
    about.m_steps = [&] {
        // The icon static is the About box's first control.
        auto* picture = dynamic_cast<CStatic*>(about.GetDlgItem(IDC_STATIC));
        EXPECT_NE(picture, nullptr);
        if (!picture) {
            return -1;
        }
        picture->SetIcon(icon);
        EXPECT_EQ(picture->GetIcon(), icon);
        return IDOK;
    };
    EXPECT_EQ(about.DoModal(), IDOK);
}

TEST_F(Win32Framework, WaitCursorForItsLifetime) {
    HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    SetCursor(arrow);
    {
        CWaitCursor wait;
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
        {
            CWaitCursor nested;
            EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
        }
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_WAIT));
    }
    EXPECT_EQ(GetCursor(), arrow);
}

// A pointer moved over the form while a wait cursor lives finds the wait cursor, over the
// dialog and over its controls; afterwards the controls' own cursors again.
TEST_F(Win32Framework, WaitCursorOverTheForm) {
    StepsDialog dlg(IDD_RENAME_DIALOG);
    dlg.m_steps = [&] {
        HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT);
        HWND folder = GetDlgItem(dlg.GetSafeHwnd(), IDC_FOLDER);
        const LPARAM moved = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
        {
            CWaitCursor busy;
            for (HWND over : {folder, dlg.GetSafeHwnd()}) {
                SetCursor(LoadCursorW(nullptr, IDC_ARROW));
                EXPECT_TRUE(
                    SendMessageW(over, WM_SETCURSOR, reinterpret_cast<WPARAM>(over), moved));
                EXPECT_EQ(GetCursor(), wait);
            }
        }
        // The edit's own: the text cursor.
        SendMessageW(folder, WM_SETCURSOR, reinterpret_cast<WPARAM>(folder), moved);
        EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_IBEAM));
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// The scope's radio group is one tab stop, on its checked button: the system's radio buttons
// move WS_TABSTOP to the button BM_SETCHECK checks, as the Qt build's dialog does it, so that
// Tab from the suffix lands on the choice that holds.
TEST_F(Win32Framework, TabLandsOnTheCheckedScope) {
    for (const int scope : {0, 1}) {
        ExchangingForm dlg;
        dlg.m_nFileScope = scope;
        dlg.m_steps = [&] {
            HWND hwnd = dlg.GetSafeHwnd();
            const int checked = scope == 0 ? IDC_ALL_FILES : IDC_LISTED_EXTENSIONS;
            EXPECT_EQ(GetNextDlgTabItem(hwnd, GetDlgItem(hwnd, IDC_SUFFIX), FALSE),
                      GetDlgItem(hwnd, checked))
                << "scope " << scope;
            // Changed by the next exchange, the tab stop follows.
            dlg.m_nFileScope = 1 - scope;
            dlg.UpdateData(FALSE);
            const int now = scope == 0 ? IDC_LISTED_EXTENSIONS : IDC_ALL_FILES;
            EXPECT_EQ(GetNextDlgTabItem(hwnd, GetDlgItem(hwnd, IDC_SUFFIX), FALSE),
                      GetDlgItem(hwnd, now))
                << "scope " << 1 - scope;
            return IDOK;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
}

// The application: the one object AfxGetApp gives, run by AfxWinMain, its icon the program's,
// and its map the last to hear the commands of menus and keys no dialog took.
constexpr UINT kAppCommand = 0x8001;
constexpr UINT kUnmappedCommand = 0x8002;

class CommandApp : public CWinApp {
public:
    int m_nRuns = 0;
    int m_nCommands = 0;
    BOOL InitInstance() override {
        ++m_nRuns;
        return FALSE;
    }
    void OnAppCommand() { ++m_nCommands; }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CommandApp, CWinApp)
ON_COMMAND(kAppCommand, CommandApp::OnAppCommand)
END_MESSAGE_MAP()

TEST_F(Win32Framework, ApplicationRunsAndTakesTheCommandsNoDialogTook) {
    CWinApp* fallback = AfxGetApp();
    {
        CommandApp app;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxWinMain(), 0);
        EXPECT_EQ(app.m_nRuns, 1);
        HICON icon = app.LoadIcon(IDR_MAINFRAME);
        EXPECT_NE(icon, nullptr);
        EXPECT_EQ(icon, LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)));

        StepsDialog dlg(IDD_RENAME_DIALOG);
        dlg.m_steps = [&] {
            // A menu entry's command (code 0), and an accelerator key's (code 1, no control).
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kAppCommand, 0), 0);
            EXPECT_EQ(app.m_nCommands, 1);
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kAppCommand, 1), 0);
            EXPECT_EQ(app.m_nCommands, 2);
            // A control's notification with the code 1 is no command.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(kAppCommand, 1),
                            reinterpret_cast<LPARAM>(GetDlgItem(dlg.GetSafeHwnd(), IDC_FOLDER)));
            EXPECT_EQ(app.m_nCommands, 2);
            EXPECT_FALSE(dlg.OnCommand(kUnmappedCommand, 0));
            return IDOK;
        };
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(AfxGetApp(), fallback);
}

// A handler that paints for itself: CPaintDC's BeginPaint and EndPaint around the drawing, which
// leaves nothing to be painted.
class IconPainter : public StepsDialog {
public:
    IconPainter() : StepsDialog(IDD_RENAME_DIALOG) {}
    HICON m_hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    bool m_bHadContext = false;

    void OnPaint() {
        CPaintDC dc(this);
        m_bHadContext = dc.GetSafeHdc() != nullptr;
        EXPECT_TRUE(dc.DrawIcon(3, 4, m_hIcon));
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(IconPainter, CDialog)
ON_WM_PAINT()
END_MESSAGE_MAP()

TEST_F(Win32Framework, PaintContextDrawsTheIcon) {
    struct Drawn {
        int x;
        int y;
        HICON icon;
    };
    std::vector<Drawn> drawn;
    CPaintDC::SetDrawIconObserver([&](int x, int y, HICON icon) { drawn.push_back({x, y, icon}); });
    IconPainter dlg;
    dlg.m_steps = [&] {
        drawn.clear();
        RedrawWindow(dlg.GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_TRUE(dlg.m_bHadContext);
        EXPECT_EQ(GetUpdateRect(dlg.GetSafeHwnd(), nullptr, FALSE), FALSE);
        EXPECT_FALSE(drawn.empty());
        return IDOK;
    };
    EXPECT_EQ(dlg.DoModal(), IDOK);
    CPaintDC::SetDrawIconObserver(nullptr);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front().x, 3);
    EXPECT_EQ(drawn.front().y, 4);
    EXPECT_EQ(drawn.front().icon, dlg.m_hIcon);
}

// The form that counts its Cancels, whichever way they came.
class CancelCountingForm : public StepsDialog {
public:
    CancelCountingForm() : StepsDialog(IDD_RENAME_DIALOG) {}

    int m_nCancels = 0;

    void OnCancel() override {
        ++m_nCancels;
        StepsDialog::OnCancel();
    }
};

// A close asked by a message while a run's guard lives, sent past any loop or posted and taken
// at the run's turn, asks to stop and never ends the form; while the stop is asked it asks
// nothing more; once the guard is gone, a close is the dialog manager's Cancel again.
TEST_F(Win32Framework, CloseMessagesDuringARunAskToStopAndCloseNothing) {
    const struct {
        const char* what;
        UINT message;
        WPARAM wParam;
        bool bPosted;
    } closes[] = {
        {"WM_CLOSE sent", WM_CLOSE, 0, false},
        {"WM_CLOSE posted", WM_CLOSE, 0, true},
        {"SC_CLOSE sent", WM_SYSCOMMAND, SC_CLOSE, false},
        {"SC_CLOSE posted, with the low bits the system sets", WM_SYSCOMMAND, SC_CLOSE | 2, true},
    };
    CancelCountingForm form;
    form.m_steps = [&] {
        HWND hDlg = form.GetSafeHwnd();
        // A posted close waits for the run's turn; a sent one is taken at once, and what the
        // dialog manager would post for it (its Cancel) comes at that turn too.
        const auto deliver = [hDlg](UINT message, WPARAM wParam, bool bPosted) {
            if (bPosted) {
                PostMessageW(hDlg, message, wParam, 0);
            } else {
                SendMessageW(hDlg, message, wParam, 0);
            }
            EXPECT_TRUE(tolvane::RunInputGuard::TakeTurn());
        };
        {
            tolvane::RunInputGuard guard(form);
            for (const auto& close : closes) {
                SCOPED_TRACE(close.what);
                deliver(close.message, close.wParam, close.bPosted);
                EXPECT_TRUE(guard.TakeStopRequest());
                EXPECT_FALSE(guard.TakeStopRequest()) << "taken once";
                EXPECT_EQ(form.m_nCancels, 0);
                EXPECT_TRUE(IsWindowVisible(hDlg));
                const tolvane::RunInputGuard::Asking asking(guard);
                deliver(close.message, close.wParam, close.bPosted);
                EXPECT_FALSE(guard.TakeStopRequest()) << "asked again while asking";
                EXPECT_EQ(form.m_nCancels, 0);
            }
        }
        EXPECT_FALSE(tolvane::RunInputGuard::TakeTurn());
        SendMessageW(hDlg, WM_CLOSE, 0, 0);
        return StepsDialog::kKeepRunning;
    };
    EXPECT_EQ(form.DoModal(), IDCANCEL);
    EXPECT_EQ(form.m_nCancels, 1);
}

} // namespace
