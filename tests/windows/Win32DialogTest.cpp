// CDialog and CWnd on Win32: the form run modally from its template by DialogBoxIndirectParamW,
// its controls reached through GetDlgItem and changed through the members the dialog code calls,
// the system's windows answering. Needs an X server, as the other dialog tests.
#include "platform/window/win32/Dialog.h"
#include "platform/window/win32/ScreenPlacement.h"
#include "platform/window/win32/WinApp.h"
#include "res/DialogTemplates.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

RECT WindowRect(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    return r;
}

POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

RECT WorkArea() {
    RECT area{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " - " + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A dialog centred over another, within a work area: where it fits, where it would leave the
// area on either side, and where it is larger than the area.
TEST(ScreenPlacement, CentredOverTheOtherWithinTheArea) {
    struct Case {
        const char* what;
        RECT window;
        RECT over;
        RECT area;
        RECT place;
    };
    const RECT screen{0, 0, 1280, 1024};
    // A work area below a task bar at the top of the screen.
    const RECT belowBar{0, 40, 1280, 1024};
    const Case cases[] = {
        {"over the middle of the screen", {0, 0, 200, 100}, screen, screen, {540, 462, 740, 562}},
        {"over an owner", {0, 0, 200, 100}, {100, 100, 500, 400}, screen, {200, 200, 400, 300}},
        {"the size kept wherever it starts",
         {300, 300, 500, 400},
         {100, 100, 500, 400},
         screen,
         {200, 200, 400, 300}},
        {"an owner near the right and bottom edges",
         {0, 0, 400, 300},
         {1100, 900, 1280, 1024},
         screen,
         {880, 724, 1280, 1024}},
        {"an owner reaching past the left edge",
         {0, 0, 400, 300},
         {-300, 100, 100, 400},
         screen,
         {0, 100, 400, 400}},
        {"an owner under the task bar",
         {0, 0, 400, 300},
         {0, 0, 400, 100},
         belowBar,
         {0, 40, 400, 340}},
        {"larger than the area: left and top on the area's",
         {0, 0, 1400, 1100},
         screen,
         belowBar,
         {0, 40, 1400, 1140}},
    };
    for (const Case& c : cases) {
        const RECT place = tolvane::CentredWithin(c.window, c.over, c.area);
        EXPECT_TRUE(SameRect(place, c.place)) << c.what << ": " << Text(place);
    }
}

// The form, made without a parent and being the application's main window, in the middle of the
// screen's work area: its template puts it at 0,0.
TEST_F(Win32Dialog, TheMainDialogInTheMiddleOfTheScreen) {
    CWinApp* pApp = AfxGetApp();
    CWnd* pMainBefore = pApp->m_pMainWnd;
    RECT form{};
    HWND hOwner = reinterpret_cast<HWND>(1);
    StepsDialog dlg(IDD_RENAME_DIALOG, [&](CDialog& d) {
        form = WindowRect(d.GetSafeHwnd());
        hOwner = ::GetWindow(d.GetSafeHwnd(), GW_OWNER);
        return IDOK;
    });
    pApp->m_pMainWnd = &dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    pApp->m_pMainWnd = pMainBefore;
    EXPECT_EQ(hOwner, nullptr);
    const POINT middle = Centre(WorkArea());
    EXPECT_NEAR(Centre(form).x, middle.x, 1) << Text(form);
    EXPECT_NEAR(Centre(form).y, middle.y, 1) << Text(form);
}

// The About box, made without a parent while the form runs as the application's main window:
// owned by the form, which it blocks, and centred over it wherever the form is.
TEST_F(Win32Dialog, ADialogWithoutParentBelongsToTheMainWindowAndIsCentredOverIt) {
    class Form : public CDialog {
    public:
        Form() : CDialog(IDD_RENAME_DIALOG) {}
        RECT m_form{};
        RECT m_about{};
        HWND m_hForm = nullptr;
        HWND m_hAboutOwner = nullptr;
        bool m_bFormEnabled = true;

        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            // Away from the middle of the screen, where the About box would go without an owner.
            ::SetWindowPos(GetSafeHwnd(), nullptr, WorkArea().left + 20, WorkArea().top + 30, 0, 0,
                           SWP_NOSIZE | SWP_NOZORDER);
            SetTimer(GetSafeHwnd(), 1, 1, OpenAbout);
            SetTimer(GetSafeHwnd(), 2, 5000, GiveUp);
            return TRUE;
        }

    private:
        static void CALLBACK OpenAbout(HWND hwnd, UINT, UINT_PTR id, DWORD) {
            ::KillTimer(hwnd, id);
            auto* pForm = reinterpret_cast<Form*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
            pForm->m_form = WindowRect(hwnd);
            pForm->m_hForm = hwnd;
            class About : public CDialog {
            public:
                explicit About(Form* pForm) : CDialog(IDD_ABOUTBOX), m_pForm(pForm) {}
                BOOL OnInitDialog() override {
                    CDialog::OnInitDialog();
                    m_pForm->m_about = WindowRect(GetSafeHwnd());
                    m_pForm->m_hAboutOwner = ::GetWindow(GetSafeHwnd(), GW_OWNER);
                    // Once the box runs, its owner takes no input.
                    ::PostMessageW(GetSafeHwnd(), WM_APP, 0, 0);
                    return TRUE;
                }
                Form* m_pForm;
            };
            About about(pForm);
            // The box is ended from its own loop, where the form is disabled.
            const HHOOK hHook = ::SetWindowsHookExW(
                WH_GETMESSAGE,
                [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
                    auto* msg = reinterpret_cast<MSG*>(lParam);
                    if (code == HC_ACTION && msg->message == WM_APP) {
                        HWND hOwner = ::GetWindow(msg->hwnd, GW_OWNER);
                        auto* pOwnerForm =
                            reinterpret_cast<Form*>(::GetWindowLongPtrW(hOwner, DWLP_USER));
                        if (pOwnerForm) {
                            pOwnerForm->m_bFormEnabled = ::IsWindowEnabled(hOwner) != FALSE;
                        }
                        ::EndDialog(msg->hwnd, IDOK);
                    }
                    return ::CallNextHookEx(nullptr, code, wParam, lParam);
                },
                nullptr, ::GetCurrentThreadId());
            about.DoModal();
            ::UnhookWindowsHookEx(hHook);
            pForm->EndDialog(IDOK);
        }
    };
    CWinApp* pApp = AfxGetApp();
    CWnd* pMainBefore = pApp->m_pMainWnd;
    Form form;
    pApp->m_pMainWnd = &form;
    EXPECT_EQ(form.DoModal(), IDOK) << "-2: nothing ended the form in five seconds";
    pApp->m_pMainWnd = pMainBefore;
    EXPECT_NE(form.m_hForm, nullptr);
    EXPECT_EQ(form.m_hAboutOwner, form.m_hForm);
    EXPECT_FALSE(form.m_bFormEnabled);
    EXPECT_EQ(form.m_form.left, WorkArea().left + 20) << Text(form.m_form);
    EXPECT_NEAR(Centre(form.m_about).x, Centre(form.m_form).x, 1)
        << Text(form.m_about) << " over " << Text(form.m_form);
    EXPECT_NEAR(Centre(form.m_about).y, Centre(form.m_form).y, 1)
        << Text(form.m_about) << " over " << Text(form.m_form);
}

} // namespace
