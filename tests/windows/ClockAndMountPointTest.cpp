// The Windows side of two portable interfaces of platform/files: the clock, which has to agree
// with the times the file system stamps files with, and the roots of volumes.
#include "platform/files/Clock.h"
#include "platform/files/MountPoint.h"

#include "ScratchFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <string>

using tolvane::test::ScratchFolder;

namespace {

std::int64_t LastWriteNanoseconds(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExW(tolvane::test::Extended(path).c_str(), GetFileExInfoStandard,
                                &data)) {
        ADD_FAILURE() << "no file " << path;
        return 0;
    }
    const std::int64_t nSteps =
        static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                  data.ftLastWriteTime.dwLowDateTime);
    // From 100-nanosecond steps since 1601 to nanoseconds since 1970.
    return (nSteps - 11644473600LL * 10000000) * 100;
}

TEST(Clock, AgreesWithTheTimesFilesAreStampedWith) {
    ScratchFolder folder;
    const std::int64_t before = tolvane::NowNanoseconds();
    ASSERT_TRUE(folder.Write("a.jpg", "a"));
    const std::int64_t after = tolvane::NowNanoseconds();
    const std::int64_t stamped = LastWriteNanoseconds(folder / "a.jpg");
    // A file system may keep coarser times than the clock gives: a step of 2 seconds at worst
    // (FAT); NTFS and Wine's drive C: keep far finer ones.
    EXPECT_GE(stamped, before - 2000000000LL);
    EXPECT_LE(stamped, after);
    EXPECT_LE(before, after);
}

TEST(Clock, AgreesWithTheStandardLibrarysClock) {
    const auto standard = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    const std::int64_t ours = tolvane::NowNanoseconds();
    EXPECT_LT(std::abs(ours - static_cast<std::int64_t>(standard)), 1000000000LL);
}

class MountPointTest : public testing::Test {
protected:
    void TearDown() override { ::SetCurrentDirectoryW(m_strStart.c_str()); }

    ScratchFolder folder;

private:
    std::wstring m_strStart = [] {
        wchar_t buffer[MAX_PATH + 1];
        const DWORD n = ::GetCurrentDirectoryW(MAX_PATH + 1, buffer);
        return std::wstring(buffer, n);
    }();
};

TEST_F(MountPointTest, RootsOfVolumesAndOtherFolders) {
    ASSERT_TRUE(folder.MakeFolder("sub"));
    ASSERT_TRUE(folder.Write("file.jpg", "x"));
    const struct {
        std::string path;
        bool expected;
    } cases[] = {
        {"C:\\", true},
        {"c:\\", true},
        {"C:/", true},
        {"C:\\windows", false},
        {"C:\\windows\\", false},
        {"C:\\windows\\..", true},
        {folder.Path(), false},
        {folder / "sub", false},
        {folder / "sub\\", false},
        {folder / "file.jpg", false},
        {folder / "missing", false},
        {"Q:\\", false}, // a drive that is not there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(tolvane::IsMountPoint(CString(c.path)), c.expected);
    }
}

TEST_F(MountPointTest, ARelativePathIsTakenFromTheWorkingFolder) {
    ASSERT_TRUE(folder.MakeFolder("sub"));
    ASSERT_TRUE(::SetCurrentDirectoryW(tolvane::test::Extended(folder.Path()).c_str()));
    EXPECT_FALSE(tolvane::IsMountPoint(""));
    EXPECT_FALSE(tolvane::IsMountPoint("sub"));
    EXPECT_FALSE(tolvane::IsMountPoint("."));
    ASSERT_TRUE(::SetCurrentDirectoryW(L"C:\\"));
    EXPECT_TRUE(tolvane::IsMountPoint(""));
    EXPECT_TRUE(tolvane::IsMountPoint("."));
    EXPECT_FALSE(tolvane::IsMountPoint("windows"));
}

} // namespace
