// A file's identity by its open handle on Windows follows the file through a rename, differs
// for a file put in its place, and tells its size, its times and its names.
#include "platform/files/windows/HandleIdentity.h"

#include "platform/files/windows/NoReplaceRename.h"
#include "platform/files/windows/VolumeFileId.h"

#include "ScratchFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

using tolvane::FileIdentity;
using tolvane::IdentityOfPath;
using tolvane::test::Extended;
using tolvane::test::ScratchFolder;

namespace {

FileIdentity Take(const std::string& path) {
    tolvane::Expected<FileIdentity> identity = IdentityOfPath(path);
    EXPECT_TRUE(identity) << path << ": " << (identity ? "" : identity.error().Words());
    return identity ? *identity : FileIdentity{};
}

TEST(HandleIdentityTest, TellsTheFilesSizeTimesAndNames) {
    const ScratchFolder folder;
    ASSERT_TRUE(folder.Write("a.jpg", "12345"));
    const FileIdentity identity = Take(folder / "a.jpg");
    EXPECT_EQ(identity.size, 5u);
    EXPECT_NE(identity.inode, 0u);
    EXPECT_NE(identity.birthNs, 0);
    EXPECT_NE(identity.mtimeNs, 0);
    EXPECT_EQ(identity.links, 1u);
    // Drive C: is NTFS on Windows, and Wine says so of its own.
    EXPECT_EQ(identity.rule, tolvane::IdentityRule::ByInodeAndBirth);
    // A time of this century, in nanoseconds since 1970.
    EXPECT_GT(identity.mtimeNs, 946684800LL * 1000000000);

    ASSERT_TRUE(::CreateHardLinkW(Extended(folder / "b.jpg").c_str(),
                                  Extended(folder / "a.jpg").c_str(), nullptr));
    EXPECT_EQ(Take(folder / "a.jpg").links, 2u);
    const FileIdentity a = Take(folder / "a.jpg");
    const FileIdentity b = Take(folder / "b.jpg");
    EXPECT_EQ(a.device, b.device);
    EXPECT_EQ(a.inode, b.inode) << "two names of one file";
}

TEST(HandleIdentityTest, FollowsARenamedFile) {
    const ScratchFolder folder;
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    const FileIdentity before = Take(folder / "a.jpg");
    ASSERT_FALSE(tolvane::RenameNoReplace(folder / "a.jpg", folder / "b.jpg"));
    const FileIdentity after = Take(folder / "b.jpg");
    EXPECT_EQ(after.rule, before.rule);
    EXPECT_EQ(after.device, before.device);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.birthNs, before.birthNs);
    EXPECT_EQ(after.size, before.size);
    EXPECT_EQ(after.mtimeNs, before.mtimeNs);
    // The same volume and id as the identity by path says.
    const tolvane::Expected<tolvane::VolumeFileId> id = tolvane::TakeVolumeFileId(folder / "b.jpg");
    ASSERT_TRUE(id) << id.error().Words();
    std::uint64_t halves[2];
    std::memcpy(halves, id->fileId.data(), sizeof halves);
    EXPECT_EQ(after.device, id->volumeSerial);
    EXPECT_EQ(after.inode, halves[0] ^ halves[1]);
}

TEST(HandleIdentityTest, DiffersForAFilePutInItsPlace) {
    const ScratchFolder folder;
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    const FileIdentity before = Take(folder / "a.jpg");
    // The first file stays (moved aside), so the second cannot be given its id again.
    ASSERT_FALSE(tolvane::RenameNoReplace(folder / "a.jpg", folder / "aside.jpg"));
    ASSERT_TRUE(folder.Write("a.jpg", "other"));
    const FileIdentity after = Take(folder / "a.jpg");
    EXPECT_EQ(after.device, before.device);
    EXPECT_NE(after.inode, before.inode);
}

TEST(HandleIdentityTest, DrivesRootAndANameThatIsNotThere) {
    const ScratchFolder folder;
    EXPECT_NE(Take("C:\\").inode, 0u);
    tolvane::Expected<FileIdentity> gone = IdentityOfPath(folder / "gone.jpg");
    ASSERT_FALSE(gone);
    EXPECT_EQ(gone.error().code, std::errc::no_such_file_or_directory);
    EXPECT_NE(gone.error().Words().find(folder / "gone.jpg"), std::string::npos);
}

} // namespace
