// The reason text of an errno and of our own codes.
#include "platform/files/ErrorText.h"
#include "platform/files/journal/Store.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

namespace {

TEST(ErrorTextTest, AnErrnoInTheWordsOfTheSystem) {
    // The last two rows are numbers the system has no words for; they come out as "Error" and the
    // number, sign included.
    struct Case {
        int err;
        const char* words;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EEXIST, "File exists"},
        {EACCES, "Permission denied"},
        {100000, "Error 100000"},
        {-3, "Error -3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        // The same number as a bare int and in either standard category has to give the same
        // words.
        EXPECT_EQ(tolvane::ReasonText(c.err), c.words);
        EXPECT_EQ(tolvane::ReasonText(std::error_code(c.err, std::system_category())), c.words);
        EXPECT_EQ(tolvane::ReasonText(std::error_code(c.err, std::generic_category())), c.words);
    }
    EXPECT_EQ(tolvane::ReasonText(std::make_error_code(std::errc::file_too_large)),
              "File too large");
}

TEST(ErrorTextTest, OurOwnCodesInTheirOwnWords) {
    // The enum turns into an error_code by itself, which works because it is registered as an
    // error code enum; the code then carries the journal's category.
    const std::error_code ours = tolvane::journal::JournalError::Foreign;
    EXPECT_FALSE(tolvane::IsSystemError(ours));
    EXPECT_EQ(tolvane::ReasonText(ours), "the journal is not the user's alone");
    // Both standard categories count as the system's, the system one here and the generic one
    // below.
    EXPECT_TRUE(tolvane::IsSystemError(std::error_code(ENOENT, std::system_category())));
    EXPECT_TRUE(tolvane::IsSystemError(std::make_error_code(std::errc::io_error)));
}

TEST(ErrorTextTest, ReasonsInEnglish) {
    struct Case {
        std::error_code error;
        std::string text;
    };
    // The last row asks the library for its expected text, since the wording of a future error
    // differs between standard libraries. Its category is neither the system's nor the generic
    // one, so its number must not be read as an errno.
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
