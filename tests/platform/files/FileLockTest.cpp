// The lock between processes on Linux: one holder at a time, within one process as across
// processes, free again once its holder is gone however it went, and its file the user's alone.
#include "platform/files/FileLock.h"

#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using tolvane::FileLock;
using tolvane::test::TempFolder;

namespace {

TEST(FileLockTest, TwoTakersInOneProcessKeepEachOtherOut) {
    const TempFolder folder;
    const std::string path = folder.file("runs.lock");
    EXPECT_FALSE(FileLock::IsTaken(path)) << "no file, no holder";
    tolvane::Expected<FileLock> first = FileLock::Take(path);
    ASSERT_TRUE(first) << first.error().Words();
    EXPECT_TRUE(FileLock::IsTaken(path));
    tolvane::Expected<FileLock> second = FileLock::Take(path);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().code, std::errc::resource_unavailable_try_again);
    EXPECT_NE(second.error().Words().find(path), std::string::npos) << second.error().Words();

    FileLock moved = std::move(*first);
    EXPECT_TRUE(moved.IsHeld());
    EXPECT_FALSE(first->IsHeld());
    EXPECT_FALSE(FileLock::Take(path)) << "the lock went with the move";
    moved.Release();
    EXPECT_FALSE(moved.IsHeld());
    EXPECT_FALSE(FileLock::IsTaken(path));
    EXPECT_TRUE(FileLock::Take(path));

    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

struct ChildEnd {
    const char* name;
    std::function<void(pid_t child, int input)> end;
    bool bSignalled;
};

// The child holds the lock until its input ends, or until it is killed.
const ChildEnd kChildEnds[] = {
    {"ends on its own", [](pid_t, int input) { ::close(input); }, false},
    {"killed with SIGKILL", [](pid_t child, int) { ::kill(child, SIGKILL); }, true},
};

TEST(FileLockTest, AChildHoldsItUntilItEnds) {
    for (const ChildEnd& end : kChildEnds) {
        SCOPED_TRACE(end.name);
        const TempFolder folder;
        const std::string path = folder.file("runs.lock");
        int ready[2];
        int input[2];
        ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(input[1]);
            tolvane::Expected<FileLock> lock = FileLock::Take(path);
            const char held = lock ? '1' : '0';
            char c = 0;
            if (::write(ready[1], &held, 1) == 1) {
                while (::read(input[0], &c, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(input[0]);
        char held = '\0';
        ASSERT_EQ(::read(ready[0], &held, 1), 1);
        ::close(ready[0]);
        ASSERT_EQ(held, '1') << "the child could not take the lock";

        EXPECT_TRUE(FileLock::IsTaken(path));
        tolvane::Expected<FileLock> refused = FileLock::Take(path);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().code, std::errc::resource_unavailable_try_again);

        end.end(child, input[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(WIFSIGNALED(status), end.bSignalled);
        ::close(input[1]);
        EXPECT_FALSE(FileLock::IsTaken(path));
        tolvane::Expected<FileLock> taken = FileLock::Take(path);
        EXPECT_TRUE(taken) << taken.error().Words();
    }
}

TEST(FileLockTest, AFolderThatIsNotThereIsTheSystemsError) {
    const TempFolder folder;
    const std::string path = folder.file("gone/runs.lock");
    tolvane::Expected<FileLock> lock = FileLock::Take(path);
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().code, std::errc::no_such_file_or_directory);
    EXPECT_NE(lock.error().Words().find(path), std::string::npos) << lock.error().Words();
}

} // namespace
