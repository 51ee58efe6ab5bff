// The journal where it cannot be kept: a state folder on a read-only file system, and one that
// fills up in the middle of a run. The run renames all the same, says once that Undo is not
// available, and leaves no part of itself to be undone as if it were the whole.
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/files/journal/Store.h"
#include "platform/window/Menu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedMount;
using tolvane::test::TempFolder;

namespace {

constexpr const char* kNoUndo = "Undo will not be available for this rename: ";

class JournalFaultTest : public ::testing::Test {
protected:
    // Runs the dialog over nFiles photos with the state home at stateHome; the boxes it showed.
    void RenameWithStateHome(const std::string& stateHome, int nFiles) {
        for (int i = 1; i <= nFiles; ++i) {
            FILE* f = std::fopen(m_work.file("IMG_" + std::to_string(i) + ".JPG").c_str(), "wb");
            ASSERT_NE(f, nullptr);
            std::fclose(f);
        }
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        m_pDlg = std::make_unique<CRenameDlg>();
        ASSERT_TRUE(m_pDlg->Create());
        Options options;
        options.folder = m_work.path();
        options.prefix = "Trip_";
        options.scope = 0;
        ApplyOptions(*m_pDlg, options);
        PressRename(*m_pDlg);
    }
    void TearDown() override {
        m_pDlg.reset();
        setenv("XDG_STATE_HOME", m_home.stateHome().c_str(), 1);
    }
    size_t NoUndoNotes() const {
        size_t n = 0;
        for (const Box& box : m_boxes.boxes()) {
            n += box.text.rfind(kNoUndo, 0) == 0 ? 1 : 0;
        }
        return n;
    }
    bool UndoOffered() {
        CMenu* pMenu = m_pDlg->GetSystemMenu(FALSE);
        return pMenu && pMenu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND) == MF_ENABLED;
    }
    size_t Renamed() const {
        size_t n = 0;
        for (const std::string& name : m_work.names()) {
            n += name.rfind("Trip_", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    ScopedConfigHome m_home;
    TempFolder m_work;
    BoxAnswerer m_boxes;
    std::unique_ptr<CRenameDlg> m_pDlg;
};

TEST_F(JournalFaultTest, AReadOnlyHomeStillRenamesAndSaysOnceThatUndoIsNotAvailable) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Ext4, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no read-only file system to test on: " << fs.why();
    }
    if (!fs.remount(true)) {
        GTEST_SKIP() << "the ext4 image could not be mounted again read-only";
    }
    RenameWithStateHome(fs.path() + "/state", 1000);
    EXPECT_EQ(NoUndoNotes(), 1u);
    EXPECT_EQ(Renamed(), 1000u);
    EXPECT_EQ(m_boxes.boxes().size(), 2u) << "the question and the note";
    EXPECT_FALSE(UndoOffered());
}

TEST_F(JournalFaultTest, AStateFolderThatFillsUpMidRunLeavesNoPartOfTheRunToUndo) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    TempFolder small;
    const ScopedMount tmpfs =
        ScopedMount::Tmpfs(small.path(), MS_NOSUID | MS_NODEV, "size=64k,mode=0700");
    if (!tmpfs.ok()) {
        GTEST_SKIP() << "the kernel refused a tmpfs: " << strerror(tmpfs.error());
    }
    // The first batch fits, the second (4,096 files) does not.
    RenameWithStateHome(small.path(), 5000);
    EXPECT_EQ(NoUndoNotes(), 1u);
    EXPECT_EQ(Renamed(), 5000u);
    EXPECT_FALSE(UndoOffered());
    std::error_code error;
    EXPECT_TRUE(tolvane::journal::ListJournals(&error).empty());
    EXPECT_FALSE(error);
    // The dialog goes before the file system it kept its journal on.
    m_pDlg.reset();
}

} // namespace
