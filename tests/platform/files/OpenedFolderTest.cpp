// An open folder and the calls on one entry of it, on real folders: what is there, what goes,
// what a small file holds, and the folder's own path.
#include "platform/files/OpenedFolder.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using tolvane::OpenedFolder;
using tolvane::test::TempFolder;

// Equality of error codes includes the category, so the expected codes use the generic one.
std::error_code Errno(int err) {
    return {err, std::generic_category()};
}

// GoogleTest builds a new fixture object for each test, so no test sees the files of another.
class OpenedFolderTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(OpenedFolderTest, OpensAFolderAndTellsWhyNot) {
    folder.write("file");
    struct Case {
        std::string path;
        std::error_code err;
    } cases[] = {
        {folder.path(), {}},
        {folder.path() + "/", {}},
        {folder.file("missing"), Errno(ENOENT)},
        {folder.file("file"), Errno(ENOTDIR)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        OpenedFolder opened(c.path);
        EXPECT_EQ(opened.error(), c.err);
        // Descriptor and error must agree: a valid descriptor exactly when there is no error.
        EXPECT_EQ(opened.fd() >= 0, !c.err);
        // Called on failed opens too, where there is nothing to close; the descriptor reads -1
        // afterwards in both cases.
        opened.Close();
        EXPECT_EQ(opened.fd(), -1);
    }
}

TEST_F(OpenedFolderTest, SaysWhatIsThereAndRemovesIt) {
    folder.write("file");
    folder.mkdir("sub");
    // The target does not exist, so a check that followed links would report the entry as missing.
    folder.symlink("nowhere", "dangling");
    OpenedFolder opened(folder.path());
    ASSERT_GE(opened.fd(), 0);
    struct Case {
        const char* name;
        bool bThere;
        std::error_code removed; // what RemoveEntry gives
        bool bGone;              // afterwards
    } cases[] = {
        {"file", true, {}, true},
        {"dangling", true, {}, true}, // the link goes, not what it points to
        {"sub", true, Errno(EISDIR), false},
        {"missing", false, Errno(ENOENT), true},
    };
    // Looks, removes, looks again. The folder "sub" is refused and must still be there; "missing"
    // counts as gone because it never existed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tolvane::HasEntry(opened.fd(), c.name), c.bThere);
        EXPECT_EQ(tolvane::RemoveEntry(opened.fd(), c.name), c.removed);
        EXPECT_EQ(!tolvane::HasEntry(opened.fd(), c.name), c.bGone);
    }
}

// The limit of 16 is exclusive: 15 bytes are read, 16 are refused as too large.
TEST_F(OpenedFolderTest, ReadsASmallPlainFileOnly) {
    folder.write("line", "one line\n");
    folder.write("empty", "");
    folder.write("limit", std::string(16, 'x'));
    folder.write("below", std::string(15, 'x'));
    folder.mkdir("sub");
    folder.symlink("line", "link");
    // Nothing ever writes to this pipe, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(::mkfifo(folder.file("fifo").c_str(), 0600), 0);
    OpenedFolder opened(folder.path());
    ASSERT_GE(opened.fd(), 0);
    struct Case {
        const char* name;
        std::error_code err;
        std::string content;
    } cases[] = {
        {"line", {}, "one line\n"},
        {"empty", {}, ""},
        {"below", {}, std::string(15, 'x')},
        {"limit", std::make_error_code(std::errc::file_too_large), ""},
        {"sub", std::make_error_code(std::errc::invalid_argument), ""},
        {"fifo", std::make_error_code(std::errc::invalid_argument), ""}, // never waited for
        {"link", Errno(ELOOP), ""},
        {"missing", Errno(ENOENT), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled beforehand so that the error rows prove the content is cleared, not merely left
        // alone.
        std::string content = "left from before";
        EXPECT_EQ(tolvane::ReadSmallFile(opened.fd(), c.name, 16, &content), c.err);
        EXPECT_EQ(content, c.content);
    }
}

TEST_F(OpenedFolderTest, KnowsItsPathUntilItIsRemoved) {
    folder.mkdir("a");
    folder.mkdir("a/b");
    // Opened through a "." step, which must not show up in the path reported.
    OpenedFolder opened(folder.file("a/./b"));
    ASSERT_GE(opened.fd(), 0);
    char real[4096];
    // The expected path comes from realpath, because the temporary folder may itself be reached
    // through a link.
    ASSERT_NE(::realpath(folder.file("a/b").c_str(), real), nullptr);
    std::string path;
    EXPECT_FALSE(tolvane::PathOfOpenFolder(opened.fd(), &path));
    EXPECT_EQ(path, real);
    // Moved: the path follows it.
    ASSERT_EQ(::rename(folder.file("a/b").c_str(), folder.file("c").c_str()), 0);
    ASSERT_NE(::realpath(folder.file("c").c_str(), real), nullptr);
    // The descriptor follows the folder, not its name, so the same one now gives the new path.
    EXPECT_FALSE(tolvane::PathOfOpenFolder(opened.fd(), &path));
    EXPECT_EQ(path, real);
    // Removed: no path finds it any more.
    ASSERT_EQ(::rmdir(folder.file("c").c_str()), 0);
    EXPECT_TRUE(tolvane::PathOfOpenFolder(opened.fd(), &path));
    // The variable still held the path from before, so the failed call must have emptied it.
    EXPECT_EQ(path, "");
}

} // namespace
