// The rename that never replaces: a taken name is refused and both files stay as they were; a
// change of case alone renames the file in place; long paths and names that are not
// well-formed UTF-16 rename like any other. Names and contents are checked after each step.
#include "platform/files/windows/NoReplaceRename.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using tolvane::RenameNoReplace;
using tolvane::test::ScratchFolder;
using Names = std::vector<std::string>;

namespace {

// The shape of a run's mark: the file's own name, then the run's token.
constexpr const char* kMark = ".tolvane-0123456789abcdef0123456789abcdef-1";

class NoReplaceRenameTest : public testing::Test {
protected:
    ScratchFolder folder;
};

TEST_F(NoReplaceRenameTest, RenamesToAFreeName) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    tolvane::Status status = RenameNoReplace(folder / "a.jpg", folder / "Trip 01.jpg");
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{"Trip 01.jpg"}));
    EXPECT_EQ(folder.Read("Trip 01.jpg"), "photo a");
}

TEST_F(NoReplaceRenameTest, NeverReplacesATakenName) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    ASSERT_TRUE(folder.Write("b.jpg", "photo b"));
    // Taken in the same case and in another one: the file system ignores case.
    for (const char* taken : {"b.jpg", "B.JPG"}) {
        tolvane::Status status = RenameNoReplace(folder / "a.jpg", folder / taken);
        ASSERT_TRUE(status) << taken;
        EXPECT_EQ(status.code, std::errc::file_exists) << taken << ": " << status.Words();
        EXPECT_NE(status.Words().find(folder / "a.jpg"), std::string::npos) << status.Words();
        EXPECT_NE(status.Words().find(folder / taken), std::string::npos) << status.Words();
        EXPECT_EQ(folder.Names(), (Names{"a.jpg", "b.jpg"}));
        EXPECT_EQ(folder.Read("a.jpg"), "photo a");
        EXPECT_EQ(folder.Read("b.jpg"), "photo b");
    }
}

TEST_F(NoReplaceRenameTest, NeverReplacesAFolderNorAReadOnlyFile) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    ASSERT_TRUE(folder.Write("locked.jpg", "locked"));
    ASSERT_TRUE(folder.SetAttributes("locked.jpg", FILE_ATTRIBUTE_READONLY));
    for (const char* taken : {"sub", "locked.jpg"}) {
        tolvane::Status status = RenameNoReplace(folder / "a.jpg", folder / taken);
        ASSERT_TRUE(status) << taken;
        EXPECT_EQ(status.code, std::errc::file_exists) << taken << ": " << status.Words();
    }
    EXPECT_EQ(folder.Names(), (Names{"a.jpg", "locked.jpg", "sub"}));
    EXPECT_EQ(folder.Read("a.jpg"), "photo a");
    EXPECT_EQ(folder.Read("locked.jpg"), "locked");
}

TEST_F(NoReplaceRenameTest, AChangeOfCaseAlone) {
    // Windows renames the file in place. Wine reports success and keeps the old case, which the
    // rename tells, with nothing changed: the way through a name in between is then taken.
    ASSERT_TRUE(folder.Write("photo.jpg", "the photo"));
    for (const char* name : {"Photo.JPG", "PHOTO.jpg", "photo.jpg"}) {
        const std::string from = folder.Names().at(0);
        tolvane::Status status = RenameNoReplace(folder / from, folder / name);
        if (status) {
            EXPECT_EQ(status.code, std::errc::operation_not_supported) << status.Words();
            EXPECT_EQ(folder.Names(), (Names{from}));
            status =
                tolvane::ChangeCaseThrough(folder / from, folder / (from + kMark), folder / name);
            ASSERT_FALSE(status) << from << " to " << name << ": " << status.Words();
        }
        EXPECT_EQ(folder.Names(), (Names{name}));
        EXPECT_EQ(folder.Read(name), "the photo");
    }
}

TEST_F(NoReplaceRenameTest, AChangeOfCaseThroughANameInBetween) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    ASSERT_TRUE(folder.Write("b.jpg", "photo b"));
    tolvane::Status status = tolvane::ChangeCaseThrough(
        folder / "a.jpg", folder / ("a.jpg" + std::string(kMark)), folder / "A.jpg");
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{"A.jpg", "b.jpg"}));
    EXPECT_EQ(folder.Read("A.jpg"), "photo a");
    EXPECT_EQ(folder.Read("b.jpg"), "photo b");
}

TEST_F(NoReplaceRenameTest, AChangeOfCaseThroughATakenNameChangesNothing) {
    const std::string mark = "a.jpg" + std::string(kMark);
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    ASSERT_TRUE(folder.Write(mark, "the user's"));
    tolvane::Status status =
        tolvane::ChangeCaseThrough(folder / "a.jpg", folder / mark, folder / "A.jpg");
    ASSERT_TRUE(status);
    EXPECT_EQ(status.code, std::errc::file_exists) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{"a.jpg", mark}));
    EXPECT_EQ(folder.Read("a.jpg"), "photo a");
    EXPECT_EQ(folder.Read(mark), "the user's");
}

TEST_F(NoReplaceRenameTest, AMissingFileOrFolder) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo a"));
    struct Row {
        std::string from;
        std::string to;
    };
    const Row rows[] = {{folder / "gone.jpg", folder / "b.jpg"},
                        {folder / "a.jpg", folder / "no-folder\\b.jpg"}};
    for (const Row& row : rows) {
        tolvane::Status status = RenameNoReplace(row.from, row.to);
        ASSERT_TRUE(status) << row.from << " to " << row.to;
        EXPECT_EQ(status.code, std::errc::no_such_file_or_directory) << status.Words();
    }
    EXPECT_EQ(folder.Names(), (Names{"a.jpg"}));
}

TEST_F(NoReplaceRenameTest, APathPastMaxPath) {
    std::string relative;
    for (int i = 0; i < 12; ++i) {
        relative +=
            (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(relative)) << relative;
    }
    ASSERT_GT((folder / relative).size(), 260u);
    ASSERT_TRUE(folder.Write(relative + "\\a.jpg", "deep a"));
    ASSERT_TRUE(folder.Write(relative + "\\b.jpg", "deep b"));
    tolvane::Status status =
        RenameNoReplace(folder / (relative + "\\a.jpg"), folder / (relative + "\\b.jpg"));
    EXPECT_EQ(status.code, std::errc::file_exists) << status.Words();
    status = RenameNoReplace(folder / (relative + "\\a.jpg"), folder / (relative + "\\c.jpg"));
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(relative), (Names{"b.jpg", "c.jpg"}));
    EXPECT_EQ(folder.Read(relative + "\\c.jpg"), "deep a");
    EXPECT_EQ(folder.Read(relative + "\\b.jpg"), "deep b");
}

TEST_F(NoReplaceRenameTest, NamesWithUnpairedSurrogates) {
    if (!folder.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "this system cannot hold a name with an unpaired surrogate";
    }
    const std::string lone = "lone-\xED\xA0\x80.jpg";  // U+D800 alone
    const std::string other = "lone-\xED\xA0\x81.jpg"; // U+D801 alone
    ASSERT_TRUE(folder.Write(lone, "lone"));
    ASSERT_TRUE(folder.Write(other, "other"));
    tolvane::Status status = RenameNoReplace(folder / lone, folder / other);
    EXPECT_EQ(status.code, std::errc::file_exists) << status.Words();
    status = RenameNoReplace(folder / lone, folder / "Trip \xED\xB8\x80.jpg");
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{other, "Trip \xED\xB8\x80.jpg"}));
    EXPECT_EQ(folder.Read("Trip \xED\xB8\x80.jpg"), "lone");
    status = RenameNoReplace(folder / "Trip \xED\xB8\x80.jpg", folder / lone);
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{lone, other}));
}

TEST_F(NoReplaceRenameTest, ANewNameEndingInADotLosesTheDot) {
    // A file without an extension gets a new name that ends in "."; Windows keeps no trailing
    // dot, so the renamed file again has no extension.
    ASSERT_TRUE(folder.Write("README", "read me"));
    tolvane::Status status = RenameNoReplace(folder / "README", folder / "Trip01.");
    ASSERT_FALSE(status) << status.Words();
    EXPECT_EQ(folder.Names(), (Names{"Trip01"}));
    EXPECT_EQ(folder.Read("Trip01"), "read me");
}

} // namespace
