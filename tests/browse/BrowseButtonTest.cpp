// The browse button of the main dialog: the picker opens at the folder field, and only a
// chosen folder changes the field.
#include "PickerDriver.h"

#include "platform/MessageBox.h"
#include "platform/WinHelp.h"
#include "platform/shell/Help.h"
#include "platform/window/WinApp.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"
#include "support/RealWindows.h"
#include "ui/RenameDlg.h"

#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

using tolvane::test::Highlight;
using tolvane::test::PickerSteps;
using tolvane::test::PressCancel;
using tolvane::test::PressOk;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::TakesClick;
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

// A folder deeper than the field takes would fail every later exchange of the form at the folder
// field: it is refused whole, in the words a drop or the command line gets, and the field keeps
// its folder.
TEST_F(BrowseButtonTest, ChosenPathLongerThanTheFieldIsRefused) {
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
    EXPECT_EQ(m_dlg.m_strFolder.str(), path("a"));
    EXPECT_EQ(FolderEdit(), path("a"));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, "The folder is too long for the folder field (at most 200 "
                               "characters) and is not used:\n" +
                                   deep);
    m_boxes.clear();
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

// The picker's path buffers hold PATH_MAX bytes (the longest path the system calls take) where
// the original's held 260. A folder whose path is longer than 260 bytes but fits comes back
// whole (and the folder field, which takes 200, refuses it with a box); one whose path does not
// fit the buffer has no usable path: the status line is empty, OK stays disabled. Either way the
// field keeps what it held.
TEST_F(BrowseButtonTest, PathsLongerThanTheBufferAreNotHandedOut) {
    // Folders of names of up to 250 bytes, each level made inside the one above, so that even
    // a path that the path-taking calls refuse can be made.
    struct DeepFolder {
        std::string path;
        std::vector<int> fds; // of the folders above the deepest, top first
        std::vector<std::string> names;
    };
    auto makeDeep = [&](size_t nLength, DeepFolder& deep) {
        deep.path = m_folder.path();
        int fd = ::open(deep.path.c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(fd, 0);
        // The last name has 200 bytes, so that the folder above it keeps a path that fits.
        const size_t nAbove = nLength - 201;
        while (deep.path.size() < nLength) {
            size_t nName = deep.path.size() < nAbove
                               ? std::min<size_t>(250, nAbove - deep.path.size() - 1)
                               : 200;
            std::string name(nName, static_cast<char>('m' + deep.names.size() % 10));
            ASSERT_EQ(::mkdirat(fd, name.c_str(), 0700), 0) << std::strerror(errno);
            deep.fds.push_back(fd);
            deep.names.push_back(name);
            deep.path += "/" + name;
            fd = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
            ASSERT_GE(fd, 0);
        }
        ::close(fd);
    };
    // Taken down from the bottom: the temp folder's own clean-up walks paths, which fail here.
    auto removeDeep = [](DeepFolder& deep) {
        while (!deep.names.empty()) {
            EXPECT_EQ(::unlinkat(deep.fds.back(), deep.names.back().c_str(), AT_REMOVEDIR), 0);
            ::close(deep.fds.back());
            deep.fds.pop_back();
            deep.names.pop_back();
        }
    };
    const struct {
        const char* name;
        size_t length;
        bool handedOut;
    } cases[] = {
        {"longer than 260 bytes", 300, true},
        {"the longest that fits", PATH_MAX - 1, true},
        {"as long as the buffer", PATH_MAX, false},
        {"longer than the buffer", PATH_MAX + 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeepFolder deep;
        makeDeep(c.length, deep);
        ASSERT_EQ(deep.path.size(), c.length);
        TypeFolder(path("a"));
        PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
            // The folder as its parent's item lists it: the parent's path still fits.
            const std::string parent = deep.path.substr(0, deep.path.rfind('/'));
            QTreeWidgetItem* pParent = picker.findItem(CString(parent));
            ASSERT_NE(pParent, nullptr);
            pParent->setExpanded(true);
            QTreeWidgetItem* pItem = nullptr;
            for (int i = 0; i < pParent->childCount(); ++i) {
                if (pParent->child(i)->text(0).toStdString() == deep.names.back()) {
                    pItem = pParent->child(i);
                }
            }
            ASSERT_NE(pItem, nullptr);
            picker.tree()->setCurrentItem(pItem);
            EXPECT_EQ(picker.selectedPath().str(), deep.path);
            EXPECT_EQ(picker.statusText(), c.handedOut ? Short(deep.path) : "");
            EXPECT_EQ(picker.okButton()->isEnabled(), c.handedOut);
            PressOk(picker);
            if (picker.isVisible()) {
                PressCancel(picker);
            }
        });
        ClickBrowse();
        EXPECT_EQ(steps.runs(), 1);
        // Every one of these is deeper than the folder field takes: a folder handed out is
        // refused there with a box that names it, and the field keeps what it held.
        if (c.handedOut) {
            ASSERT_EQ(m_boxes.size(), 1u);
            EXPECT_NE(m_boxes[0].text.find("too long for the folder field"), std::string::npos);
            EXPECT_NE(m_boxes[0].text.find(deep.path), std::string::npos);
        }
        EXPECT_EQ(m_boxes.size(), c.handedOut ? 1u : 0u);
        m_boxes.clear();
        EXPECT_EQ(m_dlg.m_strFolder.str(), path("a"));
        EXPECT_EQ(FolderEdit(), path("a"));
        removeDeep(deep);
    }
}

// The picker has no owner: the main dialog is neither disabled nor blocked while it is open,
// and neither is the help window. A box shown meanwhile belongs to the main dialog and blocks
// it alone: the picker and the help window stay usable.
TEST_F(BrowseButtonTest, ThePickerBlocksNoWindow) {
    AfxGetApp()->m_pMainWnd = &m_dlg;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dlg.GetSafeHwnd()));
    m_dlg.OnHelpButton();
    QWidget* helpWindow = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(helpWindow, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(helpWindow));
    QWidget* helpPage = helpWindow->findChild<QTextBrowser*>()->viewport();
    QWidget* dialogLabel = m_dlg.GetDlgItem(IDC_EXT_SUMMARY)->GetSafeHwnd();
    // Only the current name: Rename shows its first notice.
    static_cast<CButton*>(m_dlg.GetDlgItem(IDC_USE_CURRENT_NAME))->Click();
    static_cast<CButton*>(m_dlg.GetDlgItem(IDC_AUTO_NUMBER))->Click();
    SetMessageBoxHandler({});
    struct Usable {
        bool dialog = false;
        bool help = false;
        bool picker = false;
    } whilePicker, whileBox{true, false, false};
    std::unique_ptr<tolvane::test::RealBoxes> pBoxes;
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.parentWidget(), nullptr);
        EXPECT_EQ(picker.windowModality(), Qt::NonModal);
        EXPECT_TRUE(m_dlg.GetSafeHwnd()->isEnabled());
        QWidget* pickerTree = picker.tree()->viewport();
        whilePicker = {TakesClick(dialogLabel), TakesClick(helpPage), TakesClick(pickerTree)};
        // Rename pressed on the dialog, as a click reaches it, with the picker still open.
        pBoxes = std::make_unique<tolvane::test::RealBoxes>(
            std::vector<QMessageBox::StandardButton>{QMessageBox::Ok}, [&](QMessageBox&) {
                whileBox = {TakesClick(dialogLabel), TakesClick(helpPage), TakesClick(pickerTree)};
            });
        EXPECT_TRUE(TakesClick(m_dlg.GetDlgItem(IDC_RENAME)->GetSafeHwnd()));
        PressCancel(picker);
    });
    ClickBrowse();
    EXPECT_EQ(steps.runs(), 1);
    ASSERT_NE(pBoxes, nullptr);
    ASSERT_EQ(pBoxes->seen().size(), 1u);
    EXPECT_EQ(pBoxes->seen()[0].text, "Checking only 'Use current file name' does no renaming!");
    EXPECT_EQ(pBoxes->seen()[0].owner, m_dlg.GetSafeHwnd());
    EXPECT_TRUE(whilePicker.dialog);
    EXPECT_TRUE(whilePicker.help);
    EXPECT_TRUE(whilePicker.picker);
    EXPECT_FALSE(whileBox.dialog);
    EXPECT_TRUE(whileBox.help);
    EXPECT_TRUE(whileBox.picker);
    pBoxes.reset();
    WinHelpA(nullptr, "", HELP_QUIT, 0);
    AfxGetApp()->m_pMainWnd = nullptr;
}

} // namespace
