// The window framework knows no resource of its own: it builds a dialog from whatever templates,
// icons and accessible names the application hands it, and from nothing before that.
#include "platform/window/Dialog.h"
#include "platform/window/Resources.h"
#include "res/DialogTemplates.h"
#include "res/ProgramResources.h"
#include "res/Resources.h"
#include "res/resource.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

constexpr UINT kTemplateID = 4711;
constexpr int kButtonID = 1234;
constexpr int kIconID = 1235;
// Has to agree with the text "#77" of the icon item below, which is how that item names its
// picture.
constexpr UINT kIconResourceID = 77;

const tolvane::DialogItem kItems[] = {
    {kButtonID, "BUTTON", "Press", 7, 7, 50, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
     0},
    {kIconID, "STATIC", "#77", 7, 30, 20, 20, WS_CHILD | WS_VISIBLE | SS_ICON, 0},
};

// The closing 2 is the number of entries in kItems and has to change with that table.
const tolvane::DialogTemplate kTemplate{kTemplateID, WS_POPUP | WS_CAPTION | DS_SETFONT,
                                        0,           0,
                                        0,           120,
                                        60,          "A dialog of the test's own",
                                        8,           "MS Sans Serif",
                                        kItems,      2};

// Null means that there is no such template; a found one is a static constant, so the pointer
// stays valid.
const tolvane::DialogTemplate* FindTestTemplate(UINT nID) {
    return nID == kTemplateID ? &kTemplate : nullptr;
}

HICON LoadTestIcon(UINT nID) {
    // Built on the first call, not at program start, because a QPixmap needs a running
    // QGuiApplication. Being static, it also gives every call the same address. The two sizes
    // differ in colour, so a test can tell which one was used.
    static const IconResource icon = [] {
        QPixmap large(32, 32);
        large.fill(Qt::red);
        QPixmap small(16, 16);
        small.fill(Qt::blue);
        return IconResource{kIconResourceID, large, small, QIcon(large)};
    }();
    return nID == kIconResourceID ? &icon : nullptr;
}

// Only the button as a whole gets a name; the icon, or another part of the button, gets null.
const char* NameTestControl(UINT nTemplateID, int nControlID, tolvane::ControlPart part) {
    return nTemplateID == kTemplateID && nControlID == kButtonID &&
                   part == tolvane::ControlPart::Whole
               ? "Pressed by the test"
               : nullptr;
}

// The lookups are shared by the whole process, so a test that replaces them affects those that run
// after it. TearDown also runs when an ASSERT has ended the test early.
class ResourceLookupsTest : public ::testing::Test {
protected:
    // Every other test builds the program's own dialogs.
    void TearDown() override { tolvane::UseProgramResources(); }
};

TEST_F(ResourceLookupsTest, ADialogIsBuiltFromWhatTheApplicationHandsIn) {
    // Must come before Create, which finds the template, the icon and the accessible name through
    // these three functions.
    tolvane::SetResourceLookups({FindTestTemplate, LoadTestIcon, NameTestControl});
    CDialog dlg(kTemplateID);
    ASSERT_TRUE(dlg.Create());
    CWnd* pButton = dlg.GetDlgItem(kButtonID);
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->GetWindowTextString(), "Press");
    EXPECT_EQ(pButton->GetSafeHwnd()->accessibleName(), "Pressed by the test");
    CWnd* pIcon = dlg.GetDlgItem(kIconID);
    ASSERT_NE(pIcon, nullptr);
    // The cast gives null if the icon item was made as something other than a QLabel.
    auto* label = qobject_cast<QLabel*>(pIcon->GetSafeHwnd());
    ASSERT_NE(label, nullptr);
    // Compared as images, since QPixmap has no comparison by content. The red 32 by 32 picture is
    // expected, so the small blue one would fail.
    EXPECT_EQ(label->pixmap().toImage(), LoadTestIcon(kIconResourceID)->large.toImage());
    // The program's own resources are not asked.
    EXPECT_EQ(tolvane::LookUpDialogTemplate(IDD_RENAME_DIALOG), nullptr);
    EXPECT_EQ(tolvane::LookUpIcon(IDR_MAINFRAME), nullptr);
    dlg.DestroyWindow();
}

TEST_F(ResourceLookupsTest, WithoutResourcesNoDialogIsBuilt) {
    // Empty braces leave all three lookups unset, and each LookUp function then answers null
    // instead of calling one.
    tolvane::SetResourceLookups({});
    EXPECT_EQ(tolvane::LookUpDialogTemplate(IDD_ABOUTBOX), nullptr);
    EXPECT_EQ(tolvane::LookUpIcon(IDR_MAINFRAME), nullptr);
    EXPECT_EQ(tolvane::LookUpAccessibleName(IDD_RENAME_DIALOG, IDC_BROWSE), nullptr);
    CDialog dlg(IDD_ABOUTBOX);
    EXPECT_FALSE(dlg.Create());
}

TEST_F(ResourceLookupsTest, TheProgramHandsInItsOwn) {
    // Emptied first, so that the results below can only come from the UseProgramResources call and
    // not from an earlier setup.
    tolvane::SetResourceLookups({});
    tolvane::UseProgramResources();
    const tolvane::DialogTemplate* pForm = tolvane::LookUpDialogTemplate(IDD_RENAME_DIALOG);
    ASSERT_NE(pForm, nullptr);
    // Compares addresses: the lookup must hand out the program's own template object, not an equal
    // copy.
    EXPECT_EQ(pForm, tolvane::FindDialogTemplate(IDD_RENAME_DIALOG));
    EXPECT_EQ(tolvane::LookUpIcon(IDR_MAINFRAME), LoadIconResource(IDR_MAINFRAME));
    // Compares the characters, not the pointers, and fails if the lookup gives null.
    EXPECT_STREQ(tolvane::LookUpAccessibleName(IDD_RENAME_DIALOG, IDC_BROWSE), "Browse for folder");
    // The help topics built into the program come with them.
    EXPECT_TRUE(QFile::exists(":/help/Glenwick.hlp"));
}

} // namespace
