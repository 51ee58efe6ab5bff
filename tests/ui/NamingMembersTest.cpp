// The dialog's naming members, which apply the engine's rules to the fields as they stand: they
// read the fields and the extension list's box, and BuildNewBaseName leaves the pieces in the
// fields as the name carries them. The rules themselves are tested on values in
// tests/engine/NamingRulesTest.cpp.
#include "FormFixture.h"

#include "platform/files/FolderListing.h"

#include <gtest/gtest.h>

namespace {

class NamingMembersTest : public tolvane::test::FormTest {};

TEST_F(NamingMembersTest, TheMembersReadTheFieldsAsTheyStand) {
    dlg->m_cbExtensions.ResetContent();
    dlg->m_cbExtensions.AddString(".jpg");
    EXPECT_EQ(dlg->IsListedExtension("JPG"), 1);
    EXPECT_EQ(dlg->IsListedExtension("png"), 0);
    dlg->m_cbExtensions.AddString("png");
    EXPECT_EQ(dlg->IsListedExtension("png"), 1) << "the list is read anew on each call";

    EXPECT_EQ(dlg->FormatNumber(7, 10), "07");

    dlg->m_nFileScope = 1;
    EXPECT_TRUE(
        dlg->IsQualifyingEntry(tolvane::FolderEntry{"a.png", FILE_ATTRIBUTE_NORMAL}, "png"));
    EXPECT_FALSE(
        dlg->IsQualifyingEntry(tolvane::FolderEntry{"a.txt", FILE_ATTRIBUTE_NORMAL}, "txt"));

    CString strExtension;
    int nBaseLength = 0;
    CRenameDlg::SplitExtension("a.b.jpg", strExtension, nBaseLength);
    EXPECT_EQ(strExtension, "jpg");
    EXPECT_EQ(nBaseLength, 3);
    EXPECT_EQ(CRenameDlg::DottedExtension("  png "), ".png");

    dlg->m_bChangeExt = 0;
    dlg->m_bExtUpper = 1;
    dlg->m_strNewExtDotted = ".kept";
    EXPECT_EQ(dlg->BuildExtensionPart("jpg"), ".JPG");
    EXPECT_EQ(dlg->m_strNewExtDotted, ".kept");
}

TEST_F(NamingMembersTest, TheSummaryShowsThePiecesAsTypedAndTheNameLeavesThemTrimmed) {
    dlg->m_strPrefix = "  A ";
    dlg->m_strSuffix = " B";
    dlg->m_bUseCurrentName = 1;
    dlg->m_bAutoNumber = 1;
    dlg->m_bNameUpper = 1;
    dlg->m_strCurrentName = "Current_Filename";
    dlg->m_nNextNumber = 1;
    dlg->m_nNumberLimit = 2;
    EXPECT_EQ(dlg->BuildNameFormatSummary(), "  A  + Current_Filename + 1 +  B");
    EXPECT_EQ(dlg->m_strPrefix, "  A ") << "the summary leaves the fields as they were";
    dlg->m_strCurrentName = "x";
    EXPECT_EQ(dlg->BuildNewBaseName(), "AX1B");
    EXPECT_EQ(dlg->m_strPrefix, "A");
    EXPECT_EQ(dlg->m_strSuffix, "B");
    EXPECT_EQ(dlg->m_strCurrentName, "X");
}

TEST_F(NamingMembersTest, TheFormFieldsAreTheFieldsAndTheListAsItsBoxHoldsThem) {
    dlg->m_strFolder = "/some/folder";
    dlg->m_strPrefix = " P ";
    dlg->m_strStartNumber = "12";
    dlg->m_nFileScope = 1;
    dlg->m_bChangeExt = 1;
    dlg->m_strNewExt = "png";
    dlg->m_cbExtensions.ResetContent();
    dlg->m_cbExtensions.AddString("jpg");
    dlg->m_cbExtensions.AddString(".gif");
    const tolvane::FormFields form = dlg->GetFormFields();
    EXPECT_EQ(form.strFolder, "/some/folder");
    EXPECT_EQ(form.strPrefix, " P ");
    EXPECT_EQ(form.strStartNumber, "12");
    EXPECT_EQ(form.nFileScope, 1);
    EXPECT_EQ(form.bChangeExt, 1);
    EXPECT_EQ(form.strNewExt, "png");
    // The box keeps its items sorted.
    EXPECT_EQ(form.extensionItems, (std::vector<CString>{".gif", "jpg"}));
}

} // namespace
