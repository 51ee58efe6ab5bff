// The identities of a run on Windows, taken as the file layer takes them (relative to an open
// folder, or of an open descriptor), on real files of drive C:: one follows a renamed file,
// differs for a file put in its place, takes a link as itself, and its errors are of the generic
// category that a run carries as bare numbers. And the probe of a folder's case on drive C:.
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderCase.h"
#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/NoReplaceRename.h"

#include "ScratchFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <system_error>
#include <utility>
#include <vector>

using tolvane::FileIdentity;
using tolvane::IdentityAt;
using tolvane::UniqueFd;
using tolvane::test::Extended;
using tolvane::test::ScratchFolder;
using Names = std::vector<std::string>;

namespace {

class FileIdentityTest : public testing::Test {
protected:
    UniqueFd Open() {
        tolvane::Expected<UniqueFd> opened = tolvane::OpenFolderAt(folder.Path());
        EXPECT_TRUE(opened) << (opened ? "" : opened.error().Words());
        return opened ? std::move(*opened) : UniqueFd();
    }

    FileIdentity Take(int dirFd, const std::string& name) {
        FileIdentity identity;
        const std::error_code error = IdentityAt(dirFd, name, &identity);
        EXPECT_FALSE(error) << name << ": " << error.message();
        return identity;
    }

    ScratchFolder folder;
};

TEST_F(FileIdentityTest, FollowsARenamedFile) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    UniqueFd fd = Open();
    const FileIdentity recorded = Take(fd.get(), "a.jpg");
    EXPECT_EQ(recorded.rule, tolvane::IdentityRule::ByInodeAndBirth);
    EXPECT_EQ(recorded.size, 5u);
    EXPECT_EQ(recorded.links, 1u);
    ASSERT_FALSE(tolvane::RenameNoReplace(folder / "a.jpg", folder / "b.jpg"));
    const FileIdentity now = Take(fd.get(), "b.jpg");
    EXPECT_TRUE(tolvane::IsSameFile(recorded, now));
    EXPECT_TRUE(tolvane::SameFile(recorded, now));
    EXPECT_EQ(folder.Names(), (Names{"b.jpg"}));
    EXPECT_EQ(folder.Read("b.jpg"), "photo");
}

TEST_F(FileIdentityTest, DiffersForAFilePutInItsPlace) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    UniqueFd fd = Open();
    const FileIdentity recorded = Take(fd.get(), "a.jpg");
    // The first file stays (moved aside), so the second cannot be given its id again.
    ASSERT_FALSE(tolvane::RenameNoReplace(folder / "a.jpg", folder / "aside.jpg"));
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    const FileIdentity now = Take(fd.get(), "a.jpg");
    EXPECT_FALSE(tolvane::IsSameFile(recorded, now));
    EXPECT_FALSE(tolvane::SameFile(recorded, now));
    EXPECT_TRUE(tolvane::IsSameFile(recorded, Take(fd.get(), "aside.jpg")));
    EXPECT_EQ(folder.Names(), (Names{"a.jpg", "aside.jpg"}));
}

TEST_F(FileIdentityTest, TwoNamesOfOneFile) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    ASSERT_TRUE(folder.Write("b.jpg", "photo"));
    ASSERT_TRUE(::CreateHardLinkW(Extended(folder / "link.jpg").c_str(),
                                  Extended(folder / "a.jpg").c_str(), nullptr));
    UniqueFd fd = Open();
    EXPECT_TRUE(tolvane::SameFile(fd.get(), "a.jpg", "link.jpg"));
    EXPECT_TRUE(tolvane::SameFile(fd.get(), "a.jpg", "A.JPG")); // drive C: ignores case
    EXPECT_FALSE(tolvane::SameFile(fd.get(), "a.jpg", "b.jpg"));
    EXPECT_FALSE(tolvane::SameFile(fd.get(), "a.jpg", "gone.jpg"));
    EXPECT_EQ(Take(fd.get(), "link.jpg").links, 2u);
    EXPECT_EQ(folder.Names(), (Names{"a.jpg", "b.jpg", "link.jpg"}));
}

// A symbolic link is identified as the link it is, not as the file it points to.
TEST_F(FileIdentityTest, ALinkAsItself) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    if (!::CreateSymbolicLinkW(Extended(folder / "link.jpg").c_str(), L"a.jpg",
                               SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "this system makes no symbolic link here (error " << ::GetLastError()
                     << ")";
    }
    if (folder.Names() != Names{"a.jpg", "link.jpg"}) {
        // Wine's CreateSymbolicLinkW reports success and makes nothing.
        GTEST_SKIP() << "the system said it made a symbolic link, and there is none";
    }
    UniqueFd fd = Open();
    EXPECT_FALSE(tolvane::SameFile(Take(fd.get(), "a.jpg"), Take(fd.get(), "link.jpg")));
    EXPECT_EQ(folder.Names(), (Names{"a.jpg", "link.jpg"}));
    EXPECT_EQ(folder.Read("a.jpg"), "photo");
}

TEST_F(FileIdentityTest, OfAnOpenFileAsOfItsName) {
    ASSERT_TRUE(folder.Write("a.jpg", "photo"));
    UniqueFd fd = Open();
    const HANDLE file =
        ::CreateFileW(Extended(folder / "a.jpg").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    UniqueFd fileFd = tolvane::DescriptorOf(tolvane::UniqueHandle(file));
    ASSERT_TRUE(fileFd);
    FileIdentity open;
    ASSERT_FALSE(tolvane::IdentityOf(fileFd.get(), &open));
    const FileIdentity named = Take(fd.get(), "a.jpg");
    EXPECT_TRUE(tolvane::SameFile(open, named));
    EXPECT_TRUE(tolvane::IsSameFile(named, open));
    FileIdentity none;
    EXPECT_EQ(tolvane::IdentityOf(-1, &none), std::errc::bad_file_descriptor);
}

// Errors come as generic codes, which a run may carry as their number alone and read back.
TEST_F(FileIdentityTest, ErrorsAreOfTheGenericCategory) {
    UniqueFd fd = Open();
    const struct {
        const char* name;
        std::errc error;
    } cases[] = {
        {"gone.jpg", std::errc::no_such_file_or_directory},
        {"sub\\a.jpg", std::errc::invalid_argument},
        {"..", std::errc::invalid_argument},
    };
    const tolvane::IdentityReader reader(fd.get());
    for (const auto& c : cases) {
        FileIdentity identity;
        const std::error_code error = reader.Take(c.name, &identity);
        EXPECT_EQ(&error.category(), &std::generic_category()) << c.name;
        EXPECT_EQ(error, std::make_error_code(c.error)) << c.name << ": " << error.message();
    }
    FileIdentity identity;
    EXPECT_EQ(tolvane::IdentityReader(-1).Take("a.jpg", &identity), std::errc::bad_file_descriptor);
    EXPECT_TRUE(folder.Names().empty());
}

TEST_F(FileIdentityTest, DriveCIgnoresCase) {
    ASSERT_TRUE(folder.Write("Photo.jpg", "photo"));
    ASSERT_TRUE(folder.Write("2024.txt", "numbers"));
    UniqueFd fd = Open();
    // The entry without a letter is passed over; the next one answers.
    EXPECT_EQ(tolvane::ProbeFolderCase(fd.get(), Names{"2024.txt", "Photo.jpg"}),
              tolvane::FolderCase::Insensitive);
    EXPECT_EQ(folder.Names(), (Names{"2024.txt", "Photo.jpg"}));
}

// Without a name that has a letter, the folder itself decides: Windows 10 answers
// FileCaseSensitiveInfo on NTFS (a folder ignores case unless it is marked to tell it apart);
// Wine does not answer it (ERROR_CALL_NOT_IMPLEMENTED), and NTFS by its type says nothing.
TEST_F(FileIdentityTest, WithoutALetterTheFolderDecides) {
    ASSERT_TRUE(folder.Write("001", "numbers"));
    UniqueFd fd = Open();
    struct {
        ULONG flags;
    } info{};
    const bool bAnswers = ::GetFileInformationByHandleEx(tolvane::HandleOf(fd.get()),
                                                         FileCaseSensitiveInfo, &info, sizeof info);
    const tolvane::FolderCase expected = !bAnswers               ? tolvane::FolderCase::Unknown
                                         : (info.flags & 1) != 0 ? tolvane::FolderCase::Sensitive
                                                                 : tolvane::FolderCase::Insensitive;
    EXPECT_EQ(tolvane::ProbeFolderCase(fd.get(), Names{"001"}), expected);
    EXPECT_EQ(tolvane::ProbeFolderCase(fd.get(), Names{}), expected);
    EXPECT_EQ(folder.Names(), (Names{"001"}));
}

} // namespace
