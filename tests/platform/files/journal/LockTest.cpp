// The lock of the runs: one holder at a time, within one process as across processes, free
// again once its holder is gone, however it went; and a writer that will not begin without it.
#include "JournalSupport.h"

#include "platform/files/journal/Store.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane::journal;
using namespace tolvane::journal::test;
using tolvane::test::ScopedConfigHome;

namespace {

class JournalLockTest : public ::testing::Test {
protected:
    ScopedConfigHome home;
};

TEST_F(JournalLockTest, ASecondHolderInTheSameProcessIsRefused) {
    EXPECT_FALSE(IsLockTakenNow());
    RunLock first;
    ASSERT_TRUE(first.IsHeld()) << first.LastError().words;
    EXPECT_TRUE(IsLockTakenNow());
    {
        RunLock second;
        EXPECT_FALSE(second.IsHeld());
        EXPECT_EQ(second.LastError().code, JournalError::Busy);
        EXPECT_FALSE(second.LastError().words.empty());
        Writer writer;
        EXPECT_EQ(writer.Begin(StartOf("/p", 1), second).code, JournalError::NotLocked);
    }
    // Moved, it is still held, once.
    RunLock moved = std::move(first);
    EXPECT_TRUE(moved.IsHeld());
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(RunLock().IsHeld());
    moved.Release();
    EXPECT_FALSE(IsLockTakenNow());
    RunLock third;
    EXPECT_TRUE(third.IsHeld()) << third.LastError().words;
    struct stat st;
    ASSERT_EQ(stat((StateFolder() + "/lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A child process takes the lock and is killed holding it: while it lives the lock is taken,
// and once it is gone the lock is free, without anyone cleaning up after it.
TEST_F(JournalLockTest, IsFreeOnceItsHolderIsKilled) {
    int ready[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        RunLock lock;
        const char held = lock.IsHeld() ? '1' : '0';
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }
    close(ready[1]);
    char held = '\0';
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    EXPECT_EQ(held, '1') << "the child could not take the lock";
    EXPECT_TRUE(IsLockTakenNow());
    {
        RunLock mine;
        EXPECT_FALSE(mine.IsHeld());
        EXPECT_EQ(mine.LastError().code, JournalError::Busy);
    }
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_FALSE(IsLockTakenNow());
    RunLock mine;
    EXPECT_TRUE(mine.IsHeld()) << mine.LastError().words;
}

TEST_F(JournalLockTest, ALockFileThatIsNotOursIsNotUsed) {
    ASSERT_FALSE(MakeStateFolder());
    const std::string path = StateFolder() + "/lock";
    const struct {
        const char* what;
        std::function<bool()> make;
    } cases[] = {
        {"a symbolic link", [&] { return symlink("elsewhere", path.c_str()) == 0; }},
        {"open to others",
         [&] {
             int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
             return fd >= 0 && fchmod(fd, 0666) == 0 && close(fd) == 0;
         }},
        {"a folder", [&] { return mkdir(path.c_str(), 0700) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        RunLock lock;
        EXPECT_FALSE(lock.IsHeld());
        EXPECT_TRUE(lock.LastError().code);
        EXPECT_NE(lock.LastError().code, JournalError::Busy);
        EXPECT_FALSE(lock.LastError().words.empty());
        ASSERT_EQ(remove(path.c_str()), 0);
    }
}

} // namespace
