// The run without a dialog: the engine's run on a value of the form's fields, with a scripted
// host that answers its questions and records what it was told, on real folders.
#include "engine/FormFields.h"
#include "engine/RenameRun.h"
#include "engine/UndoRun.h"
#include "support/Fixtures.h"
#include "support/Hosts.h"
#include "support/UndoQuestion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

using tolvane::test::HostCall;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScriptedHost;
using tolvane::test::TempFolder;

namespace {

constexpr const char* kNoUndo = "Undo will not be available for this rename: ";

class RunHostTest : public ::testing::Test {
protected:
    // Prefix "T_", the current name, numbers from 1, all files of the work folder.
    tolvane::FormFields Form() const {
        tolvane::FormFields form;
        form.bAutoNumber = 1;
        form.bUseCurrentName = 1;
        form.strFolder = CString(work.path());
        form.strPrefix = "T_";
        form.strStartNumber = "1";
        form.nFileScope = 0;
        return form;
    }

    void Files(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            work.write(name, "content of " + name);
        }
    }

    ScopedConfigHome home;
    TempFolder work;
};

TEST_F(RunHostTest, ARunLeavesItsNumbersAndCurrentNameAsAValue) {
    Files({"a.jpg", "b.jpg", "c.jpg"});
    ScriptedHost host;
    const tolvane::RunLeftover left = tolvane::RunRename(Form(), host);
    EXPECT_EQ(work.names(), (std::vector<std::string>{"T_a1.jpg", "T_b2.jpg", "T_c3.jpg"}));
    ASSERT_TRUE(left.nNextNumber && left.nNumberLimit && left.strCurrentName);
    EXPECT_EQ(*left.nNextNumber, 4);
    EXPECT_EQ(*left.nNumberLimit, 4);
    EXPECT_EQ(left.strCurrentName->str(), "c");
    ASSERT_TRUE(left.strPrefix);
    EXPECT_EQ(left.strPrefix->str(), "T_");
    EXPECT_FALSE(left.bListedScope);
    ASSERT_TRUE(left.bCanUndo);
    EXPECT_TRUE(*left.bCanUndo);
    // The confirmation, offering the plan; nothing else was asked or told.
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_EQ(host.events()[0].call, HostCall::YesNo);
    EXPECT_TRUE(host.events()[0].bDetails);
    EXPECT_EQ(host.endSounds(), 1);
    EXPECT_FALSE(host.progressShown());
    EXPECT_EQ(host.progress(), 3);
    EXPECT_EQ(host.waitDepth(), 0);
    // What the host was handed last is what the run returned.
    ASSERT_TRUE(host.leftover().nNextNumber);
    EXPECT_EQ(*host.leftover().nNextNumber, 4);
}

TEST_F(RunHostTest, NoToTheConfirmationLeavesTheNumbersTheRunSetAndRenamesNothing) {
    Files({"a.jpg", "b.jpg"});
    tolvane::FormFields form = Form();
    form.strStartNumber = "7";
    form.strPrefix = "  T_ ";
    ScriptedHost host({false});
    const tolvane::RunLeftover left = tolvane::RunRename(form, host);
    EXPECT_EQ(work.names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    ASSERT_TRUE(left.nNextNumber && left.nNumberLimit && left.strCurrentName);
    EXPECT_EQ(*left.nNextNumber, 7);
    EXPECT_EQ(*left.nNumberLimit, 9);
    EXPECT_EQ(left.strCurrentName->str(), "Current_Filename");
    EXPECT_FALSE(left.strPrefix) << "the pieces are trimmed only once a file had its name";
    EXPECT_FALSE(left.bCanUndo);
    EXPECT_EQ(host.texts(HostCall::YesNo),
              std::vector<std::string>{"Total files to rename: 2    Folder: " + work.path() +
                                       "     New name format:   T_  + Current_Filename + 7\n"
                                       "       Begin renaming?"});
    EXPECT_EQ(host.endSounds(), 0);
}

// A file taken away after the run read the folder fails its rename; the run asks through the
// host, and goes on after OK or stops after Cancel.
TEST_F(RunHostTest, TheFailureQuestionIsAnsweredThroughTheHost) {
    struct Case {
        const char* title;
        bool bGoOn;
        std::vector<std::string> names; // afterwards
        std::vector<std::string> told;
        int nNextNumber;
        std::string current;
    };
    const Case cases[] = {
        {"OK goes on", true, {"T_a1.jpg", "T_c3.jpg"}, {}, 4, "c"},
        {"Cancel stops", false, {"T_a1.jpg", "c.jpg"}, {"Aborted!"}, 3, "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        TempFolder folder(work.path());
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            folder.write(name, name);
        }
        tolvane::FormFields form = Form();
        form.strFolder = CString(folder.path());
        ScriptedHost host({true, c.bGoOn});
        host.OnRenamingStarts([&] { std::remove(folder.file("b.jpg").c_str()); });
        const tolvane::RunLeftover left = tolvane::RunRename(form, host);
        EXPECT_EQ(folder.names(), c.names);
        const std::vector<std::string> failures = host.texts(HostCall::Failure);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].rfind(
                      "Cannot rename \"b.jpg\" to \"T_b2.jpg\" in " + folder.path() + ":\n", 0),
                  0u)
            << failures[0];
        EXPECT_EQ(host.texts(HostCall::Tell), c.told);
        ASSERT_TRUE(left.nNextNumber && left.strCurrentName);
        EXPECT_EQ(*left.nNextNumber, c.nNextNumber);
        EXPECT_EQ(left.strCurrentName->str(), c.current);
        EXPECT_EQ(host.endSounds(), c.bGoOn ? 1 : 0);
    }
}

TEST_F(RunHostTest, UndoWillNotBeAvailableIsToldThroughTheHost) {
    Files({"a.jpg", "b.jpg"});
    TempFolder scratch;
    scratch.write("home-is-a-file");
    setenv("XDG_STATE_HOME", scratch.file("home-is-a-file/state").c_str(), 1);
    ScriptedHost host;
    const tolvane::RunLeftover left = tolvane::RunRename(Form(), host);
    setenv("XDG_STATE_HOME", home.stateHome().c_str(), 1);
    EXPECT_EQ(work.names(), (std::vector<std::string>{"T_a1.jpg", "T_b2.jpg"}));
    const std::vector<std::string> told = host.texts(HostCall::Tell);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind(kNoUndo, 0), 0u) << told[0];
    ASSERT_TRUE(left.bCanUndo);
    EXPECT_FALSE(*left.bCanUndo);
}

TEST_F(RunHostTest, TheDriveRuleSwitchesTheScopeInTheLeftover) {
    ScriptedHost host;
    tolvane::FormFields form = Form();
    form.strFolder = "/";
    form.extensionItems = {"no-such-extension-here"};
    const tolvane::RunLeftover left = tolvane::RunRename(form, host);
    EXPECT_TRUE(left.bListedScope);
    EXPECT_EQ(host.texts(HostCall::Tell),
              (std::vector<std::string>{
                  "For safety you may not rename all files, only selected files, on a drive path!",
                  "There are no selected files to rename?"}));
}

TEST_F(RunHostTest, TheRefusalsAreToldBeforeAnythingIsRead) {
    tolvane::FormFields form = Form();
    form.strPrefix = ".";
    form.strFolder = "/no/such/folder";
    ScriptedHost host;
    const tolvane::RunLeftover left = tolvane::RunRename(form, host);
    ASSERT_EQ(host.events().size(), 1u);
    EXPECT_EQ(host.events()[0].call, HostCall::Tell);
    EXPECT_EQ(host.events()[0].text.rfind("The prefix may not begin with \".\"", 0), 0u);
    EXPECT_FALSE(left.nNextNumber);
    EXPECT_EQ(host.waitDepth(), 0);
}

// Undo and the recovery ask and tell through the host as well.
TEST_F(RunHostTest, UndoAsksAndTellsThroughTheHost) {
    Files({"a.jpg", "b.jpg"});
    {
        ScriptedHost nothing;
        tolvane::undo::UndoLastRun(nothing);
        EXPECT_EQ(nothing.texts(HostCall::Tell),
                  std::vector<std::string>{"There is no rename to undo."});
        EXPECT_EQ(nothing.waitDepth(), 0);
    }
    ScriptedHost run;
    tolvane::RunRename(Form(), run);
    ASSERT_EQ(work.names(), (std::vector<std::string>{"T_a1.jpg", "T_b2.jpg"}));
    EXPECT_TRUE(tolvane::undo::CanUndoLastRun());

    // Nothing was cut short: the recovery asks nothing.
    ScriptedHost recovery;
    tolvane::undo::RecoverCutShortRun(recovery);
    EXPECT_TRUE(recovery.events().empty());

    // No to the question changes nothing.
    ScriptedHost no({false});
    tolvane::undo::UndoLastRun(no);
    ASSERT_EQ(no.texts(HostCall::YesNo).size(), 1u);
    EXPECT_TRUE(no.texts(HostCall::Tell).empty());
    EXPECT_EQ(work.names(), (std::vector<std::string>{"T_a1.jpg", "T_b2.jpg"}));

    // The look before the question and the renames back are shown as runs are.
    EXPECT_EQ(no.runKinds(), std::vector<tolvane::RunKind>{tolvane::RunKind::UndoLook});

    ScriptedHost yes({true});
    const std::string question = tolvane::test::UndoQuestionFor(work.path(), 2);
    tolvane::undo::UndoLastRun(yes);
    const std::vector<std::string> questions = yes.texts(HostCall::YesNo);
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], question);
    EXPECT_EQ(yes.runKinds(),
              (std::vector<tolvane::RunKind>{tolvane::RunKind::UndoLook, tolvane::RunKind::Undo}));
    const std::vector<std::string> told = yes.texts(HostCall::Tell);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("2 files got their old names back in ", 0), 0u) << told[0];
    EXPECT_EQ(work.names(), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(yes.waitDepth(), 0);
    EXPECT_FALSE(tolvane::undo::CanUndoLastRun());
}

// A person who asks to stop a run of one kind after so many of its steps, and confirms it.
class StopsInKind : public ScriptedHost {
public:
    StopsInKind(tolvane::RunKind kind, int nSteps) : m_kind(kind), m_nSteps(nSteps) {}
    void BeginRun(int nCount, tolvane::RunKind kind) override {
        ScriptedHost::BeginRun(nCount, kind);
        m_current = kind;
        m_nTaken = 0;
    }
    bool AdvanceRun(int nSteps) override {
        ScriptedHost::AdvanceRun(nSteps);
        m_nTaken += nSteps;
        return m_current != m_kind || m_nTaken <= m_nSteps;
    }

private:
    tolvane::RunKind m_kind;
    int m_nSteps;
    tolvane::RunKind m_current = tolvane::RunKind::Rename;
    int m_nTaken = 0;
};

// Undo stopped in its look at the folder does nothing; stopped in its renames back, it leaves
// the rest with the run's names. Either way the run stays offered, and the next Undo takes back
// what is left.
TEST_F(RunHostTest, UndoStoppedLeavesTheRunOfferedForTheRest) {
    using tolvane::RunKind;
    const struct {
        const char* name;
        RunKind kind;
        std::vector<std::string> told; // "$" stands for the folder
        std::vector<std::string> names;
    } rows[] = {
        {"in the look",
         RunKind::UndoLook,
         {"Undo was stopped before any file got its old name back."},
         {"T_a1.jpg", "T_b2.jpg", "T_c3.jpg"}},
        {"in the renames back",
         RunKind::Undo,
         {"1 file got its old name back in $.\nUndo was stopped: 2 files keep their new names, "
          "and Undo can take them back."},
         {"T_b2.jpg", "T_c3.jpg", "a.jpg"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TempFolder folder;
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
            folder.write(name);
        }
        tolvane::FormFields form = Form();
        form.strFolder = folder.cpath();
        ScriptedHost run;
        tolvane::RunRename(form, run);
        ASSERT_EQ(folder.names(), (std::vector<std::string>{"T_a1.jpg", "T_b2.jpg", "T_c3.jpg"}));

        StopsInKind stopping(row.kind, 1);
        tolvane::undo::UndoLastRun(stopping);
        std::vector<std::string> told;
        for (const std::string& text : row.told) {
            std::string expanded;
            for (char ch : text) {
                expanded += ch == '$' ? folder.path() : std::string(1, ch);
            }
            told.push_back(expanded);
        }
        EXPECT_EQ(stopping.texts(HostCall::Tell), told);
        EXPECT_EQ(stopping.texts(HostCall::YesNo).size(), row.kind == RunKind::Undo ? 1u : 0u);
        EXPECT_EQ(folder.names(), row.names);
        EXPECT_EQ(stopping.waitDepth(), 0);
        EXPECT_TRUE(tolvane::undo::CanUndoLastRun());

        ScriptedHost rest({true});
        tolvane::undo::UndoLastRun(rest);
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_FALSE(tolvane::undo::CanUndoLastRun());
    }
}

} // namespace
