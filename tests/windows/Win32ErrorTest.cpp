// Win32's codes as std::error_code: the portable conditions the layers above test, and the
// system's own words.
#include "platform/files/windows/Win32Error.h"

#include <gtest/gtest.h>

#include <windows.h>

using tolvane::Win32Code;

namespace {

TEST(Win32Error, MeansThePortableCondition) {
    struct Row {
        DWORD nCode;
        std::errc condition;
    };
    const Row rows[] = {
        {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
        {ERROR_ACCESS_DENIED, std::errc::permission_denied},
        {ERROR_ALREADY_EXISTS, std::errc::file_exists},
        {ERROR_FILE_EXISTS, std::errc::file_exists},
        {ERROR_SHARING_VIOLATION, std::errc::device_or_resource_busy},
        {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
        {ERROR_DISK_FULL, std::errc::no_space_on_device},
        {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
        {ERROR_MORE_DATA, std::errc::value_too_large},
        {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    };
    for (const Row& row : rows) {
        const std::error_code code = Win32Code(row.nCode);
        EXPECT_EQ(code, row.condition) << row.nCode;
        EXPECT_EQ(code.value(), static_cast<int>(row.nCode));
        EXPECT_STREQ(code.category().name(), "win32");
    }
    // A code without a portable meaning equals no condition of the generic kind.
    EXPECT_NE(Win32Code(ERROR_CANT_RESOLVE_FILENAME), std::errc::file_exists);
    EXPECT_FALSE(Win32Code(ERROR_SUCCESS));
}

TEST(Win32Error, TheSystemsWords) {
    const std::string words = Win32Code(ERROR_FILE_NOT_FOUND).message();
    EXPECT_FALSE(words.empty());
    EXPECT_EQ(words.find("Error "), std::string::npos) << words;
    EXPECT_EQ(words.find_first_of("\r\n"), std::string::npos) << words;
    EXPECT_NE(words.back(), ' ');
    // A code the system has no words for.
    EXPECT_EQ(Win32Code(0x2FFFFFFF).message(), "Error 805306367");
}

TEST(Win32Error, AFailureSaysWhatWasDone) {
    const tolvane::Error error =
        tolvane::Win32Failure(Win32Code(ERROR_ACCESS_DENIED), "cannot rename C:\\a to C:\\b");
    EXPECT_EQ(error.code, std::errc::permission_denied);
    EXPECT_EQ(error.Words(),
              "cannot rename C:\\a to C:\\b: " + Win32Code(ERROR_ACCESS_DENIED).message());
}

} // namespace
