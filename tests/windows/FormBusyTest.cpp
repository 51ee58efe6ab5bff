// The form's Rename while the lock of the runs is held elsewhere: by another process (a child
// holding the lock file with LockFileEx, as a second Tolvane would), or by another window of this
// process. The form says it is busy, renames nothing and starts no journal; once the lock is
// let go, the same form's Rename goes ahead.
#include "ChildProcess.h"
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "engine/JournalWords.h"
#include "platform/files/journal/Store.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using tolvane::test::ChildProcess;
using tolvane::test::Click;
using tolvane::test::FormFixture;
using tolvane::test::ScratchFolder;
using tolvane::test::Type;
using tolvane::test::Wide;
using tolvane::test::WindowMenuEntryEnabled;

namespace {

using Names = std::vector<std::string>;

// Who holds the lock while the form's Rename is pressed.
enum class Holder { AnotherProcess, ThisProcess };

class FormBusyTest : public FormFixture, public testing::WithParamInterface<Holder> {
protected:
    // Takes the lock of the runs as the holder does, true once it is held.
    bool TakeLock() {
        // The state folder and its lock file, as a run of this process makes them.
        tolvane::journal::RunLock lock;
        if (!lock.IsHeld()) {
            ADD_FAILURE() << lock.LastError().words;
            return false;
        }
        if (GetParam() == Holder::ThisProcess) {
            m_held.emplace(std::move(lock));
            return true;
        }
        lock.Release();
        m_holder = std::make_unique<ChildProcess>(
            tolvane::test::LockHolderCommand(m_state / "LocalAppData\\Tolvane\\lock"));
        const std::string line = m_holder->Started() ? m_holder->ReadLine() : "not started";
        EXPECT_EQ(line, "held");
        return line == "held";
    }

    void LetGo() {
        m_held.reset();
        if (m_holder) {
            m_holder->CloseInput();
            EXPECT_EQ(m_holder->Wait(), 0u);
            m_holder.reset();
        }
    }

    Names Journals() const {
        Names runs;
        for (const std::string& name : m_state.Names("LocalAppData\\Tolvane")) {
            if (name.rfind("run-", 0) == 0) {
                runs.push_back(name);
            }
        }
        return runs;
    }

    std::optional<tolvane::journal::RunLock> m_held;
    std::unique_ptr<ChildProcess> m_holder;
};

TEST_P(FormBusyTest, RenameSaysTheRunsAreBusyAndChangesNothingUntilTheLockIsLetGo) {
    ScratchFolder work;
    ASSERT_TRUE(work.Write("a.jpg", "ay"));
    ASSERT_TRUE(work.Write("b.jpg", "bee"));
    ASSERT_TRUE(TakeLock());
    m_answerBox = [](const CString&, unsigned type) { return type == MB_YESNO ? IDYES : IDOK; };

    RunForm([&](HWND hDlg) {
        Type(hDlg, IDC_FOLDER, Wide(work.Path().c_str()).c_str());
        Type(hDlg, IDC_PREFIX, L"trip-");
        Click(hDlg, IDC_RENAME);
        // Told before anything is asked; nothing renamed, no journal begun, nothing to undo.
        EXPECT_EQ(m_boxes, (std::vector<CString>{CString(tolvane::kBusyText)}));
        EXPECT_EQ(work.Names(), (Names{"a.jpg", "b.jpg"}));
        EXPECT_EQ(work.Read("a.jpg"), "ay");
        EXPECT_EQ(work.Read("b.jpg"), "bee");
        EXPECT_TRUE(Journals().empty());
        EXPECT_FALSE(WindowMenuEntryEnabled(hDlg, IDM_UNDOLASTRUN));

        // The lock let go, the same press renames.
        LetGo();
        m_boxes.clear();
        Click(hDlg, IDC_RENAME);
        EXPECT_EQ(std::count(m_boxes.begin(), m_boxes.end(), CString(tolvane::kBusyText)), 0);
        EXPECT_EQ(work.Names(), (Names{"trip-1.jpg", "trip-2.jpg"}));
        EXPECT_EQ(work.Read("trip-1.jpg"), "ay");
        EXPECT_EQ(work.Read("trip-2.jpg"), "bee");
        EXPECT_EQ(Journals().size(), 1u);
    });
    LetGo();
}

INSTANTIATE_TEST_SUITE_P(Holders, FormBusyTest,
                         testing::Values(Holder::AnotherProcess, Holder::ThisProcess),
                         [](const testing::TestParamInfo<Holder>& param) {
                             return std::string(param.param == Holder::AnotherProcess
                                                    ? "AnotherProcess"
                                                    : "ThisProcess");
                         });

} // namespace
