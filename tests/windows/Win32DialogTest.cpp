// CDialog and CWnd on Win32: the form run modally from its template by DialogBoxIndirectParamW,
// its controls reached through GetDlgItem and changed through the members the dialog code calls,
// the system's windows answering. Needs an X server, as the other dialog tests.
#include "platform/window/win32/Dialog.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A dialog that runs the test's steps at its start, with its controls made, then ends with what
// they say.
class StepsDialog : public CDialog {
public:
    StepsDialog(UINT nIDTemplate, std::function<int(CDialog&)> steps)
        : CDialog(nIDTemplate), m_steps(std::move(steps)) {}

    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        EndDialog(m_steps(*this));
        return TRUE;
    }

private:
    std::function<int(CDialog&)> m_steps;
};

// Ends a dialog the test could not end otherwise, so that a click that goes nowhere fails the
// test instead of hanging it.
void CALLBACK GiveUp(HWND hwnd, UINT, UINT_PTR, DWORD) {
    ::EndDialog(hwnd, -2);
}

class Win32Dialog : public testing::Test {
protected:
    void SetUp() override { tolvane::SetDialogTemplateLookup(tolvane::FindDialogTemplate); }
    void TearDown() override { tolvane::SetDialogTemplateLookup(nullptr); }
};

TEST_F(Win32Dialog, DoModalRunsOnInitDialogAndGivesEndDialogsValue) {
    int ran = 0;
    StepsDialog dlg(IDD_RENAME_DIALOG, [&](CDialog& d) {
        ++ran;
        EXPECT_NE(d.GetSafeHwnd(), nullptr);
        return 4711;
    });
    EXPECT_EQ(dlg.DoModal(), 4711);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
}

TEST_F(Win32Dialog, ControlsThroughGetDlgItem) {
    StepsDialog dlg(IDD_RENAME_DIALOG, [](CDialog& d) {
        CWnd* folder = d.GetDlgItem(IDC_FOLDER);
        EXPECT_NE(folder, nullptr);
        if (!folder) {
            return -1;
        }
        // The same object every time, as for a control bound to a member.
        EXPECT_EQ(d.GetDlgItem(IDC_FOLDER), folder);
        EXPECT_EQ(d.GetDlgItem(4711), nullptr);

        // UTF-8 in, the same UTF-8 out, through the system's UTF-16.
        const char* text = "C:\\Fotos \xC3\xA9t\xC3\xA9 \xF0\x9F\x93\xB7";
        folder->SetWindowText(text);
        CString got;
        folder->GetWindowText(got);
        EXPECT_STREQ(got, text);
        wchar_t wide[64] = {};
        GetWindowTextW(folder->GetSafeHwnd(), wide, 64);
        EXPECT_STREQ(wide, L"C:\\Fotos \u00E9t\u00E9 \U0001F4F7");

        // The dialog shows once OnInitDialog has returned, and a control is seen only with it:
        // ShowWindow changes the control's own visibility, which shows in its style.
        EXPECT_FALSE(d.IsWindowVisible());
        CWnd* progress = d.GetDlgItem(IDC_PROGRESS);
        const auto shown = [&] {
            return (GetWindowLongW(progress->GetSafeHwnd(), GWL_STYLE) & WS_VISIBLE) != 0;
        };
        EXPECT_FALSE(shown()); // the template leaves it hidden
        progress->ShowWindow(SW_SHOW);
        EXPECT_TRUE(shown());
        EXPECT_FALSE(progress->IsWindowVisible());
        progress->ShowWindow(SW_HIDE);
        EXPECT_FALSE(shown());

        CWnd* newExt = d.GetDlgItem(IDC_NEW_EXT);
        EXPECT_FALSE(newExt->IsWindowEnabled()); // the template starts it disabled
        newExt->EnableWindow(TRUE);
        EXPECT_TRUE(newExt->IsWindowEnabled());
        newExt->EnableWindow(FALSE);
        EXPECT_FALSE(newExt->IsWindowEnabled());
        return IDOK;
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A click on OK or Cancel reaches OnOK or OnCancel, which end the dialog with the button's number.
TEST_F(Win32Dialog, OkAndCancelEndTheDialog) {
    struct Press {
        int button;
        INT_PTR result;
    };
    for (const Press press : {Press{IDOK, IDOK}, Press{IDCANCEL, IDCANCEL}}) {
        class Pressing : public CDialog {
        public:
            explicit Pressing(int button) : CDialog(IDD_RENAME_DIALOG), m_button(button) {}
            BOOL OnInitDialog() override {
                PostMessageW(GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(m_button, BN_CLICKED),
                             reinterpret_cast<LPARAM>(GetDlgItem(m_button)->GetSafeHwnd()));
                SetTimer(GetSafeHwnd(), 1, 5000, GiveUp);
                return TRUE;
            }

        private:
            int m_button;
        };
        Pressing dlg(press.button);
        EXPECT_EQ(dlg.DoModal(), press.result)
            << "button " << press.button << " (-2: nothing ended the dialog in five seconds)";
    }
}

TEST_F(Win32Dialog, NoTemplateNoDialog) {
    CDialog unknown(4711);
    EXPECT_EQ(unknown.DoModal(), -1);
    tolvane::SetDialogTemplateLookup(nullptr);
    CDialog form(IDD_RENAME_DIALOG);
    EXPECT_EQ(form.DoModal(), -1);
}

} // namespace
