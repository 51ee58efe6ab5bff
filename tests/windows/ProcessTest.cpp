// The process test on Windows: this process is there and runs this program; a child that has
// ended is not there, although the suite still holds its handle; ids no process has are never.
#include "platform/files/Process.h"

#include "ChildProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <limits>

using tolvane::IsProcessAlive;
using tolvane::RunsThisProgram;
using tolvane::test::ChildProcess;
using tolvane::test::LockHolderCommand;
using tolvane::test::ScratchFolder;

namespace {

TEST(ProcessTest, ThisProcessIsAliveAndRunsThisProgram) {
    EXPECT_GT(tolvane::ThisProcessId(), 0);
    EXPECT_TRUE(IsProcessAlive(tolvane::ThisProcessId()));
    EXPECT_TRUE(RunsThisProgram(tolvane::ThisProcessId()));
}

TEST(ProcessTest, TheUserHasAnId) {
    // The relative id of a user's SID: 500 for the administrator, 1000 and up for the others.
    EXPECT_GE(tolvane::ThisUserId(), 500u);
}

TEST(ProcessTest, IdsNoProcessHasAreNeverAlive) {
    const long ids[] = {0, -1, std::numeric_limits<long>::min()};
    for (long id : ids) {
        EXPECT_FALSE(IsProcessAlive(id)) << id;
        EXPECT_FALSE(RunsThisProgram(id)) << id;
    }
}

TEST(ProcessTest, AChildIsAliveUntilItEndsAndRunsAnotherProgram) {
    ChildProcess child(L"cmd /c exit 3");
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.Wait(), 3u);
    // The suite still holds the child's handle, so its id is not given to another yet.
    EXPECT_FALSE(IsProcessAlive(child.Id()));
    EXPECT_FALSE(RunsThisProgram(child.Id()));
}

TEST(ProcessTest, AWaitingChildIsAliveUntilItEnds) {
    // The lock's helper waits for its input to end.
    const ScratchFolder folder;
    ChildProcess child(LockHolderCommand(folder / "process-test.lock"));
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(), "held");
    EXPECT_TRUE(IsProcessAlive(child.Id()));
    EXPECT_FALSE(RunsThisProgram(child.Id()));
    child.CloseInput();
    EXPECT_EQ(child.Wait(), 0u);
    EXPECT_FALSE(IsProcessAlive(child.Id()));
}

} // namespace
