// The reason words on Windows: the C library's for an errno, the system's for a Win32 code of
// either category, the category's own for a code of ours.
#include "platform/files/ErrorText.h"

#include "platform/files/windows/Win32Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <future>
#include <string>

using tolvane::IsSystemError;
using tolvane::ReasonText;

namespace {

TEST(ErrorTextTest, AnErrnoHasTheCLibrarysWords) {
    EXPECT_EQ(ReasonText(ENOENT), "No such file or directory");
    EXPECT_EQ(ReasonText(std::make_error_code(std::errc::no_such_file_or_directory)),
              "No such file or directory");
    EXPECT_EQ(ReasonText(987654), "Error 987654");
}

TEST(ErrorTextTest, AWin32CodeHasTheSystemsWords) {
    const std::error_code codes[] = {tolvane::Win32Code(2),
                                     std::error_code(2, std::system_category())};
    for (const std::error_code& code : codes) {
        EXPECT_TRUE(IsSystemError(code)) << code.category().name();
        EXPECT_EQ(ReasonText(code), tolvane::Win32Words(2));
        // "The system cannot find the file specified." on Windows, "File not found." on Wine.
        std::string words = ReasonText(code);
        std::transform(words.begin(), words.end(), words.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        EXPECT_NE(words.find("file"), std::string::npos) << words;
    }
}

TEST(ErrorTextTest, ACodeOfOursHasItsCategorysWords) {
    const std::error_code ours = std::make_error_code(std::future_errc::no_state);
    EXPECT_FALSE(IsSystemError(ours));
    EXPECT_EQ(ReasonText(ours), ours.message());
    EXPECT_TRUE(IsSystemError(std::make_error_code(std::errc::permission_denied)));
}

} // namespace
