// The recovery after a kill, through the form: a run in another process (tolvane_run_driver,
// renaming through the engine) killed with TerminateProcess in the middle of its renames, then
// the real form started in this process with the same %LOCALAPPDATA%. Its question comes through
// the box seam with the folder and the counts; Yes gives every file its old name and content
// back, No changes nothing and leaves the run to Undo from the window menu. Every entry of the
// folder is checked, names and contents.
#include "ChildProcess.h"
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

using tolvane::test::ChildProcess;
using tolvane::test::FormFixture;
using tolvane::test::ScratchFolder;
using tolvane::test::WindowMenuEntryEnabled;

namespace {

using Entries = std::map<std::string, std::string>; // name: content

constexpr int kFiles = 40;

Entries EntriesOf(const ScratchFolder& folder) {
    Entries entries;
    for (const std::string& name : folder.Names()) {
        entries[name] = folder.Read(name).value_or("(unreadable)");
    }
    return entries;
}

// Where the run is killed: once it has come to a count of files (before that file's rename),
// and the answer to the question at the next start.
struct KillCase {
    const char* what;
    int nPauseAfter;
    bool bYes;
};

void PrintTo(const KillCase& kill, std::ostream* pOut) {
    *pOut << kill.what;
}

class FormRecoveryTest : public FormFixture, public testing::WithParamInterface<KillCase> {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        for (int i = 1; i <= kFiles; ++i) {
            const std::string name = "IMG_" + std::to_string(i) + ".JPG";
            originals[name] = "content of " + name;
            ASSERT_TRUE(photos.Write(name, originals[name]));
        }
    }

    // The driver, started with this process's %LOCALAPPDATA%, killed once it has paused.
    void RunAndKill(int nPauseAfter) {
        ChildProcess driver(L"\"" + tolvane::test::ProgramBesideThisOne(L"tolvane_run_driver.exe") +
                            L"\" \"" + tolvane::test::Extended(photos.Path()).substr(4) +
                            L"\" K_ " + std::to_wstring(nPauseAfter));
        ASSERT_TRUE(driver.Started());
        const std::string asked = driver.ReadLine();
        EXPECT_EQ(asked.rfind("ASKED Total files to rename: ", 0), 0u) << asked;
        ASSERT_EQ(driver.ReadLine(), "PAUSED");
        driver.Terminate();
        EXPECT_EQ(driver.Wait(), 9u);
    }

    ScratchFolder photos;
    Entries originals;
};

TEST_P(FormRecoveryTest, TheQuestionAtTheNextStartTakesTheRunBackOrLeavesItForUndo) {
    const KillCase& kill = GetParam();
    RunAndKill(kill.nPauseAfter);
    const Entries killed = EntriesOf(photos);
    // Each file is where the run left it: under its old name, or elsewhere.
    size_t nElsewhere = 0;
    for (const auto& [name, content] : killed) {
        nElsewhere += originals.count(name) == 0 ? 1 : 0;
    }
    EXPECT_EQ(killed.size(), originals.size());
    // The recovery's question is answered as the case says; Undo's, later, with Yes.
    m_answerBox = [&kill](const CString& strText, unsigned type) {
        const bool bRecovery = strText.str().rfind("The last rename did not finish", 0) == 0;
        return type != MB_YESNO ? IDOK : (kill.bYes || !bRecovery ? IDYES : IDNO);
    };

    RunForm([&](HWND hDlg) {
        // The question was asked before the form was shown.
        ASSERT_FALSE(m_boxes.empty()) << "no question at the start";
        EXPECT_EQ(m_boxes[0].str(), "The last rename did not finish: in " + photos.Path() + ", " +
                                        std::to_string(nElsewhere) + " of " +
                                        std::to_string(kFiles) +
                                        " files had been renamed when it stopped.\nUndo it, so "
                                        "that they get their old names back?");
        if (kill.bYes) {
            EXPECT_EQ(EntriesOf(photos), originals);
            EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
            return;
        }
        EXPECT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(EntriesOf(photos), killed);
        // The run waits for Undo, which takes it back.
        ASSERT_TRUE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));
        SendMessageW(hDlg, WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        EXPECT_EQ(EntriesOf(photos), originals);
    });

    // The question is asked once: the run is settled.
    m_boxes.clear();
    RunForm([](HWND) {});
    EXPECT_TRUE(m_boxes.empty()) << m_boxes.front().str();
}

const KillCase kKills[] = {
    {"Yes, killed before the first rename", 1, true},
    {"Yes, killed halfway", kFiles / 2, true},
    {"No, killed before the first rename", 1, false},
    {"No, killed halfway", kFiles / 2, false},
};

INSTANTIATE_TEST_SUITE_P(Kills, FormRecoveryTest, testing::ValuesIn(kKills),
                         [](const testing::TestParamInfo<KillCase>& param) {
                             return std::string(param.param.bYes ? "Yes" : "No") + "After" +
                                    std::to_string(param.param.nPauseAfter);
                         });

} // namespace
