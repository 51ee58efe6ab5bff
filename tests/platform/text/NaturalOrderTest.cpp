// The natural order ignoring case (IMG_2 before IMG_10), in which a folder is listed and its
// files are numbered.
#include "platform/text/NaturalOrder.h"

#include "platform/text/String.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Sign(int v) {
    return (v > 0) - (v < 0);
}

} // namespace

TEST(NaturalOrder, CompareNoCaseTable) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"IMG_2", "IMG_10", -1}, {"img_2", "IMG_10", -1},
        {"a01", "a1", -1},       {"1", "01", 1},
        {"abc", "ABC", 1},       {"same", "same", 0},
        {"", "a", -1},           {"", "", 0},
        {"x0", "x", 1},          {"a9b", "a10a", -1},
        {"a1b", "a01c", -1},     {"Z", "a", 1},
        {"9", "a", -1},          {"9", "!", 1},
        {"1.jpg", "1 .jpg", 1},  {"\xC3\x84rger", "\xC3\xA4rger", -1},
        {"\xFF", "\xC3\xBF", 1}, {"\xC3\xBF", "z", 1},
        {"x2y3", "x2y03", 1},    {"x2y3", "x02y4", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " <> " + c.b);
        EXPECT_EQ(Sign(tolvane::text::NaturalCompareNoCase(c.a, c.b)), c.expected);
        EXPECT_EQ(Sign(tolvane::text::NaturalCompareNoCase(c.b, c.a)), -c.expected);
    }
}

TEST(NaturalOrder, NamesWithoutDigitsFollowCompareNoCase) {
    // Away from numbers the order is the text type's own comparison ignoring case.
    const char* names[] = {"a",
                           "A",
                           "b",
                           "_",
                           "~",
                           "\xC3\xA9",
                           "\xC3\x89",
                           "\xFF",
                           "\xC3(",
                           "\xE2\x82\xAC",
                           "\xCE\xA9",
                           "\xCF\x89",
                           "\xE9",
                           "ab\xC3\xA9",
                           "AB\xC3\x89x",
                           "\xF0\x9F\x98\x80",
                           "",
                           "\x80\x80",
                           "Z."};
    for (const char* a : names) {
        for (const char* b : names) {
            int noCase = CString(a).CompareNoCase(b);
            if (noCase != 0) {
                EXPECT_EQ(Sign(tolvane::text::NaturalCompareNoCase(a, b)), Sign(noCase))
                    << "\"" << a << "\" <> \"" << b << "\"";
            } else {
                EXPECT_EQ(Sign(tolvane::text::NaturalCompareNoCase(a, b)),
                          Sign(CString(a).Compare(b)))
                    << "\"" << a << "\" <> \"" << b << "\"";
            }
        }
    }
}
