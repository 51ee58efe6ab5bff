// This process and others by number: whether one is there, and whether it runs this program,
// on real child processes.
#include "platform/files/Process.h"

#include <gtest/gtest.h>

#include <climits>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process for the length of a test: a copy of this program waiting to be killed, or,
// with a program to run, that program once it has taken over the child.
class Child {
public:
    explicit Child(const char* pszProgram = nullptr) {
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            if (pszProgram) {
                ::execl(pszProgram, pszProgram, "60", static_cast<char*>(nullptr));
            }
            ::close(ready[1]); // this program, ready as it is
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        // The end of the pipe closes with the exec, or with the close above.
        char c;
        while (::read(ready[0], &c, 1) > 0) {
        }
        ::close(ready[0]);
    }
    ~Child() { End(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    long pid() const { return static_cast<long>(m_pid); }
    // Kills the child and waits for it, so that its number belongs to no process.
    void End() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

private:
    pid_t m_pid = -1;
};

TEST(ProcessTest, KnowsItsOwnNumbers) {
    EXPECT_EQ(tolvane::ThisProcessId(), static_cast<long>(::getpid()));
    EXPECT_EQ(tolvane::ThisUserId(), static_cast<std::uint32_t>(::geteuid()));
}

TEST(ProcessTest, AProcessIsAliveUntilItHasEnded) {
    Child child;
    ASSERT_GT(child.pid(), 0);
    const long ended = child.pid();
    EXPECT_TRUE(tolvane::IsProcessAlive(child.pid()));
    child.End();
    EXPECT_FALSE(tolvane::IsProcessAlive(ended));
    EXPECT_TRUE(tolvane::IsProcessAlive(tolvane::ThisProcessId()));
    EXPECT_TRUE(tolvane::IsProcessAlive(1)); // of another user when not run as root
}

TEST(ProcessTest, NoProcessHasANumberOutsideTheSystemsRange) {
    for (long pid : {0L, -1L, -static_cast<long>(::getpid()), static_cast<long>(INT_MAX) + 1,
                     static_cast<long>(::getpid()) + (1L << 32)}) {
        SCOPED_TRACE(pid);
        EXPECT_FALSE(tolvane::IsProcessAlive(pid));
    }
}

TEST(ProcessTest, TellsThisProgramFromAnother) {
    EXPECT_TRUE(tolvane::RunsThisProgram(tolvane::ThisProcessId()));
    Child copy;
    ASSERT_GT(copy.pid(), 0);
    EXPECT_TRUE(tolvane::RunsThisProgram(copy.pid()));
    Child other("/bin/sleep");
    ASSERT_GT(other.pid(), 0);
    EXPECT_TRUE(tolvane::IsProcessAlive(other.pid()));
    EXPECT_FALSE(tolvane::RunsThisProgram(other.pid()));
    const long ended = copy.pid();
    copy.End();
    EXPECT_FALSE(tolvane::RunsThisProgram(ended));
}

} // namespace
