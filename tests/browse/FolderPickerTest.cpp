// CFolderBrowser with the real picker, driven offscreen from inside its modal loop.
#include "PickerDriver.h"

#include "platform/MessageBox.h"
#include "platform/window/Wnd.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"
#include "support/RealWindows.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using tolvane::test::Highlight;
using tolvane::test::PickerSteps;
using tolvane::test::PressCancel;
using tolvane::test::PressOk;
using tolvane::test::RecordingBrowser;
using tolvane::test::ShownChildren;
using tolvane::test::TempFolder;

namespace {

// Runs the browser with the real picker window over a small temporary folder tree. A test hands
// its checks and key presses to PickerSteps before it calls DoModal, because that call blocks
// until the picker closes; the steps run inside its loop and have to end the dialog with OK,
// Cancel or Escape. What the window shows is checked in the steps, and the result, the selected
// path and the callback log after DoModal returns. Expected status lines are built with the
// class's own ShortenPath, since the temporary folder's path may be long enough to be cut.
std::string Short(const std::string& path) {
    return CFolderBrowser::ShortenPath(CString(path)).str();
}

class FolderPickerTest : public testing::Test {
protected:
    // Gives every test the same tree: folders a, b, c and c/d, and one file that the picker must
    // not list or accept. The count of live item lists is taken here, before a browser exists.
    void SetUp() override {
        m_folder.mkdir("a");
        m_folder.mkdir("b");
        m_folder.mkdir("c");
        m_folder.mkdir("c/d");
        m_folder.write("a file.txt");
        m_nListsBefore = tolvane::GetLiveItemListCount();
    }
    // Runs after the test's local objects are gone, so an item list that a browser or picker
    // failed to free would show up as a higher count.
    void TearDown() override {
        // Every item list the picker handed out has been given back.
        EXPECT_EQ(tolvane::GetLiveItemListCount(), m_nListsBefore);
    }
    std::string path(const std::string& name) const { return m_folder.file(name); }

    TempFolder m_folder;
    int m_nListsBefore = 0;
};

TEST_F(FolderPickerTest, OpensAtTheInitialFolderAndFollowsEveryMove) {
    // Its log holds an enter line with the message number and any text it carries, and a leave
    // line with the status line in brackets. Number 1 is start-up, 2 a changed selection and 3 a
    // rejected typed name.
    RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    HWND hPicker = nullptr;
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        hPicker = &picker;
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(picker.selectedPath(), path("a"));
        EXPECT_EQ(picker.statusText(), Short(path("a")));
        EXPECT_EQ(CString::FromQString(picker.titleLabel()->text()), "Current Selection");
        EXPECT_FALSE(picker.titleLabel()->isHidden());
        EXPECT_TRUE(picker.okButton()->isEnabled());
        EXPECT_EQ(picker.editBox(), nullptr);
        EXPECT_EQ(picker.parentWidget(), nullptr);

        EXPECT_TRUE(Highlight(picker, path("b")));
        EXPECT_EQ(picker.statusText(), Short(path("b")));
        EXPECT_TRUE(Highlight(picker, path("c/d")));
        EXPECT_EQ(picker.statusText(), Short(path("c/d")));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(steps.runs(), 1);
    EXPECT_EQ(browser.GetSelectedPath(), path("c/d"));
    EXPECT_STREQ(browser.m_szDisplayName, "d");
    // Only the address is compared, because the picker may no longer exist at this point.
    EXPECT_EQ(browser.m_hBrowseWnd, hPicker);
    // The picker starts at its top; selecting the initial folder is the first move, reported
    // while the start-up callback runs, which then puts the initial path in the status line.
    EXPECT_EQ(browser.log(), (std::vector<std::string>{
                                 "enter 1",
                                 "enter 2 " + path("a"),
                                 "leave 2 [" + Short(path("a")) + "]",
                                 "leave 1 [" + Short(path("a")) + "]",
                                 "enter 2 " + path("b"),
                                 "leave 2 [" + Short(path("b")) + "]",
                                 "enter 2 " + path("c/d"),
                                 "leave 2 [" + Short(path("c/d")) + "]",
                             }));
}

TEST_F(FolderPickerTest, CancelGivesTwoAndKeepsTheLastShownPath) {
    RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_TRUE(Highlight(picker, path("b")));
        PressCancel(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
    EXPECT_EQ(steps.runs(), 1);
    // The selected path follows each move and Cancel does not put it back, so a caller has to
    // check the result of DoModal before using it. The display name, by contrast, is left empty.
    EXPECT_EQ(browser.m_strSelectedPath, path("b"));
    EXPECT_STREQ(browser.m_szDisplayName, "");
}

TEST_F(FolderPickerTest, EscapeCancels) {
    CFolderBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_TRUE(Highlight(picker, path("c")));
        QTest::keyClick(&picker, Qt::Key_Escape);
    });
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
    EXPECT_EQ(browser.m_strSelectedPath, path("c"));
}

TEST_F(FolderPickerTest, OkWithoutMovingGivesTheInitialFolder) {
    CFolderBrowser browser((path("c/d") + "/").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        // A trailing separator still names the folder; the status line shows the text given.
        EXPECT_EQ(picker.selectedPath(), path("c/d"));
        EXPECT_EQ(picker.statusText(), Short(path("c/d") + "/"));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    // The chosen folder's own path comes back, without the separator that the initial text ended
    // in.
    EXPECT_EQ(browser.GetSelectedPath(), path("c/d"));
}

TEST_F(FolderPickerTest, InitialPathThatCannotBeSelectedLeavesTheDefault) {
    // A missing folder, a file, a relative path and a dotted path that leads nowhere. None of them
    // moves the tree to a nearby parent that does exist: the selection stays at the root.
    const std::string rows[] = {path("missing"), path("a file.txt"), "relative/folder",
                                path("a") + "/../missing"};
    for (const std::string& initial : rows) {
        SCOPED_TRACE(initial);
        RecordingBrowser browser(initial.c_str(), BIF_RETURNONLYFSDIRS, nullptr);
        PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
            EXPECT_EQ(picker.selectedPath(), "/") << initial;
            EXPECT_EQ(picker.statusText(), Short(initial)) << initial;
            PressCancel(picker);
        });
        EXPECT_EQ(browser.DoModal(), IDCANCEL) << initial;
        // No message 2 appears, since a selection that fails is not reported as a move.
        EXPECT_EQ(browser.log(),
                  (std::vector<std::string>{"enter 1", "leave 1 [" + Short(initial) + "]"}))
            << initial;
        // The text given stays as the selected path although nothing could be selected, one more
        // reason to read it only after IDOK.
        EXPECT_EQ(browser.m_strSelectedPath, initial);
    }
}

TEST_F(FolderPickerTest, EmptyInitialPathStaysAtTheRoot) {
    RecordingBrowser browser(nullptr, BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath(), "/");
        EXPECT_EQ(picker.statusText(), "");
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    // The log shows no move, so this path comes with the result of OK and not from a callback.
    EXPECT_EQ(browser.GetSelectedPath(), "/");
    EXPECT_STREQ(browser.m_szDisplayName, "/");
    EXPECT_EQ(browser.log(), (std::vector<std::string>{"enter 1", "leave 1 []"}));
}

TEST_F(FolderPickerTest, DotsInTheInitialPathAreFollowed) {
    // The path unwinds step by step: the single dot and the doubled slash drop out, d is entered,
    // left by the two dots and entered again, which ends at c/d.
    CFolderBrowser browser((m_folder.path() + "/./c//d/../d").c_str(), BIF_RETURNONLYFSDIRS,
                           nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath(), path("c/d"));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path("c/d"));
}

TEST_F(FolderPickerTest, InitialFolderIsScrolledIntoView) {
    for (int i = 0; i < 300; ++i) {
        char name[16];
        // Zero padding keeps the order of names and numbers the same, so f299 is the last of the
        // 303 folders and far below the first screen.
        std::snprintf(name, sizeof name, "f%03d", i);
        m_folder.mkdir(name);
    }
    CFolderBrowser browser(path("f299").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        QTreeWidgetItem* pItem = picker.tree()->currentItem();
        ASSERT_NE(pItem, nullptr);
        EXPECT_EQ(tolvane::FolderPickerWindow::itemPath(pItem), path("f299"));
        // Far down a long list: only a scrolled view shows it.
        EXPECT_GT(picker.tree()->verticalScrollBar()->value(), 0);
        QRect rect = picker.tree()->visualItemRect(pItem);
        // An item that is not laid out has an empty rectangle, so that is ruled out before its
        // position is tested.
        EXPECT_FALSE(rect.isEmpty());
        EXPECT_TRUE(picker.tree()->viewport()->rect().contains(rect));
        PressCancel(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
    EXPECT_EQ(steps.runs(), 1);
}

TEST_F(FolderPickerTest, ShowsFoldersOnlyInNaturalOrderAndReadsThemWhenExpanded) {
    m_folder.mkdir("IMG_10");
    m_folder.mkdir("img_2");
    m_folder.mkdir("IMG_10/inner");
    m_folder.symlink(path("c"), "link to c");
    m_folder.symlink(path("a file.txt"), "link to a file");
    m_folder.symlink(path("nowhere"), "broken link");
    CFolderBrowser browser(m_folder.path().c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        QTreeWidgetItem* pTop = picker.tree()->currentItem();
        ASSERT_NE(pTop, nullptr);
        EXPECT_FALSE(tolvane::FolderPickerWindow::isLoaded(pTop));
        pTop->setExpanded(true);
        // Case is ignored and digits compare by value: img_2 comes before IMG_10 because 2 is less
        // than 10, where a plain byte order would put the capitals first. The link to a folder is
        // listed; the link to a file and the broken one are not.
        EXPECT_EQ(ShownChildren(pTop),
                  (std::vector<std::string>{"a", "b", "c", "img_2", "IMG_10", "link to c"}));
        QTreeWidgetItem* pImg = picker.findItem(path("IMG_10"));
        ASSERT_NE(pImg, nullptr);
        // Not read before it is opened.
        EXPECT_FALSE(tolvane::FolderPickerWindow::isLoaded(pImg));
        EXPECT_EQ(pImg->childCount(), 0);
        // The expander has to show while the folder is unread; without it the user could not open
        // the folder, and opening is what triggers the reading.
        EXPECT_EQ(pImg->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        pImg->setExpanded(true);
        EXPECT_TRUE(tolvane::FolderPickerWindow::isLoaded(pImg));
        EXPECT_EQ(ShownChildren(pImg), std::vector<std::string>{"inner"});
        // An empty folder loses its expander once it has been read.
        QTreeWidgetItem* pEmpty = picker.findItem(path("b"));
        ASSERT_NE(pEmpty, nullptr);
        pEmpty->setExpanded(true);
        EXPECT_EQ(pEmpty->childCount(), 0);
        EXPECT_NE(pEmpty->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        // A link to a folder is chosen by its own path, not the one it points to.
        EXPECT_TRUE(Highlight(picker, path("link to c/d")));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path("link to c/d"));
}

TEST_F(FolderPickerTest, HiddenFoldersOnlyWhenAsked) {
    m_folder.mkdir(".hidden");
    m_folder.mkdir(".hidden/inner");
    RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        QTreeWidgetItem* pTop = picker.findItem(m_folder.cpath());
        ASSERT_NE(pTop, nullptr);
        EXPECT_FALSE(picker.showHiddenBox()->isChecked());
        EXPECT_EQ(ShownChildren(pTop), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(picker.findItem(path(".hidden")), nullptr);

        picker.showHiddenBox()->click();
        // Looked up again after the click, so that the test does not rely on items surviving a
        // rebuilt list.
        pTop = picker.findItem(m_folder.cpath());
        ASSERT_NE(pTop, nullptr);
        EXPECT_EQ(ShownChildren(pTop), (std::vector<std::string>{".hidden", "a", "b", "c"}));
        // Showing more moves nothing: the selection and the status line stay.
        EXPECT_EQ(picker.selectedPath(), path("a"));
        EXPECT_EQ(picker.statusText(), Short(path("a")));
        EXPECT_TRUE(Highlight(picker, path(".hidden/inner")));

        // Hiding them again moves the selection out of the hidden folder, and says so.
        picker.showHiddenBox()->click();
        // The selected .hidden/inner has gone from the tree, and the nearest folder still shown
        // above it takes over.
        EXPECT_EQ(picker.selectedPath(), m_folder.cpath());
        EXPECT_EQ(picker.statusText(), Short(m_folder.path()));
        pTop = picker.findItem(m_folder.cpath());
        ASSERT_NE(pTop, nullptr);
        EXPECT_EQ(ShownChildren(pTop), (std::vector<std::string>{"a", "b", "c"}));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), m_folder.cpath());
    const std::vector<std::string>& log = browser.log();
    ASSERT_GE(log.size(), 2u);
    // The last move is an enter and leave pair, and pressing OK adds nothing after it; the entry
    // before the last therefore names the folder selected by hiding.
    EXPECT_EQ(log[log.size() - 2], "enter 2 " + m_folder.path());
}

TEST_F(FolderPickerTest, InitialFolderInsideAHiddenOneShowsHiddenFolders) {
    m_folder.mkdir(".config");
    m_folder.mkdir(".config/app");
    CFolderBrowser browser(path(".config/app").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        // Without the box ticked, .config would be filtered out and the tree could not show the
        // folder it opens at.
        EXPECT_TRUE(picker.showHiddenBox()->isChecked());
        EXPECT_EQ(picker.selectedPath(), path(".config/app"));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path(".config/app"));
}

TEST_F(FolderPickerTest, NamesThatAreNotUtf8ComeBackByteForByte) {
    // The first two are not valid UTF-8: 0xE9 has no continuation bytes after it, and 0xFF and
    // 0xFE never occur in UTF-8. The third is valid and shows that ordinary accented names go the
    // same way.
    const std::vector<std::string> names = {"caf\xe9", "\xff\xfe-raw", "ok-\xc3\xa9t\xc3\xa9"};
    for (const std::string& name : names) {
        m_folder.mkdir(name);
    }
    m_folder.mkdir("caf\xe9/sub\x80");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
        PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
            QTreeWidgetItem* pTop = picker.findItem(m_folder.cpath());
            ASSERT_NE(pTop, nullptr);
            // Found by what the tree shows, as a user finds it.
            QTreeWidgetItem* pShown = nullptr;
            for (int i = 0; i < pTop->childCount(); ++i) {
                // The shown text has to turn back into the exact bytes on disk; if a bad byte
                // became a replacement character, no child would match.
                if (CString::FromQString(pTop->child(i)->text(0)).str() == name) {
                    pShown = pTop->child(i);
                }
            }
            ASSERT_NE(pShown, nullptr) << name;
            picker.tree()->setCurrentItem(pShown);
            EXPECT_EQ(picker.statusText(), Short(path(name)));
            PressOk(picker);
        });
        EXPECT_EQ(browser.DoModal(), IDOK);
        EXPECT_EQ(browser.GetSelectedPath().str(), path(name));
        EXPECT_EQ(std::string(browser.m_szDisplayName), name);
        EXPECT_EQ(browser.log().back(), "leave 2 [" + Short(path(name)) + "]");
    }
    // And as the folder to open at.
    CFolderBrowser browser(path("caf\xe9/sub\x80").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath().str(), path("caf\xe9/sub\x80"));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath().str(), path("caf\xe9/sub\x80"));
}

// The picker's own entry, with a tree that starts below the root and a selection given as an
// item list.
TEST_F(FolderPickerTest, TreeStartsAtTheGivenTopAndTakesAnItemListToSelect) {
    LPITEMIDLIST pidlRoot = ILCreateFromPathA(m_folder.path().c_str());
    LPITEMIDLIST pidlSelect = ILCreateFromPathA(path("c/d").c_str());
    // A known text, so the check after the call proves that the picker wrote the name.
    char szName[MAX_PATH] = "unchanged";
    BROWSEINFOA bi{};
    bi.pidlRoot = pidlRoot;
    bi.pszDisplayName = szName;
    bi.ulFlags = BIF_RETURNONLYFSDIRS;
    // Without a capture the lambda converts to the plain function pointer that the record takes,
    // so the list to select travels in lParam and comes back as lpData.
    bi.lpfn = [](HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData) {
        if (uMsg == BFFM_INITIALIZED) {
            // FALSE says that the last argument is an item list; TRUE would say it is a path
            // string.
            SendMessageA(hwnd, BFFM_SETSELECTIONA, FALSE, lpData);
        }
        return 0;
    };
    bi.lParam = reinterpret_cast<LPARAM>(pidlSelect);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        ASSERT_EQ(picker.tree()->topLevelItemCount(), 1);
        EXPECT_EQ(tolvane::FolderPickerWindow::itemPath(picker.tree()->topLevelItem(0)),
                  m_folder.cpath());
        EXPECT_EQ(picker.selectedPath(), path("c/d"));
        // Nothing above the top, and no status line without BIF_STATUSTEXT.
        EXPECT_EQ(picker.findItem("/"), nullptr);
        EXPECT_EQ(picker.statusLabel(), nullptr);
        EXPECT_TRUE(picker.titleLabel()->isHidden());
        // Moves from c/d back up to the top, so the result tested below is the top folder itself
        // and not the preselected one.
        EXPECT_TRUE(Highlight(picker, m_folder.cpath()));
        PressOk(picker);
    });
    LPITEMIDLIST pidl = SHBrowseForFolderA(&bi);
    ASSERT_NE(pidl, nullptr);
    char szPath[MAX_PATH];
    EXPECT_TRUE(SHGetPathFromIDListA(pidl, szPath));
    EXPECT_EQ(std::string(szPath), m_folder.path());
    EXPECT_EQ(std::string(szName), m_folder.path().substr(m_folder.path().rfind('/') + 1));
    IMalloc* pMalloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&pMalloc), S_OK);
    // The caller owns all three lists, the two it made and the one returned; TearDown would count
    // a forgotten one.
    for (LPITEMIDLIST p : {pidl, pidlRoot, pidlSelect}) {
        pMalloc->Free(p);
    }
    pMalloc->Release();
}

// Takes away the rights of the super-user for the lifetime of the object, so that folder
// permissions hold for this process.
class ScopedOrdinaryUser {
public:
    // Only the effective user is changed, so the process keeps the right to switch back. An
    // ordinary user needs no switch and counts as ready at once; ok() is false only if the
    // super-user could not step down.
    ScopedOrdinaryUser() {
        if (geteuid() == 0) {
            m_bSwitched = seteuid(65534) == 0;
            m_bOk = m_bSwitched;
        } else {
            m_bOk = true;
        }
    }
    ~ScopedOrdinaryUser() {
        if (m_bSwitched && seteuid(0) != 0) {
            // A failure here would leave later tests running with reduced rights, so it is
            // reported.
            ADD_FAILURE() << "cannot become the super-user again";
        }
    }
    bool ok() const { return m_bOk; }

private:
    bool m_bSwitched = false;
    bool m_bOk = false;
};

TEST_F(FolderPickerTest, FolderThatCannotBeReadStillShowsAndCanBeChosen) {
    m_folder.mkdir("locked");
    m_folder.mkdir("locked/inner");
    // When started as the super-user, the process stops being the folder's owner after the switch,
    // so others must be able to list and pass through it. The modes are set first because changing
    // them needs the owner's rights.
    ASSERT_EQ(chmod(m_folder.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("locked").c_str(), 0), 0);
    ScopedOrdinaryUser user;
    if (!user.ok()) {
        GTEST_SKIP() << "cannot give up the super-user's rights, so every folder is readable";
    }
    // Checks the setup before the picker is tried: if the folder could still be opened, the checks
    // below would test nothing.
    DIR* dir = opendir(path("locked").c_str());
    ASSERT_EQ(dir, nullptr) << "the folder should not be readable";

    RecordingBrowser browser(path("b").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        QTreeWidgetItem* pTop = picker.findItem(m_folder.cpath());
        ASSERT_NE(pTop, nullptr);
        // Listing the parent needs no rights in the child, so the locked folder appears like its
        // neighbours.
        EXPECT_EQ(ShownChildren(pTop), (std::vector<std::string>{"a", "b", "c", "locked"}));
        QTreeWidgetItem* pLocked = picker.findItem(path("locked"));
        ASSERT_NE(pLocked, nullptr);
        pLocked->setExpanded(true);
        // A failed read still counts as read, so the folder is shown as empty, not as pending.
        EXPECT_TRUE(tolvane::FolderPickerWindow::isLoaded(pLocked));
        EXPECT_EQ(pLocked->childCount(), 0);
        picker.tree()->setCurrentItem(pLocked);
        EXPECT_EQ(picker.statusText(), Short(path("locked")));
        EXPECT_TRUE(picker.okButton()->isEnabled());
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path("locked"));
}

TEST_F(FolderPickerTest, FolderInsideOneThatCannotBeListedCanBeOpenedAt) {
    // Passable but not readable: its entries cannot be listed, yet a path through it works.
    m_folder.mkdir("passable");
    m_folder.mkdir("passable/inner");
    ASSERT_EQ(chmod(m_folder.path().c_str(), 0755), 0);
    // 0111 gives the right to pass through and no right to read. Because listing the folder cannot
    // find inner, the picker has to reach it by its path.
    ASSERT_EQ(chmod(path("passable").c_str(), 0111), 0);
    ScopedOrdinaryUser user;
    if (!user.ok()) {
        GTEST_SKIP() << "cannot give up the super-user's rights, so every folder is readable";
    }
    CFolderBrowser browser(path("passable/inner").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.selectedPath(), path("passable/inner"));
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path("passable/inner"));
}

TEST_F(FolderPickerTest, TypedNameThatIsNoFolderIsReportedAndThePickerStaysOpen) {
    m_folder.mkdir("a/sub");
    tolvane::test::ScopedMessageBoxes boxes{tolvane::test::AnswerOk};
    // The edit box lets a name be typed, and BIF_VALIDATE asks for a name that fails to be
    // reported through the callback before the picker goes on.
    RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_VALIDATE,
                             nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        ASSERT_NE(picker.editBox(), nullptr);
        EXPECT_EQ(CString::FromQString(picker.editBox()->text()), "a");
        picker.editBox()->setText("nope");
        PressOk(picker);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(boxes.texts(), std::vector<std::string>{"nope is not a valid path."});
        // A name typed under the highlighted folder is taken from there.
        picker.editBox()->setText("sub");
        PressOk(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDOK);
    EXPECT_EQ(browser.GetSelectedPath(), path("a/sub"));
    const std::vector<std::string>& log = browser.log();
    // The browser was told of the failed name by message 3, with the text as it was typed.
    EXPECT_NE(std::find(log.begin(), log.end(), "enter 3 nope"), log.end());
}

TEST_F(FolderPickerTest, OwnerWindowIsThePickersParent) {
    QWidget ownerWidget;
    ownerWidget.show();
    CWnd owner;
    owner.m_hWnd = &ownerWidget;
    CFolderBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, &owner);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        EXPECT_EQ(picker.parentWidget(), &ownerWidget);
        PressCancel(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
    EXPECT_EQ(steps.runs(), 1);
    owner.m_hWnd = nullptr;
}

TEST_F(FolderPickerTest, MessagesToAClosedPickerAreIgnored) {
    RecordingBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, nullptr);
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) { PressOk(picker); });
    // The browser keeps the handle after the picker has closed, which is what makes the calls
    // below possible.
    ASSERT_EQ(browser.DoModal(), IDOK);
    // The handle is stale now; sending to it must do nothing.
    EXPECT_EQ(browser.SetStatusText("late"), 0);
    EXPECT_EQ(browser.SetSelection(path("b").c_str()), 0);
}

// With an owner the picker blocks that window alone, and sits over it; without one it blocks
// none (the browse button's case, tested with the form).
TEST_F(FolderPickerTest, AnOwnedPickerBlocksItsOwnerAlone) {
    QWidget owner;
    QWidget other;
    for (QWidget* w : {&owner, &other}) {
        w->resize(200, 100);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    QWidget* child = new QWidget(&owner); // the owner's control that the caller names
    child->setGeometry(0, 0, 50, 50);
    child->show();
    CWnd ownerWnd;
    ownerWnd.m_hWnd = child;
    CFolderBrowser browser(path("a").c_str(), BIF_RETURNONLYFSDIRS, &ownerWnd);
    // Both start at the opposite of what is expected, so the checks fail if the steps never run.
    bool bOwnerTakesClicks = true;
    bool bOtherTakesClicks = false;
    PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        // The caller named a child control, yet the parent is the window around it: a block has to
        // cover the whole window and not one control.
        EXPECT_EQ(picker.parentWidget(), &owner);
        EXPECT_EQ(picker.windowModality(), Qt::WindowModal);
        bOwnerTakesClicks = tolvane::test::TakesClick(child);
        bOtherTakesClicks = tolvane::test::TakesClick(&other);
        PressCancel(picker);
    });
    EXPECT_EQ(browser.DoModal(), IDCANCEL);
    EXPECT_EQ(steps.runs(), 1);
    EXPECT_FALSE(bOwnerTakesClicks);
    EXPECT_TRUE(bOtherTakesClicks);
    // The block ends with the picker, and the owner takes clicks again.
    EXPECT_TRUE(tolvane::test::TakesClick(child));
    ownerWnd.m_hWnd = nullptr;
}

} // namespace
