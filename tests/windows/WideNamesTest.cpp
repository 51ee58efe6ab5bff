// Names between WTF-8 and UTF-16, and the extended-length form of a path.
#include "platform/files/windows/WideNames.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;
using tolvane::ExtendedPath;
using tolvane::WideToWtf8;
using tolvane::Wtf8ToWide;

namespace {

std::wstring Units(std::initializer_list<unsigned> units) {
    std::wstring out;
    for (unsigned unit : units) {
        out += static_cast<wchar_t>(unit);
    }
    return out;
}

struct NameCase {
    std::wstring wide;
    std::string wtf8;
};

class WideNames : public testing::TestWithParam<NameCase> {};

TEST_P(WideNames, BothWays) {
    const NameCase& c = GetParam();
    EXPECT_EQ(WideToWtf8(c.wide), c.wtf8);
    tolvane::Expected<std::wstring> wide = Wtf8ToWide(c.wtf8);
    ASSERT_TRUE(wide) << wide.error().Words();
    EXPECT_EQ(*wide, c.wide);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WideNames,
    testing::Values(NameCase{L"", ""}, NameCase{L"photo.jpg", "photo.jpg"},
                    NameCase{Units({'a', 0, 'b'}), "a\0b"s},
                    NameCase{Units({'c', 'a', 'f', 0xE9}), "caf\xC3\xA9"},
                    NameCase{Units({0x212A}), "\xE2\x84\xAA"},
                    NameCase{Units({0xFEFF, 'a'}), "\xEF\xBB\xBF"
                                                   "a"},
                    NameCase{Units({0xFFFD}), "\xEF\xBF\xBD"},
                    NameCase{Units({0xD83D, 0xDE00}), "\xF0\x9F\x98\x80"},
                    NameCase{Units({0xDBFF, 0xDFFF}), "\xF4\x8F\xBF\xBF"},
                    // Surrogates without their partner, alone, at either end, and in the
                    // wrong order.
                    NameCase{Units({0xD800}), "\xED\xA0\x80"},
                    NameCase{Units({0xDBFF}), "\xED\xAF\xBF"},
                    NameCase{Units({0xDC00}), "\xED\xB0\x80"},
                    NameCase{Units({0xDFFF}), "\xED\xBF\xBF"},
                    NameCase{Units({'a', 0xD83D}), "a\xED\xA0\xBD"},
                    NameCase{Units({0xDE00, 'z'}), "\xED\xB8\x80z"},
                    NameCase{Units({0xDE00, 0xD83D}), "\xED\xB8\x80\xED\xA0\xBD"},
                    NameCase{Units({0xD83D, 0xD83D, 0xDE00}), "\xED\xA0\xBD\xF0\x9F\x98\x80"}));

struct RefusedCase {
    const char* why;
    std::string bytes;
};

class WideNamesRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(WideNamesRefused, NoNameIsGuessed) {
    const RefusedCase& c = GetParam();
    tolvane::Expected<std::wstring> wide = Wtf8ToWide(c.bytes);
    ASSERT_FALSE(wide) << c.why;
    EXPECT_EQ(wide.error().code, std::errc::illegal_byte_sequence) << c.why;
}

INSTANTIATE_TEST_SUITE_P(Table, WideNamesRefused,
                         testing::Values(RefusedCase{"a lone continuation byte", "\x80"},
                                         RefusedCase{"a byte no UTF-8 has", "a\xFF"},
                                         RefusedCase{"a cut-off character", "\xC3"},
                                         RefusedCase{"a cut-off surrogate", "\xED\xA0"},
                                         RefusedCase{"an overlong slash", "\xC0\xAF"},
                                         RefusedCase{"above U+10FFFF", "\xF4\x90\x80\x80"},
                                         RefusedCase{"a pair written as two surrogates",
                                                     "\xED\xA0\xBD\xED\xB8\x80"}));

TEST(WideNamesRandom, EveryUtf16NameComesBack) {
    // Any sequence of 16-bit units, surrogates of either kind anywhere among them.
    std::mt19937 rng(20270104u);
    std::uniform_int_distribution<int> length(0, 24);
    std::uniform_int_distribution<unsigned> unit(1, 0xFFFF);
    std::uniform_int_distribution<unsigned> surrogate(0xD800, 0xDFFF);
    std::bernoulli_distribution takeSurrogate(0.3);
    for (int n = 0; n < 20000; ++n) {
        std::wstring name;
        for (int k = length(rng); k > 0; --k) {
            name += static_cast<wchar_t>(takeSurrogate(rng) ? surrogate(rng) : unit(rng));
        }
        const std::string wtf8 = WideToWtf8(name);
        tolvane::Expected<std::wstring> back = Wtf8ToWide(wtf8);
        ASSERT_TRUE(back) << n;
        ASSERT_EQ(*back, name) << n;
        // And the bytes are the one spelling of that name.
        ASSERT_EQ(WideToWtf8(*back), wtf8) << n;
    }
}

struct PathCase {
    std::string path;
    std::wstring extended;
};

class ExtendedPaths : public testing::TestWithParam<PathCase> {};

TEST_P(ExtendedPaths, AsWin32ReadsThePath) {
    const PathCase& c = GetParam();
    tolvane::Expected<std::wstring> extended = ExtendedPath(c.path);
    ASSERT_TRUE(extended) << c.path << ": " << extended.error().Words();
    EXPECT_EQ(*extended, c.extended) << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtendedPaths,
    testing::Values(PathCase{"C:\\", L"\\\\?\\C:\\"},
                    PathCase{"C:\\Trips\\a.jpg", L"\\\\?\\C:\\Trips\\a.jpg"},
                    PathCase{"c:/Trips/a.jpg", L"\\\\?\\c:\\Trips\\a.jpg"},
                    PathCase{"C:\\Trips\\.\\x\\..\\a.jpg", L"\\\\?\\C:\\Trips\\a.jpg"},
                    PathCase{"C:\\Trips\\", L"\\\\?\\C:\\Trips\\"},
                    // Win32 drops the dots and spaces a name ends with: a new name that ends in
                    // "." (a file without an extension) gets no trailing dot.
                    PathCase{"C:\\Trips\\a.", L"\\\\?\\C:\\Trips\\a"},
                    PathCase{"\\\\server\\share\\a.jpg", L"\\\\?\\UNC\\server\\share\\a.jpg"},
                    PathCase{"\\\\?\\C:\\Trips\\a.", L"\\\\?\\C:\\Trips\\a."},
                    PathCase{"C:\\caf\xC3\xA9\\\xED\xA0\x80",
                             L"\\\\?\\C:\\caf\u00E9\\" + Units({0xD800})}));

TEST(ExtendedPath, APathPastMaxPathKeepsEveryStep) {
    std::string path = "C:\\";
    std::wstring expected = L"\\\\?\\C:\\";
    for (int i = 0; i < 40; ++i) {
        path += "folder-with-a-long-name-" + std::to_string(i) + "\\";
        expected += L"folder-with-a-long-name-" + std::to_wstring(i) + L"\\";
    }
    path += "a.jpg";
    expected += L"a.jpg";
    ASSERT_GT(path.size(), 260u);
    tolvane::Expected<std::wstring> extended = ExtendedPath(path);
    ASSERT_TRUE(extended) << extended.error().Words();
    EXPECT_EQ(*extended, expected);
}

TEST(ExtendedPath, OnlyAbsolutePathsAndNoZeroBytes) {
    for (const std::string& path :
         {"a.jpg"s, "Trips\\a.jpg"s, "C:a.jpg"s, "\\Trips"s, ""s, "C:\\a\0b"s}) {
        tolvane::Expected<std::wstring> extended = ExtendedPath(path);
        ASSERT_FALSE(extended) << path;
        EXPECT_EQ(extended.error().code, std::errc::invalid_argument) << path;
    }
    EXPECT_EQ(ExtendedPath("C:\\\x80").error().code, std::errc::illegal_byte_sequence);
}

} // namespace
