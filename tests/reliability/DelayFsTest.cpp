// The delayed share the kill tests and the benchmark use must behave like the folder it shows,
// or what they find on it would be the passthrough's doing: a rename that refuses to replace
// refuses through it, a swap swaps, hard links keep their count, inode numbers are the
// folder's own, and what is written reads back.
#include "ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace tolvane::reliability;

namespace {

// Tests act through the share and check in the folder behind it, or the other way to compare both.
// Each test has a mount of its own, so no names are left from another.
class DelayFsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFs = std::make_unique<ScratchFileSystem>(ScratchFileSystem::Kind::Delayed, 0);
        if (!m_pFs->mounted()) {
            // A skip in SetUp keeps the test's body from running, so the tests can use m_pFs
            // without asking whether it is mounted.
            GTEST_SKIP() << m_pFs->why();
        }
    }

    // A path through the share, and the same entry in the folder it shows.
    std::string shared(const std::string& name) const { return m_pFs->path() + "/" + name; }
    std::string backing(const std::string& name) const { return m_pFs->backing() + "/" + name; }

    static void Write(const std::string& path, const std::string& content) {
        FILE* pFile = std::fopen(path.c_str(), "wb");
        ASSERT_NE(pFile, nullptr) << path << ": " << strerror(errno);
        EXPECT_EQ(std::fwrite(content.data(), 1, content.size(), pFile), content.size());
        // fwrite may only fill a buffer; closing writes it out, so a failed write can first show
        // here.
        EXPECT_EQ(std::fclose(pFile), 0);
    }

    // Calls the kernel directly, so the flags are handed on as they are and the refusal comes back
    // as -1 with errno set.
    static int Rename2(const std::string& from, const std::string& to, unsigned flags) {
        return static_cast<int>(
            syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags));
    }

    std::unique_ptr<ScratchFileSystem> m_pFs;
};

TEST_F(DelayFsTest, WhatIsWrittenReadsBackThroughItAndInTheFolder) {
    // Larger than a memory page, so it takes more than one piece to carry; the "end" added below
    // shows that the last piece arrived in its place.
    const std::string content(100000, 'x');
    Write(shared("a.txt"), content + "end");
    EXPECT_EQ(FilesIn(m_pFs->path()),
              (std::map<std::string, std::string>{{"a.txt", content + "end"}}));
    EXPECT_EQ(FilesIn(m_pFs->backing()), FilesIn(m_pFs->path()));
    // Cut short and given times of its own, in the folder too.
    ASSERT_EQ(truncate(shared("a.txt").c_str(), 3), 0) << strerror(errno);
    // The first entry is the time of access, the second that of change. The 500 nanoseconds show
    // that times are not rounded to seconds on the way.
    const timespec times[2] = {{1000000000, 0}, {1000000001, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, shared("a.txt").c_str(), times, 0), 0) << strerror(errno);
    struct stat st {};
    // Asked of the folder itself, so the answer cannot come from what the mount remembers.
    ASSERT_EQ(stat(backing("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(st.st_mtim.tv_sec, 1000000001);
    EXPECT_EQ(st.st_mtim.tv_nsec, 500);
    EXPECT_EQ(FilesIn(m_pFs->path()), (std::map<std::string, std::string>{{"a.txt", "xxx"}}));
}

TEST_F(DelayFsTest, NoReplaceRenameOntoATakenNameFailsAndLeavesBoth) {
    Write(shared("a.txt"), "first");
    Write(shared("b.txt"), "second");
    // Cleared so that an EEXIST left from an earlier call cannot pass for this one.
    errno = 0;
    EXPECT_EQ(Rename2(shared("a.txt"), shared("b.txt"), RENAME_NOREPLACE), -1);
    EXPECT_EQ(errno, EEXIST);
    const std::map<std::string, std::string> both{{"a.txt", "first"}, {"b.txt", "second"}};
    EXPECT_EQ(FilesIn(m_pFs->path()), both);
    EXPECT_EQ(FilesIn(m_pFs->backing()), both);
    // And to a free name it renames.
    EXPECT_EQ(Rename2(shared("a.txt"), shared("c.txt"), RENAME_NOREPLACE), 0) << strerror(errno);
    // "first" went along to c.txt, and b.txt, refused as a target before, is untouched.
    EXPECT_EQ(FilesIn(m_pFs->backing()),
              (std::map<std::string, std::string>{{"b.txt", "second"}, {"c.txt", "first"}}));
}

TEST_F(DelayFsTest, ExchangeSwapsTheTwoNames) {
    Write(shared("a.txt"), "first");
    Write(shared("b.txt"), "second");
    // Both names exist before and after, and only the contents they lead to change places.
    ASSERT_EQ(Rename2(shared("a.txt"), shared("b.txt"), RENAME_EXCHANGE), 0) << strerror(errno);
    EXPECT_EQ(FilesIn(m_pFs->path()),
              (std::map<std::string, std::string>{{"a.txt", "second"}, {"b.txt", "first"}}));
}

TEST_F(DelayFsTest, HardLinkKeepsItsCountAndTheFolderInodeNumbers) {
    Write(shared("a.txt"), "linked");
    ASSERT_EQ(link(shared("a.txt").c_str(), shared("b.txt").c_str()), 0) << strerror(errno);
    struct stat a {
    }, b{}, real{};
    ASSERT_EQ(lstat(shared("a.txt").c_str(), &a), 0);
    ASSERT_EQ(lstat(shared("b.txt").c_str(), &b), 0);
    ASSERT_EQ(lstat(backing("a.txt").c_str(), &real), 0);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(b.st_nlink, 2u);
    // Equal to the number seen in the folder, so the share passes inode numbers on and does not
    // make up its own.
    EXPECT_EQ(a.st_ino, real.st_ino);
    EXPECT_EQ(b.st_ino, real.st_ino);
    // The listing gives the same numbers.
    EXPECT_EQ(InodesIn(m_pFs->path()), InodesIn(m_pFs->backing()));
    ASSERT_EQ(unlink(shared("a.txt").c_str()), 0);
    // Asked again through the share: a remembered count would still say 2 after one of the two
    // names is gone.
    ASSERT_EQ(lstat(shared("b.txt").c_str(), &b), 0);
    EXPECT_EQ(b.st_nlink, 1u);
    EXPECT_EQ(FilesIn(m_pFs->backing()), (std::map<std::string, std::string>{{"b.txt", "linked"}}));
}

TEST_F(DelayFsTest, FoldersAndSymbolicLinksPassThrough) {
    // 0750 has no bit that the common umask 022 would take away, so the mode can be compared
    // exactly below.
    ASSERT_EQ(mkdir(shared("sub").c_str(), 0750), 0) << strerror(errno);
    ASSERT_EQ(symlink("sub", shared("to-sub").c_str()), 0) << strerror(errno);
    Write(shared("sub/inner.txt"), "inside");
    // Each node is a kind and its content: a folder has none, a file its bytes, a symbolic link
    // the text of its target.
    EXPECT_EQ(Photograph(m_pFs->path()),
              (std::map<std::string, Node>{{"sub", {'d', {}}},
                                           {"sub/inner.txt", {'f', "inside"}},
                                           {"to-sub", {'l', "sub"}}}));
    struct stat st {};
    ASSERT_EQ(stat(backing("sub").c_str(), &st), 0);
    // The mask drops the bits for the file type and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0750u);
    EXPECT_EQ(rmdir(shared("sub").c_str()), -1) << "a folder that holds a file";
    // The reason must come through unchanged, not just the failure; it is read before another call
    // can overwrite it.
    EXPECT_EQ(errno, ENOTEMPTY);
    ASSERT_EQ(unlink(shared("sub/inner.txt").c_str()), 0);
    EXPECT_EQ(rmdir(shared("sub").c_str()), 0) << strerror(errno);
    // The link stays although its target is gone, since removing a folder does not touch links to
    // it.
    EXPECT_EQ(Photograph(m_pFs->backing()),
              (std::map<std::string, Node>{{"to-sub", {'l', "sub"}}}));
}

} // namespace
