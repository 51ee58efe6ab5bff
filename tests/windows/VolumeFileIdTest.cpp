// A file's identity on Windows follows the file through renames and tells it from a file put
// in its place.
#include "platform/files/windows/VolumeFileId.h"

#include "platform/files/windows/NoReplaceRename.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using tolvane::TakeVolumeFileId;
using tolvane::VolumeFileId;
using tolvane::test::ScratchFolder;

namespace {

class VolumeFileIdTest : public testing::Test {
protected:
    // The identity of a name of the folder, the test stopping when there is none.
    VolumeFileId Take(const std::string& name) {
        tolvane::Expected<VolumeFileId> id = TakeVolumeFileId(folder / name);
        EXPECT_TRUE(id) << name << ": " << (id ? "" : id.error().Words());
        return id ? *id : VolumeFileId{};
    }
    // As a run renames: where the system keeps the case of a change of case alone (Wine),
    // through a marked name in between.
    void Rename(const std::string& from, const std::string& to) {
        tolvane::Status status = tolvane::RenameNoReplace(folder / from, folder / to);
        if (status.code == std::errc::operation_not_supported) {
            status = tolvane::ChangeCaseThrough(
                folder / from, folder / (from + ".tolvane-0123456789abcdef0123456789abcdef-1"),
                folder / to);
        }
        ASSERT_FALSE(status) << status.Words();
        ASSERT_EQ(folder.Read(to).has_value(), true) << to;
    }

    ScratchFolder folder;
};

TEST_F(VolumeFileIdTest, TheSameFileAgain) {
    ASSERT_TRUE(folder.Write("a.jpg", "a"));
    const VolumeFileId first = Take("a.jpg");
    EXPECT_NE(first.fileId, VolumeFileId{}.fileId);
    EXPECT_NE(first.creationTime, 0);
    EXPECT_EQ(Take("a.jpg"), first);
    // Another name in another case is the same file on a file system that ignores case.
    EXPECT_EQ(Take("A.JPG"), first);
}

TEST_F(VolumeFileIdTest, FollowsARenamedFile) {
    ASSERT_TRUE(folder.Write("a.jpg", "a"));
    const VolumeFileId before = Take("a.jpg");
    Rename("a.jpg", "Trip 01.jpg");
    EXPECT_EQ(Take("Trip 01.jpg"), before);
    Rename("Trip 01.jpg", "TRIP 01.jpg");
    EXPECT_EQ(Take("TRIP 01.jpg"), before);
    ASSERT_TRUE(folder.MakeFolder("sub"));
    Rename("TRIP 01.jpg", "sub\\moved.jpg");
    EXPECT_EQ(Take("sub\\moved.jpg"), before);
    EXPECT_EQ(folder.Read("sub\\moved.jpg"), "a");
}

TEST_F(VolumeFileIdTest, DiffersForAReplacedFile) {
    ASSERT_TRUE(folder.Write("a.jpg", "the first"));
    const VolumeFileId original = Take("a.jpg");
    // The user moves the file aside and puts another of the same name and content in its place.
    Rename("a.jpg", "kept.jpg");
    ASSERT_TRUE(folder.Write("a.jpg", "the first"));
    EXPECT_NE(Take("a.jpg"), original);
    EXPECT_EQ(Take("kept.jpg"), original);
}

TEST_F(VolumeFileIdTest, DiffersBetweenFilesAndFolders) {
    ASSERT_TRUE(folder.Write("a.jpg", "same"));
    ASSERT_TRUE(folder.Write("b.jpg", "same"));
    ASSERT_TRUE(folder.MakeFolder("sub"));
    const VolumeFileId a = Take("a.jpg");
    const VolumeFileId b = Take("b.jpg");
    const VolumeFileId sub = Take("sub");
    EXPECT_NE(a, b);
    EXPECT_NE(a.fileId, b.fileId);
    EXPECT_NE(a, sub);
    // One volume for all of them.
    EXPECT_EQ(a.volumeSerial, b.volumeSerial);
    EXPECT_EQ(a.volumeSerial, sub.volumeSerial);
}

TEST_F(VolumeFileIdTest, APathPastMaxPath) {
    std::string relative;
    for (int i = 0; i < 12; ++i) {
        relative +=
            (i ? "\\" : "") + std::string("a-folder-whose-name-is-long-") + std::to_string(i);
        ASSERT_TRUE(folder.MakeFolder(relative)) << relative;
    }
    ASSERT_TRUE(folder.Write(relative + "\\a.jpg", "deep"));
    ASSERT_GT((folder / relative).size(), 260u);
    const VolumeFileId before = Take(relative + "\\a.jpg");
    Rename(relative + "\\a.jpg", relative + "\\b.jpg");
    EXPECT_EQ(Take(relative + "\\b.jpg"), before);
}

TEST_F(VolumeFileIdTest, NamesWithUnpairedSurrogates) {
    if (!folder.HoldsUnpairedSurrogates()) {
        GTEST_SKIP() << "this system cannot hold a name with an unpaired surrogate";
    }
    ASSERT_TRUE(folder.Write("lone-\xED\xA0\x80.jpg", "lone"));
    const VolumeFileId before = Take("lone-\xED\xA0\x80.jpg");
    Rename("lone-\xED\xA0\x80.jpg", "lone-\xED\xB8\x80.jpg");
    EXPECT_EQ(Take("lone-\xED\xB8\x80.jpg"), before);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"lone-\xED\xB8\x80.jpg"}));
}

TEST_F(VolumeFileIdTest, NothingThere) {
    tolvane::Expected<VolumeFileId> id = TakeVolumeFileId(folder / "gone.jpg");
    ASSERT_FALSE(id);
    EXPECT_EQ(id.error().code, std::errc::no_such_file_or_directory) << id.error().Words();
    EXPECT_NE(id.error().Words().find(folder / "gone.jpg"), std::string::npos);
}

} // namespace
