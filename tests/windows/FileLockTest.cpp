// The lock between processes on Windows: a child that holds it refuses the suite, which takes
// it once the child has ended, by its own end or killed as a crash would kill it; and two
// takers within one process keep each other out as two processes do.
#include "platform/files/FileLock.h"

#include "ChildProcess.h"
#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using tolvane::FileLock;
using tolvane::test::ChildProcess;
using tolvane::test::LockHolderCommand;
using tolvane::test::ScratchFolder;

namespace {

struct ChildEnd {
    const char* name;
    std::function<void(ChildProcess&)> end;
};

const ChildEnd kChildEnds[] = {
    {"ends on its own",
     [](ChildProcess& child) {
         child.CloseInput();
         EXPECT_EQ(child.Wait(), 0u);
     }},
    {"killed with TerminateProcess", [](ChildProcess& child) { child.Terminate(); }},
};

TEST(FileLockTest, AChildHoldsItUntilItEnds) {
    for (const ChildEnd& end : kChildEnds) {
        SCOPED_TRACE(end.name);
        const ScratchFolder folder;
        const std::string path = folder / "runs.lock";
        ChildProcess child(LockHolderCommand(path));
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.ReadLine(), "held");

        EXPECT_TRUE(FileLock::IsTaken(path));
        tolvane::Expected<FileLock> refused = FileLock::Take(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, std::errc::resource_unavailable_try_again);
        EXPECT_NE(refused.error().Words().find(path), std::string::npos) << refused.error().Words();

        end.end(child);
        EXPECT_FALSE(FileLock::IsTaken(path));
        tolvane::Expected<FileLock> taken = FileLock::Take(path);
        ASSERT_TRUE(taken) << taken.error().Words();
        EXPECT_TRUE(taken->IsHeld());
    }
}

TEST(FileLockTest, TheSuiteRefusesAChildWhileItHoldsIt) {
    const ScratchFolder folder;
    const std::string path = folder / "runs.lock";
    tolvane::Expected<FileLock> lock = FileLock::Take(path);
    ASSERT_TRUE(lock) << lock.error().Words();
    ChildProcess child(LockHolderCommand(path));
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine().rfind("refused ", 0), 0u);
    child.CloseInput();
    EXPECT_EQ(child.Wait(), 1u);
}

TEST(FileLockTest, TwoTakersInOneProcessKeepEachOtherOut) {
    const ScratchFolder folder;
    const std::string path = folder / "runs.lock";
    EXPECT_FALSE(FileLock::IsTaken(path)) << "no file, no holder";
    tolvane::Expected<FileLock> first = FileLock::Take(path);
    ASSERT_TRUE(first) << first.error().Words();
    EXPECT_TRUE(FileLock::IsTaken(path));
    EXPECT_FALSE(FileLock::Take(path));

    FileLock moved = std::move(*first);
    EXPECT_TRUE(moved.IsHeld());
    EXPECT_FALSE(first->IsHeld());
    EXPECT_FALSE(FileLock::Take(path)) << "the lock went with the move";
    moved.Release();
    EXPECT_FALSE(moved.IsHeld());
    EXPECT_FALSE(FileLock::IsTaken(path));
    EXPECT_TRUE(FileLock::Take(path));
}

TEST(FileLockTest, AFolderThatIsNotThereIsTheSystemsError) {
    const ScratchFolder folder;
    const std::string path = folder / "gone\\runs.lock";
    tolvane::Expected<FileLock> lock = FileLock::Take(path);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, std::errc::no_such_file_or_directory);
    EXPECT_NE(lock.error().Words().find(path), std::string::npos) << lock.error().Words();
}

} // namespace
