#include "platform/files/ErrorText.h"

#include <gtest/gtest.h>

#include <future>

namespace {

TEST(ErrorTextTest, ReasonsInEnglish) {
    struct Case {
        std::error_code error;
        std::string text;
    };
    const Case cases[] = {
        {std::make_error_code(std::errc::no_such_file_or_directory), "No such file or directory"},
        {std::make_error_code(std::errc::file_exists), "File exists"},
        {std::make_error_code(std::errc::operation_not_permitted), "Operation not permitted"},
        {std::error_code(EIO, std::system_category()), "Input/output error"},
        {std::error_code(99999, std::generic_category()), "Error 99999"},
        // Not an errno: the category's own words.
        {std::make_error_code(std::future_errc::no_state),
         std::make_error_code(std::future_errc::no_state).message()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tolvane::ReasonText(c.error), c.text);
    }
}

} // namespace
