// A file's identity on real files: one file under two names, two files, a link and what it
// points to, a file replaced under its name, and the identity of an open folder.
#include "platform/files/FileIdentity.h"
#include "platform/files/Clock.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using tolvane::FileIdentity;
using tolvane::test::TempFolder;

// Holds a temp folder and an open descriptor on it, through which the tests look names up.
class FileIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_fd = ::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(m_fd, 0);
    }
    void TearDown() override { ::close(m_fd); }
    // A true error code means failure, hence EXPECT_FALSE; the test then goes on with an empty
    // identity. The call needs its namespace, or this method's own name would hide the function.
    FileIdentity IdentityAt(const std::string& name) {
        FileIdentity identity;
        EXPECT_FALSE(tolvane::IdentityAt(m_fd, name, &identity)) << name;
        return identity;
    }

    // Made before SetUp() and destroyed after TearDown(), so the descriptor is closed before the
    // folder goes.
    TempFolder folder;
    int m_fd = -1;
};

TEST_F(FileIdentityTest, IsWhatStatSaysOfTheEntry) {
    folder.write("photo.jpg", "twelve bytes");
    struct stat st;
    ASSERT_EQ(::lstat(folder.file("photo.jpg").c_str(), &st), 0);
    const FileIdentity identity = IdentityAt("photo.jpg");
    EXPECT_EQ(identity.device, static_cast<std::uint64_t>(st.st_dev));
    EXPECT_EQ(identity.inode, static_cast<std::uint64_t>(st.st_ino));
    EXPECT_EQ(identity.size, 12u);
    EXPECT_EQ(identity.links, static_cast<std::uint32_t>(st.st_nlink));
    // The cast comes before the multiplication so that it is done in 64 bits: 2 s and 5 ns give
    // 2000000005.
    EXPECT_EQ(identity.mtimeNs,
              static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
    // A birth time of 0 means that none was to be had. The identity must then say that it rests on
    // size and time instead.
    if (identity.birthNs != 0) {
        EXPECT_GT(identity.birthNs, 0);
        EXPECT_LE(identity.birthNs, tolvane::NowNanoseconds());
    } else {
        EXPECT_EQ(identity.rule, tolvane::IdentityRule::BySizeAndTime);
    }
}

TEST_F(FileIdentityTest, OneFileUnderTwoNamesIsTheSameFile) {
    folder.write("a");
    folder.write("b");
    // A hard link: a second name for the same inode, unlike the symbolic link below, which has an
    // inode of its own.
    ASSERT_EQ(::link(folder.file("a").c_str(), folder.file("a2").c_str()), 0);
    folder.symlink("a", "link-to-a");
    struct Case {
        const char* first;
        const char* second;
        bool bSame;
    } cases[] = {
        {"a", "a", true},
        {"a", "a2", true},
        {"a", "b", false},
        {"a", "link-to-a", false}, // the link itself, never what it points to
        {"a", "missing", false},
        {"missing", "missing", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " and " + c.second);
        // A name that is not there equals nothing, not even itself, as the last row shows.
        EXPECT_EQ(tolvane::SameFile(m_fd, c.first, c.second), c.bSame);
    }
}

TEST_F(FileIdentityTest, AMissingNameHasNone) {
    FileIdentity identity;
    // Two error codes are equal only if the category matches too, so ENOENT in the system category
    // would fail here.
    EXPECT_EQ(tolvane::IdentityAt(m_fd, "missing", &identity),
              std::error_code(ENOENT, std::generic_category()));
}

TEST_F(FileIdentityTest, AFileReplacedUnderItsNameIsAnother) {
    folder.write("x", "first");
    const FileIdentity before = IdentityAt("x");
    // Written while the first file still exists, so the two cannot share an inode number. Deleting
    // "x" first could let the new file get the old number.
    folder.write("other", "second");
    ASSERT_EQ(::rename(folder.file("other").c_str(), folder.file("x").c_str()), 0);
    const FileIdentity after = IdentityAt("x");
    EXPECT_FALSE(tolvane::SameFile(before, after));
    EXPECT_TRUE(tolvane::SameFile(before, before));
}

TEST_F(FileIdentityTest, AnOpenFolderIsTheFolderItsPathNames) {
    FileIdentity byFd;
    ASSERT_FALSE(tolvane::IdentityOf(m_fd, &byFd));
    const int parent = ::open((folder.path() + "/..").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(parent, 0);
    FileIdentity byName;
    // The last part of the path: "/tmp/abc" gives "abc". This needs a path without a slash at its
    // end.
    const std::string name = folder.path().substr(folder.path().rfind('/') + 1);
    EXPECT_FALSE(tolvane::IdentityAt(parent, name, &byName));
    ::close(parent);
    EXPECT_TRUE(tolvane::SameFile(byFd, byName));
    EXPECT_EQ(byFd.mtimeNs, byName.mtimeNs);
}

} // namespace
