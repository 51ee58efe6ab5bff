// Descriptors over Win32 handles: a folder opened by path, in every form the user may type it,
// gives a descriptor whose path is the folder's, the folder cannot be renamed while it is open,
// and the path of an entry is made only of a name that is one.
#include "platform/files/windows/FolderHandle.h"

#include "EntryMaker.h"
#include "ScratchFolder.h"
#include "platform/files/windows/WideNames.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace tolvane {
namespace {

using test::Extended;
using test::ScratchFolder;

TEST(FolderHandleTest, AFolderOpensByEveryFormOfItsPath) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("Photos"));
    const std::string folder = scratch / "Photos";
    std::string slashed = folder;
    for (char& c : slashed) {
        if (c == '\\') {
            c = '/';
        }
    }
    for (const std::string& typed : {folder, folder + "\\", slashed, scratch / "x\\..\\Photos",
                                     WideToWtf8(Extended(folder))}) {
        SCOPED_TRACE(typed);
        Expected<UniqueFd> fd = OpenFolderAt(typed);
        ASSERT_TRUE(fd) << fd.error().Words();
        Expected<std::wstring> path = FolderPathOf(fd->get());
        ASSERT_TRUE(path) << path.error().Words();
        // The system's own spelling of the folder, in the extended form.
        EXPECT_EQ(_wcsicmp(path->c_str(), Extended(folder).c_str()), 0) << WideToWtf8(*path);
    }
}

TEST(FolderHandleTest, TheCurrentFolderIsTheEmptyPath) {
    ScratchFolder scratch;
    wchar_t before[MAX_PATH];
    ASSERT_GT(::GetCurrentDirectoryW(MAX_PATH, before), 0u);
    ASSERT_TRUE(::SetCurrentDirectoryW(Extended(scratch.Path()).c_str()));
    Expected<UniqueFd> fd = OpenFolderAt("");
    Expected<UniqueFd> dot = OpenFolderAt(".");
    ::SetCurrentDirectoryW(before);
    ASSERT_TRUE(fd) << fd.error().Words();
    ASSERT_TRUE(dot) << dot.error().Words();
    Expected<std::wstring> path = FolderPathOf(fd->get());
    ASSERT_TRUE(path);
    EXPECT_EQ(_wcsicmp(path->c_str(), Extended(scratch.Path()).c_str()), 0);
}

TEST(FolderHandleTest, WhatIsNoFolderIsRefused) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.Write("note.txt", "x"));
    Expected<UniqueFd> file = OpenFolderAt(scratch / "note.txt");
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().code, std::errc::not_a_directory);
    Expected<UniqueFd> missing = OpenFolderAt(scratch / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, std::errc::no_such_file_or_directory);
    EXPECT_NE(missing.error().Words().find("gone"), std::string::npos);
}

TEST(FolderHandleTest, AnOpenFolderKeepsItsPathUntilItIsClosed) {
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("Trip"));
    ASSERT_TRUE(scratch.Write("Trip\\a.jpg", "a"));
    Expected<UniqueFd> fd = OpenFolderAt(scratch / "Trip");
    ASSERT_TRUE(fd);
    // Renaming a file inside it is what the program is there for...
    EXPECT_TRUE(::MoveFileExW(Extended(scratch / "Trip\\a.jpg").c_str(),
                              Extended(scratch / "Trip\\b.jpg").c_str(), 0));
    // ...renaming the folder itself would take the path from under the run.
    EXPECT_FALSE(
        ::MoveFileExW(Extended(scratch / "Trip").c_str(), Extended(scratch / "Moved").c_str(), 0));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"Trip"}));
    fd->reset();
    EXPECT_TRUE(
        ::MoveFileExW(Extended(scratch / "Trip").c_str(), Extended(scratch / "Moved").c_str(), 0));
    EXPECT_EQ(scratch.Names("Moved"), (std::vector<std::string>{"b.jpg"}));
}

// Windows refuses to rename a folder while something in it is open, so the path a folder was
// opened by names it until it is closed.
TEST(FolderHandleTest, AFolderAboveAnOpenOneCannotBeRenamed) {
    if (test::RunsUnderWine()) {
        GTEST_SKIP() << "Wine renames a folder whatever is open in it";
    }
    ScratchFolder scratch;
    ASSERT_TRUE(scratch.MakeFolder("Trip"));
    ASSERT_TRUE(scratch.MakeFolder("Trip\\Day"));
    Expected<UniqueFd> day = OpenFolderAt(scratch / "Trip\\Day");
    ASSERT_TRUE(day);
    EXPECT_FALSE(
        ::MoveFileExW(Extended(scratch / "Trip").c_str(), Extended(scratch / "Moved").c_str(), 0));
    EXPECT_EQ(scratch.Names(), (std::vector<std::string>{"Trip"}));
}

TEST(FolderHandleTest, AnEntryPathIsMadeOfANameOnly) {
    ScratchFolder scratch;
    Expected<UniqueFd> fd = OpenFolderAt(scratch.Path());
    ASSERT_TRUE(fd);
    Expected<std::wstring> entry = EntryPathIn(fd->get(), "IMG_0001.jpg");
    ASSERT_TRUE(entry);
    EXPECT_EQ(_wcsicmp(entry->c_str(), Extended(scratch / "IMG_0001.jpg").c_str()), 0);
    for (const char* bad : {"", ".", "..", "a\\b", "a/b", "C:x", "\xff"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(EntryPathIn(fd->get(), bad));
    }
    EXPECT_FALSE(EntryPathIn(fd->get(), std::string("a\0b", 3)));
    EXPECT_FALSE(FolderPathOf(-1));
}

TEST(FolderHandleTest, ADriveRootKeepsItsBackslash) {
    Expected<UniqueFd> fd = OpenFolderAt("C:\\");
    ASSERT_TRUE(fd) << fd.error().Words();
    Expected<std::wstring> path = FolderPathOf(fd->get());
    ASSERT_TRUE(path);
    EXPECT_EQ(_wcsicmp(path->c_str(), L"\\\\?\\C:\\"), 0) << WideToWtf8(*path);
    Expected<std::wstring> entry = EntryPathIn(fd->get(), "windows");
    ASSERT_TRUE(entry);
    EXPECT_EQ(_wcsicmp(entry->c_str(), L"\\\\?\\C:\\windows"), 0);
}

TEST(FolderHandleTest, ClosingTheDescriptorClosesTheHandle) {
    ScratchFolder scratch;
    void* handle = nullptr;
    {
        Expected<UniqueFd> fd = OpenFolderAt(scratch.Path());
        ASSERT_TRUE(fd);
        handle = HandleOf(fd->get());
        ASSERT_NE(handle, UniqueHandle::kNone);
        DWORD flags = 0;
        EXPECT_TRUE(::GetHandleInformation(handle, &flags));
    }
    DWORD flags = 0;
    EXPECT_FALSE(::GetHandleInformation(handle, &flags));
}

} // namespace
} // namespace tolvane
