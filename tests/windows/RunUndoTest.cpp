// The run, Undo and the recovery on Windows: the engine's own code, the same as on Linux, on real
// folders of Wine's drive C:, through a scripted host that answers its questions, with the
// journals in the state folder under a %LOCALAPPDATA% of each test's own. Every test checks every
// entry afterwards, names and contents.
#include "engine/FormFields.h"
#include "engine/RenameRun.h"
#include "engine/UndoRun.h"
#include "platform/files/journal/Store.h"
#include "support/Hosts.h"

#include "ChildProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using tolvane::test::ChildProcess;
using tolvane::test::HostCall;
using tolvane::test::ScopedVariable;
using tolvane::test::ScratchFolder;
using tolvane::test::ScriptedHost;

using Names = std::vector<std::string>;

class RunUndoTest : public ::testing::Test {
protected:
    RunUndoTest() { EXPECT_TRUE(state.MakeFolder("AppData")); }

    // Prefix "T_", the current name, numbers from 1, all files of the photos folder.
    tolvane::FormFields Form() const {
        tolvane::FormFields form;
        form.bAutoNumber = 1;
        form.bUseCurrentName = 1;
        form.strFolder = CString(photos.Path());
        form.strPrefix = "T_";
        form.strStartNumber = "1";
        form.nFileScope = 0;
        return form;
    }

    void Files(const Names& names) {
        for (const std::string& name : names) {
            ASSERT_TRUE(photos.Write(name, "content of " + name)) << name;
        }
    }

    // Every entry of the photos folder holds what the file of the old name held: {new, old}.
    void ExpectContents(const std::map<std::string, std::string>& newToOld) {
        Names expected;
        for (const auto& [now, old] : newToOld) {
            expected.push_back(now);
            EXPECT_EQ(photos.Read(now).value_or("(missing)"), "content of " + old) << now;
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(photos.Names(), expected);
    }

    ScratchFolder state;
    ScopedVariable local{L"LOCALAPPDATA", state / "AppData"};
    ScratchFolder photos;
};

TEST_F(RunUndoTest, ARunRenamesInNaturalOrderAndUndoPutsEveryNameBack) {
    Files({"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"});
    ScriptedHost host;
    const tolvane::RunLeftover left = tolvane::RunRename(Form(), host);
    ExpectContents({{"T_IMG_11.jpg", "IMG_1.jpg"},
                    {"T_IMG_22.jpg", "IMG_2.jpg"},
                    {"T_IMG_103.jpg", "IMG_10.jpg"}});
    ASSERT_TRUE(left.nNextNumber);
    EXPECT_EQ(*left.nNextNumber, 4);
    ASSERT_TRUE(left.bCanUndo);
    EXPECT_TRUE(*left.bCanUndo);
    EXPECT_EQ(host.endSounds(), 1);
    ASSERT_EQ(host.texts(HostCall::YesNo).size(), 1u);
    // The journal of the run is in the state folder of the local home.
    const Names journals = state.Names("AppData\\Tolvane");
    EXPECT_TRUE(std::any_of(journals.begin(), journals.end(),
                            [](const std::string& name) { return name.rfind("run-", 0) == 0; }))
        << "no journal among " << journals.size() << " entries";

    ASSERT_TRUE(tolvane::undo::CanUndoLastRun());
    ScriptedHost undo;
    tolvane::undo::UndoLastRun(undo);
    ExpectContents(
        {{"IMG_1.jpg", "IMG_1.jpg"}, {"IMG_2.jpg", "IMG_2.jpg"}, {"IMG_10.jpg", "IMG_10.jpg"}});
    ASSERT_FALSE(undo.texts(HostCall::YesNo).empty());
    // The question names the run by its time and the folder as Windows writes it, and one file.
    const std::string question = undo.texts(HostCall::YesNo)[0];
    EXPECT_EQ(question.rfind("Undo the rename of ", 0), 0u) << question;
    EXPECT_NE(question.find(" in " + photos.Path() + "?\n"), std::string::npos) << question;
    EXPECT_NE(question.find("3 files get their old names back; T_IMG_11.jpg, for one, becomes "
                            "IMG_1.jpg again."),
              std::string::npos)
        << question;
    EXPECT_FALSE(tolvane::undo::CanUndoLastRun());
}

TEST_F(RunUndoTest, HiddenSystemAndFolderEntriesAreLeftAlone) {
    Files({"a.jpg", "hidden.jpg", "system.jpg"});
    ASSERT_TRUE(photos.SetAttributes("hidden.jpg", 0x2)); // FILE_ATTRIBUTE_HIDDEN
    ASSERT_TRUE(photos.SetAttributes("system.jpg", 0x4)); // FILE_ATTRIBUTE_SYSTEM
    ASSERT_TRUE(photos.MakeFolder("album"));
    ScriptedHost host;
    tolvane::RunRename(Form(), host);
    EXPECT_EQ(photos.Names(), (Names{"T_a1.jpg", "album", "hidden.jpg", "system.jpg"}));
    EXPECT_EQ(photos.Read("T_a1.jpg").value_or(""), "content of a.jpg");
    EXPECT_EQ(photos.Read("hidden.jpg").value_or(""), "content of hidden.jpg");
    EXPECT_EQ(photos.Read("system.jpg").value_or(""), "content of system.jpg");
}

TEST_F(RunUndoTest, ATakenNameGivesANumberedOneAndNoFileIsReplaced) {
    Files({"a.jpg"});
    // A folder holds the new name: not a file of the run, and never replaced.
    ASSERT_TRUE(photos.MakeFolder("T_a1.jpg"));
    ScriptedHost host;
    tolvane::RunRename(Form(), host);
    EXPECT_EQ(photos.Names(), (Names{"T_a1 (2).jpg", "T_a1.jpg"}));
    EXPECT_EQ(photos.Read("T_a1 (2).jpg").value_or(""), "content of a.jpg");
}

TEST_F(RunUndoTest, ANameTheRunFreesIsTakenByTheFileItsNumberNames) {
    // Renumbered from 2 without the current name: bill-3 moves first, so that each file gets the
    // name its number says.
    Files({"bill-1.jpg", "bill-2.jpg", "bill-3.jpg"});
    tolvane::FormFields form = Form();
    form.bUseCurrentName = 0;
    form.strPrefix = "bill-";
    form.strStartNumber = "2";
    ScriptedHost host;
    tolvane::RunRename(form, host);
    ExpectContents(
        {{"bill-2.jpg", "bill-1.jpg"}, {"bill-3.jpg", "bill-2.jpg"}, {"bill-4.jpg", "bill-3.jpg"}});
    ScriptedHost undo;
    tolvane::undo::UndoLastRun(undo);
    ExpectContents(
        {{"bill-1.jpg", "bill-1.jpg"}, {"bill-2.jpg", "bill-2.jpg"}, {"bill-3.jpg", "bill-3.jpg"}});
}

TEST_F(RunUndoTest, AChangeOfCaseAloneOnAFolderThatIgnoresCase) {
    Files({"Trip.JPG", "Beach.JPG"});
    tolvane::FormFields form = Form();
    form.bAutoNumber = 0;
    form.strPrefix = "";
    form.bNameLower = 1;
    form.bExtLower = 1;
    ScriptedHost host;
    tolvane::RunRename(form, host);
    ExpectContents({{"beach.jpg", "Beach.JPG"}, {"trip.jpg", "Trip.JPG"}});
    ScriptedHost undo;
    tolvane::undo::UndoLastRun(undo);
    ExpectContents({{"Beach.JPG", "Beach.JPG"}, {"Trip.JPG", "Trip.JPG"}});
}

TEST_F(RunUndoTest, AFolderPastMaxPathIsRenamedAndTakenBack) {
    std::string deep;
    for (int i = 0; i < 6; ++i) {
        deep += (deep.empty() ? "" : "\\") + std::string(50, static_cast<char>('a' + i));
        ASSERT_TRUE(photos.MakeFolder(deep));
    }
    ASSERT_GT((photos / deep).size(), 260u);
    ASSERT_TRUE(photos.Write(deep + "\\x.jpg", "content of x.jpg"));
    tolvane::FormFields form = Form();
    form.strFolder = CString(photos / deep);
    ScriptedHost host;
    tolvane::RunRename(form, host);
    EXPECT_EQ(photos.Names(deep), (Names{"T_x1.jpg"}));
    EXPECT_EQ(photos.Read(deep + "\\T_x1.jpg").value_or(""), "content of x.jpg");
    ScriptedHost undo;
    tolvane::undo::UndoLastRun(undo);
    EXPECT_EQ(photos.Names(deep), (Names{"x.jpg"}));
}

TEST_F(RunUndoTest, APieceWithAFolderSeparatorIsRefusedAndADotHidesNothing) {
    Files({"a.jpg"});
    for (const char* prefix : {"x\\", "x/"}) {
        tolvane::FormFields form = Form();
        form.strPrefix = prefix;
        ScriptedHost host;
        tolvane::RunRename(form, host);
        EXPECT_EQ(host.texts(HostCall::Tell),
                  (std::vector<std::string>{"The prefix may not contain \"\\\" or \"/\": a file "
                                            "name cannot hold the folder separator. Nothing was "
                                            "renamed."}))
            << prefix;
        EXPECT_EQ(photos.Names(), (Names{"a.jpg"}));
    }
    // Windows hides a file by its attribute alone: a name that begins with "." is in view.
    tolvane::FormFields form = Form();
    form.strPrefix = ".";
    ScriptedHost host;
    tolvane::RunRename(form, host);
    ExpectContents({{".a1.jpg", "a.jpg"}});
}

// A run killed as a crash would kill it (TerminateProcess) after some of its renames, at a count
// of renames or at a moment, and the question at the next start: Yes takes every file back to its
// old name; No keeps what was done, every file under one name, none lost.
TEST_F(RunUndoTest, ARunKilledIsTakenBackOrKeptAtTheNextStart) {
    constexpr int kFiles = 300;
    std::map<std::string, std::string> originals;
    for (int i = 1; i <= kFiles; ++i) {
        const std::string name = "IMG_" + std::to_string(i) + ".JPG";
        originals[name] = name;
    }
    std::mt19937 rnd(std::random_device{}());
    const struct {
        int nPauseAfter; // 0: killed at a moment after the confirmation
        bool bYes;
    } kills[] = {{1, true}, {150, true}, {0, true}, {1, false}, {150, false}, {0, false}};
    for (const auto& kill : kills) {
        SCOPED_TRACE("pause after " + std::to_string(kill.nPauseAfter) +
                     (kill.bYes ? ", Yes" : ", No"));
        ScratchFolder folder;
        for (const auto& [name, old] : originals) {
            ASSERT_TRUE(folder.Write(name, "content of " + name));
        }
        ChildProcess driver(L"\"" + tolvane::test::ProgramBesideThisOne(L"tolvane_run_driver.exe") +
                            L"\" \"" + tolvane::test::Extended(folder.Path()).substr(4) +
                            L"\" K_ " + std::to_wstring(kill.nPauseAfter));
        ASSERT_TRUE(driver.Started());
        std::string line = driver.ReadLine();
        EXPECT_EQ(line.rfind("ASKED Total files to rename: ", 0), 0u) << line;
        if (kill.nPauseAfter > 0) {
            line = driver.ReadLine();
            ASSERT_EQ(line, "PAUSED");
        } else {
            std::this_thread::sleep_for(
                std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 40)(rnd)));
        }
        driver.Terminate();
        driver.Wait();

        const Names left = folder.Names();
        const bool bAnyRenamed = std::any_of(left.begin(), left.end(), [&](const std::string& n) {
            return originals.count(n) == 0;
        });
        ScriptedHost host(std::deque<bool>{kill.bYes});
        tolvane::undo::RecoverCutShortRun(host);
        const std::vector<std::string> asked = host.texts(HostCall::YesNo);
        if (bAnyRenamed || kill.nPauseAfter > 0) {
            ASSERT_FALSE(asked.empty()) << "no question after the kill";
            EXPECT_EQ(asked[0].rfind("The last rename did not finish: ", 0), 0u) << asked[0];
        }
        const Names after = folder.Names();
        if (kill.bYes) {
            Names expected;
            for (const auto& [name, old] : originals) {
                expected.push_back(name);
            }
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(after, expected);
        } else {
            EXPECT_EQ(after.size(), originals.size());
        }
        // Every file is there once, with its own content, under its old name or the run's.
        std::multiset<std::string> contents;
        for (const std::string& name : after) {
            contents.insert(folder.Read(name).value_or("(unreadable " + name + ")"));
            EXPECT_TRUE(originals.count(name) == 1 || name.rfind("K_IMG_", 0) == 0) << name;
        }
        std::multiset<std::string> expected;
        for (const auto& [name, old] : originals) {
            expected.insert("content of " + name);
        }
        EXPECT_EQ(contents, expected);
        // The question is asked once: the run is settled.
        ScriptedHost again;
        tolvane::undo::RecoverCutShortRun(again);
        EXPECT_TRUE(again.texts(HostCall::YesNo).empty());
    }
}

} // namespace
