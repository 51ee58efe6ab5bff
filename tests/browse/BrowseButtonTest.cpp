// The browse button of the main dialog: the picker opens at the folder field, and only a
// chosen folder changes the field.
#include "PickerDriver.h"

#include "engine/RenameDlg.h"
#include "platform/MessageBox.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

using tolvane::test::Highlight;
using tolvane::test::PickerSteps;
using tolvane::test::PressCancel;
using tolvane::test::PressOk;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::TempFolder;

namespace {

std::string Short(const std::string& path) {
    return CFolderBrowser::ShortenPath(CString(path)).str();
}

class BrowseButtonTest : public testing::Test {
protected:
    void SetUp() override {
        m_folder.mkdir("a");
        m_folder.mkdir("b");
        m_folder.mkdir("c");
        ASSERT_TRUE(m_dlg.Create());
        m_nListsBefore = tolvane::GetLiveItemListCount();
    }
    void TearDown() override {
        EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().text;
        EXPECT_EQ(tolvane::GetLiveItemListCount(), m_nListsBefore);
    }

    std::string path(const std::string& name) const { return m_folder.file(name); }
    void TypeFolder(const std::string& text) {
        static_cast<CWnd*>(m_dlg.GetDlgItem(IDC_FOLDER))->SetWindowText(text.c_str());
        ASSERT_EQ(m_dlg.m_strFolder.str(), text);
    }
    std::string FolderEdit() const {
        CString text;
        m_dlg.GetDlgItem(IDC_FOLDER)->GetWindowText(text);
        return text.str();
    }
    void ClickBrowse() { static_cast<CButton*>(m_dlg.GetDlgItem(IDC_BROWSE))->Click(); }

    ScopedConfigHome m_home;
    TempFolder m_folder;
    ScopedMessageBoxes m_boxes{tolvane::test::AnswerOk};
    CRenameDlg m_dlg;
    int m_nListsBefore = 0;
};

TEST_F(BrowseButtonTest, ChosenFolderGoesIntoTheField) {
    TypeFolder(path("a") + "/");
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        // One separator is taken off the field's text for the picker.
        EXPECT_EQ(picker.selectedPath(), path("a"));
        EXPECT_EQ(picker.statusText(), Short(path("a")));
        EXPECT_TRUE(Highlight(picker, path("c")));
        EXPECT_EQ(picker.statusText(), Short(path("c")));
        // The field follows only when the picker is done.
        EXPECT_EQ(FolderEdit(), path("a") + "/");
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(steps.runs(), 1);
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("c"));
    EXPECT_EQ(FolderEdit(), path("c"));
}

TEST_F(BrowseButtonTest, CancelAfterMovingAroundLeavesTheFieldAsItWas) {
    const std::string rows[] = {path("a"), path("b") + "//", "/no/such/folder", "", "  "};
    for (const std::string& field : rows) {
        SCOPED_TRACE(field);
        TypeFolder(field);
        PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
            EXPECT_TRUE(Highlight(picker, path("b")));
            EXPECT_TRUE(Highlight(picker, path("c")));
            EXPECT_TRUE(Highlight(picker, m_folder.cpath()));
            PressCancel(picker);
        });
        ClickBrowse();
        EXPECT_EQ(steps.runs(), 1) << field;
        EXPECT_EQ(m_dlg.m_strFolder.str(), field);
        EXPECT_EQ(FolderEdit(), field);
    }
}

TEST_F(BrowseButtonTest, TwoTrailingSeparatorsOpenWithOneLeft) {
    TypeFolder(path("b") + "//");
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath(), path("b"));
        EXPECT_EQ(picker.statusText(), Short(path("b") + "/"));
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("b"));
    EXPECT_EQ(FolderEdit(), path("b"));
}

TEST_F(BrowseButtonTest, RootFieldOpensAtTheRootWithAnEmptyStatusLine) {
    TypeFolder("/");
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath(), "/");
        EXPECT_EQ(picker.statusText(), "");
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(m_dlg.m_strFolder, "/");
    EXPECT_EQ(FolderEdit(), "/");
}

TEST_F(BrowseButtonTest, EmptyFieldOpensWithAnEmptyStatusLine) {
    TypeFolder("");
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.statusText(), "");
        EXPECT_TRUE(Highlight(picker, path("a")));
        EXPECT_EQ(picker.statusText(), Short(path("a")));
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("a"));
}

TEST_F(BrowseButtonTest, ChosenPathLongerThanTheFieldGoesInUnchanged) {
    std::string relative;
    for (int i = 0; i < 5; ++i) {
        relative += (i ? "/" : "") + std::string(50, static_cast<char>('k' + i));
        m_folder.mkdir(relative);
    }
    const std::string deep = path(relative);
    ASSERT_GT(deep.size(), 200u);
    TypeFolder(path("a"));
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_TRUE(Highlight(picker, CString(deep)));
        EXPECT_EQ(picker.statusText(), Short(deep));
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(m_dlg.m_strFolder.str(), deep);
    EXPECT_EQ(FolderEdit(), deep);
}

TEST_F(BrowseButtonTest, NonUtf8FolderComesBackByteForByte) {
    m_folder.mkdir("caf\xe9");
    m_folder.mkdir("caf\xe9/\x80\x81");
    TypeFolder(path("a"));
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_TRUE(Highlight(picker, CString(path("caf\xe9/\x80\x81"))));
        PressOk(picker);
    });
    ClickBrowse();
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("caf\xe9/\x80\x81"));
    EXPECT_EQ(FolderEdit(), path("caf\xe9/\x80\x81"));
    // And the picker opens there next time.
    PickerSteps again([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath().str(), path("caf\xe9/\x80\x81"));
        PressCancel(picker);
    });
    ClickBrowse();
    EXPECT_EQ(again.runs(), 1);
}

TEST_F(BrowseButtonTest, EveryClickOpensAFreshPicker) {
    TypeFolder(path("a"));
    std::vector<CString> opened;
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        opened.push_back(picker.selectedPath());
        EXPECT_TRUE(Highlight(picker, path("b")));
        PressOk(picker);
    });
    ClickBrowse();
    ClickBrowse();
    EXPECT_EQ(opened, (std::vector<CString>{path("a"), path("b")}));
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("b"));
}

} // namespace
