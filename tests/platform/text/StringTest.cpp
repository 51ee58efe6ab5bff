// CString: byte lengths, UTF-8 units for find/trim/case/compare. The Qt bridge has its own suite
// (tests/platform/window/QtTextTest.cpp), so that this one builds wherever the text layer does.
#include "platform/text/String.h"

#include "platform/text/TextSamples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

using namespace std::string_literals;
using tolvane::test::Hex;
using tolvane::test::InvalidBytes;
using tolvane::test::RandomSample;
using tolvane::text::DecodeUnit;
using tolvane::text::IsUnitBoundary;
using tolvane::text::ToLower;
using tolvane::text::ToUpper;
using tolvane::text::UnitLength;

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tests rely on its sign and not on its size.
// For -32 the sum is 0 - 1 = -1.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Unit starts found the slow way, by stepping from the beginning.
std::set<size_t> Boundaries(const std::string& s) {
    std::set<size_t> out;
    size_t i = 0;
    while (i < s.size()) {
        out.insert(i);
        // Inside the text UnitLength gives at least 1, because an invalid byte is a unit of its
        // own. The loop depends on this: a length of 0 would keep it at the same index forever.
        i += static_cast<size_t>(UnitLength(s, i));
    }
    // The end counts as a boundary too, since a match may finish there. The empty text therefore
    // gives {0}.
    out.insert(s.size());
    return out;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction and size

TEST(CStringConstruct, NullAndEmpty) {
    // Null pointers and counts of zero or less all give the empty text. With a null pointer the
    // length of 5 must be ignored, as there is nothing to read.
    EXPECT_TRUE(CString().IsEmpty());
    EXPECT_TRUE(CString(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_TRUE(CString(nullptr, 5).IsEmpty());
    EXPECT_TRUE(CString("abc", 0).IsEmpty());
    EXPECT_TRUE(CString("abc", -2).IsEmpty());
    EXPECT_TRUE(CString('x', 0).IsEmpty());
    EXPECT_TRUE(CString('x', -1).IsEmpty());
    CString s("abc");
    // Assigning null clears the old text, while appending null further down changes nothing.
    s = static_cast<const char*>(nullptr);
    EXPECT_TRUE(s.IsEmpty());
    s = "de";
    s += static_cast<const char*>(nullptr);
    EXPECT_EQ(s.str(), "de");
}

TEST(CStringConstruct, EmbeddedZeroBytesKeptByLengthConstructor) {
    const char raw[] = {'a', '\0', 'b', '\0', '\0', 'c'};
    CString s(raw, 6);
    EXPECT_EQ(s.GetLength(), 6);
    EXPECT_EQ(s.str(), "a\0b\0\0c"s);
    EXPECT_EQ(s.GetAt(1), '\0');
    EXPECT_EQ(s[5], 'c');
    EXPECT_EQ(s.Find('\0'), 1);
    EXPECT_EQ(s.ReverseFind('\0'), 4);
    EXPECT_EQ(s.Find('c'), 5);
    EXPECT_EQ(s.Find("c"), 5);
    EXPECT_EQ(s.Right(1).str(), "c");
    EXPECT_EQ(s.Mid(1, 3).str(), "\0b\0"s);
    CString upper(s);
    upper.MakeUpper();
    EXPECT_EQ(upper.str(), "A\0B\0\0C"s);
    // Compare against a C string sees the whole text, not just the part before the zero.
    EXPECT_NE(s.Compare("a"), 0);
    EXPECT_GT(s.CompareNoCase("A"), 0);
    EXPECT_EQ(s.CompareNoCase(CString("A\0B\0\0C"s)), 0);
}

TEST(CStringConstruct, BytesOfATextAboutToGoAreHandedOver) {
    // Bound to a const reference, the bytes of a temporary text live on with the reference.
    const std::string& bytes = CString("from a temporary").str();
    EXPECT_EQ(bytes, "from a temporary");
    EXPECT_TRUE((std::is_same_v<decltype(CString().str()), std::string>));
    CString kept("kept");
    EXPECT_TRUE((std::is_same_v<decltype(kept.str()), std::string&>));
    EXPECT_EQ(kept.str(), "kept");
}

TEST(CStringConstruct, RepeatAndStdString) {
    EXPECT_EQ(CString('-', 3).str(), "---");
    EXPECT_EQ(CString('q').str(), "q");
    EXPECT_EQ(CString("x\0y"s).GetLength(), 3);
    // The view covers four bytes and the next byte is 'o', not a zero, so the constructor has to
    // go by the view's size.
    EXPECT_EQ(CString(std::string_view("hello", 4)).str(), "hell");
    EXPECT_EQ(CString("h\xC3\xA9").GetLength(), 3); // bytes, not characters
}

TEST(CStringConstruct, ConcatenationAndEquality) {
    CString a("ab");
    EXPECT_EQ((a + "cd").str(), "abcd");
    EXPECT_EQ(("xy" + a).str(), "xyab");
    EXPECT_EQ((a + '!').str(), "ab!");
    EXPECT_EQ((a + CString("\xC3\xA9")).str(), "ab\xC3\xA9");
    // The sums above return new texts and leave a as "ab". The appends from here on change a
    // itself, one for each kind of operand.
    a += 'c';
    a += CString("d");
    a += "e";
    EXPECT_EQ(a.str(), "abcde");
    EXPECT_TRUE(a == "abcde");
    EXPECT_TRUE("abcde" == a);
    EXPECT_TRUE(a != "ABCDE");
    EXPECT_TRUE(CString("a") < CString("b"));
    // Reads the text through the conversion to a C string, which must end in a zero byte for this
    // comparison to stop.
    EXPECT_STREQ(static_cast<const char*>(a), "abcde");
    a.SetAt(0, 'A');
    EXPECT_EQ(a.str(), "Abcde");
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
}

// ---------------------------------------------------------------------------------------------
// Left, Right, Mid (byte counts)

struct LeftRightCase {
    std::string text;
    // The same count goes to Left and to Right. Negative counts act as 0, and counts beyond the
    // length act as the length.
    int count;
    std::string left;
    std::string right;
};

// The fixture holds no state. It ties a row type to the TEST_P body below it, which runs once for
// each row of the instantiation; the other table tests are built the same way.
class CStringLeftRight : public testing::TestWithParam<LeftRightCase> {};

TEST_P(CStringLeftRight, Extracts) {
    const auto& c = GetParam();
    CString s(c.text);
    EXPECT_EQ(s.Left(c.count).str(), c.left) << Hex(c.text) << " n=" << c.count;
    EXPECT_EQ(s.Right(c.count).str(), c.right) << Hex(c.text) << " n=" << c.count;
}

// The text has 9 bytes, so counts 8, 9 and 10 are the last real cut, the exact length and the
// first clamped count. In the last row the text has 5 bytes: Right(3) starts at byte 2, the t, and
// keeps the second é whole.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringLeftRight,
    testing::Values(LeftRightCase{"photo.jpg", 0, "", ""}, LeftRightCase{"photo.jpg", -1, "", ""},
                    LeftRightCase{"photo.jpg", -100, "", ""},
                    LeftRightCase{"photo.jpg", 1, "p", "g"},
                    LeftRightCase{"photo.jpg", 4, "phot", ".jpg"},
                    LeftRightCase{"photo.jpg", 8, "photo.jp", "hoto.jpg"},
                    LeftRightCase{"photo.jpg", 9, "photo.jpg", "photo.jpg"},
                    LeftRightCase{"photo.jpg", 10, "photo.jpg", "photo.jpg"},
                    LeftRightCase{"photo.jpg", 1 << 30, "photo.jpg", "photo.jpg"},
                    LeftRightCase{"", 0, "", ""}, LeftRightCase{"", 3, "", ""},
                    // Counts are bytes, so they may cut a character.
                    LeftRightCase{"\xC3\xA9t\xC3\xA9", 1, "\xC3", "\xA9"},
                    LeftRightCase{"\xC3\xA9t\xC3\xA9", 3, "\xC3\xA9t", "t\xC3\xA9"}));

struct MidCase {
    std::string text;
    int first;
    int count; // -999: the one-argument form
    std::string expected;
};

class CStringMid : public testing::TestWithParam<MidCase> {};

TEST_P(CStringMid, Extracts) {
    const auto& c = GetParam();
    CString s(c.text);
    // As -999 selects the one-argument form, it can't serve as a negative count. The row with -4
    // covers those.
    const CString got = c.count == -999 ? s.Mid(c.first) : s.Mid(c.first, c.count);
    EXPECT_EQ(got.str(), c.expected) << Hex(c.text) << " first=" << c.first << " n=" << c.count;
}

// A negative first acts as 0 without shortening the count, so first -2 with count 3 gives "abc"
// and not "a". In the row with 1 << 30 twice the sum is 2^31, one more than a 32-bit int can hold,
// so the end can't be worked out as a plain int sum.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringMid,
    testing::Values(MidCase{"abcdef", 0, -999, "abcdef"}, MidCase{"abcdef", 2, -999, "cdef"},
                    MidCase{"abcdef", 6, -999, ""}, MidCase{"abcdef", 7, -999, ""},
                    MidCase{"abcdef", -3, -999, "abcdef"}, MidCase{"abcdef", 1, 2, "bc"},
                    MidCase{"abcdef", 4, 10, "ef"}, MidCase{"abcdef", 1, 0, ""},
                    MidCase{"abcdef", 1, -4, ""}, MidCase{"abcdef", -2, 3, "abc"},
                    MidCase{"abcdef", 6, 1, ""}, MidCase{"abcdef", 9, 1, ""},
                    MidCase{"abcdef", 2, 1 << 30, "cdef"}, MidCase{"abcdef", 1 << 30, 1 << 30, ""},
                    MidCase{"", 0, 5, ""}, MidCase{"a\xC3\xA9z", 2, 2, "\xA9z"}));

// ---------------------------------------------------------------------------------------------
// Units

struct UnitCase {
    std::string bytes;
    int codePoint; // of the unit at 0; -1 for an invalid byte
    // Always 1 for an invalid byte, however many bytes its lead byte announces. The bytes after it
    // are then judged afresh.
    int length;
};

class CStringUnits : public testing::TestWithParam<UnitCase> {};

TEST_P(CStringUnits, DecodesFirstUnit) {
    const auto& c = GetParam();
    // Starts with a value that is no possible length, so the check below fails if DecodeUnit
    // leaves it unset.
    int length = -7;
    EXPECT_EQ(DecodeUnit(c.bytes, 0, &length), c.codePoint) << Hex(c.bytes);
    EXPECT_EQ(length, c.length) << Hex(c.bytes);
    // UnitLength must agree with the length from DecodeUnit, since the scans in this test step
    // with either of them.
    EXPECT_EQ(UnitLength(c.bytes, 0), c.length) << Hex(c.bytes);
    // The length pointer is optional: with null, only the code point is returned.
    EXPECT_EQ(DecodeUnit(c.bytes, 0, nullptr), c.codePoint) << Hex(c.bytes);
}

// The valid rows sit at the edges of each length: 0x7F and 0x80, 0x7FF and 0x800, 0xFFFF and
// 0x10000, then 0x10FFFF, with 0xD7FF and 0xE000 on either side of the surrogates. For C3 A9 the
// value is (0x03 << 6) | 0x29 = 0xE9. A broken sequence gives up only its first byte: in C3 C3 A9
// the first C3 is invalid, and the second still starts an é.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringUnits,
    testing::Values(UnitCase{"A", 'A', 1}, UnitCase{"\0"s, 0, 1}, UnitCase{"\x7F", 0x7F, 1},
                    UnitCase{"\xC2\x80", 0x80, 2}, UnitCase{"\xC3\xA9", 0xE9, 2},
                    UnitCase{"\xDF\xBF", 0x7FF, 2}, UnitCase{"\xE0\xA0\x80", 0x800, 3},
                    UnitCase{"\xE2\x84\xAA", 0x212A, 3}, UnitCase{"\xED\x9F\xBF", 0xD7FF, 3},
                    UnitCase{"\xEE\x80\x80", 0xE000, 3}, UnitCase{"\xEF\xBF\xBF", 0xFFFF, 3},
                    UnitCase{"\xF0\x90\x80\x80", 0x10000, 4},
                    UnitCase{"\xF0\x9F\x98\x80", 0x1F600, 4},
                    UnitCase{"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
                    // Overlong forms.
                    UnitCase{"\xC0\x80", -1, 1}, UnitCase{"\xC1\xBF", -1, 1},
                    UnitCase{"\xE0\x80\x80", -1, 1}, UnitCase{"\xE0\x9F\xBF", -1, 1},
                    UnitCase{"\xF0\x80\x80\x80", -1, 1}, UnitCase{"\xF0\x8F\xBF\xBF", -1, 1},
                    // Surrogates.
                    UnitCase{"\xED\xA0\x80", -1, 1}, UnitCase{"\xED\xBF\xBF", -1, 1},
                    // Above U+10FFFF and bytes that never occur.
                    UnitCase{"\xF4\x90\x80\x80", -1, 1}, UnitCase{"\xF5\x80\x80\x80", -1, 1},
                    UnitCase{"\xF8\x88\x80\x80\x80", -1, 1}, UnitCase{"\xFE", -1, 1},
                    UnitCase{"\xFF", -1, 1},
                    // Stray continuation bytes and cut sequences.
                    UnitCase{"\x80", -1, 1}, UnitCase{"\xBF\xBF", -1, 1}, UnitCase{"\xC3", -1, 1},
                    UnitCase{"\xC3z", -1, 1}, UnitCase{"\xC3\xC3\xA9", -1, 1},
                    UnitCase{"\xE2\x82", -1, 1}, UnitCase{"\xE2\x82z", -1, 1},
                    UnitCase{"\xF0\x9F\x98", -1, 1}, UnitCase{"\xF0\x9F\x98z", -1, 1}));

TEST(CStringUnitsEdge, PastTheEndHasNoUnit) {
    int length = 9;
    // Past the end the code point is -1, as for an invalid byte, and only the length tells them
    // apart: 0 here and 1 there. A loop that steps by the length must therefore stop at the size.
    EXPECT_EQ(DecodeUnit("ab", 2, &length), -1);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(UnitLength("ab", 2), 0);
    EXPECT_EQ(UnitLength("", 0), 0);
    // An index inside the text works like the start of one. The length is now 2, which also shows
    // that the 0 from the earlier call has been overwritten.
    EXPECT_EQ(DecodeUnit("a\xC3\xA9", 1, &length), 0xE9);
    EXPECT_EQ(length, 2);
}

struct BoundaryCase {
    std::string bytes;
    std::vector<size_t> boundaries; // every unit start, plus the end
};

class CStringBoundaries : public testing::TestWithParam<BoundaryCase> {};

TEST_P(CStringBoundaries, MatchesTheUnitStarts) {
    const auto& c = GetParam();
    const std::set<size_t> expected(c.boundaries.begin(), c.boundaries.end());
    // Goes one index past the end, where no boundary may be reported. The end itself is a
    // boundary.
    for (size_t i = 0; i <= c.bytes.size() + 1; ++i) {
        EXPECT_EQ(IsUnitBoundary(c.bytes, i), expected.count(i) == 1) << Hex(c.bytes) << " @" << i;
    }
}

// In C3 A9 A9 the first A9 belongs to the é and the second is a unit of its own, so the same byte
// value gives different answers. Five 80 bytes are more than a character can have after its lead,
// so looking back must not join them to anything. One literal is split before its b, because b is
// a hex digit and would become part of the escape.
INSTANTIATE_TEST_SUITE_P(Table, CStringBoundaries,
                         testing::Values(BoundaryCase{"", {0}}, BoundaryCase{"ab", {0, 1, 2}},
                                         BoundaryCase{"\xC3\xA9", {0, 2}},
                                         BoundaryCase{"\xA9", {0, 1}},
                                         BoundaryCase{"\xC3\xA9\xA9", {0, 2, 3}},
                                         BoundaryCase{"\x80\x80\x80\x80\x80", {0, 1, 2, 3, 4, 5}},
                                         BoundaryCase{"\xF0\x9F\x98\x80\x80", {0, 4, 5}},
                                         BoundaryCase{"\xF0\x9F\x98z", {0, 1, 2, 3, 4}},
                                         BoundaryCase{"\xED\xA0\x80", {0, 1, 2, 3}},
                                         BoundaryCase{"a\xE2\x84\xAA"
                                                      "b",
                                                      {0, 1, 4, 5}},
                                         BoundaryCase{"\xC0\xAF\xC3\xA9", {0, 1, 2, 4}}));

TEST(CStringBoundariesRandom, LocalCheckAgreesWithScanFromStart) {
    for (const std::string& s : RandomSample(20240611u, 2000)) {
        // The expected set comes from stepping through the whole text, so an error in looking at
        // nearby bytes shows up as a difference at some index.
        const std::set<size_t> expected = Boundaries(s);
        for (size_t i = 0; i <= s.size(); ++i) {
            EXPECT_EQ(IsUnitBoundary(s, i), expected.count(i) == 1) << Hex(s) << " @" << i;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Find, ReverseFind

struct FindCharCase {
    std::string text;
    char ch;
    int start;
    int expected;
};

class CStringFindChar : public testing::TestWithParam<FindCharCase> {};

TEST_P(CStringFindChar, FindsOnUnitBoundaries) {
    const auto& c = GetParam();
    EXPECT_EQ(CString(c.text).Find(c.ch, c.start), c.expected)
        << Hex(c.text) << " ch=" << Hex(std::string(1, c.ch)) << " start=" << c.start;
}

// The dots are at bytes 7 and 11 of 14, so a start of 7 still finds 7 and a start of 8 moves on to
// 11. In C3 7A C3 A9 the first C3 is invalid and counts as a unit at 0, while the later C3 leads
// an é, so a search from 1 finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringFindChar,
    testing::Values(
        FindCharCase{"archive.tar.gz", '.', 0, 7}, FindCharCase{"archive.tar.gz", '.', 7, 7},
        FindCharCase{"archive.tar.gz", '.', 8, 11}, FindCharCase{"archive.tar.gz", '.', 12, -1},
        FindCharCase{"archive.tar.gz", '.', -5, 7}, FindCharCase{"archive.tar.gz", '.', 14, -1},
        FindCharCase{"archive.tar.gz", '.', 99, -1}, FindCharCase{"archive", '.', 0, -1},
        FindCharCase{"", '.', 0, -1}, FindCharCase{"Archive", 'a', 0, -1},
        // A lone byte never matches inside a character...
        FindCharCase{"\xC3\xA9", '\xA9', 0, -1}, FindCharCase{"\xC3\xA9", '\xC3', 0, -1},
        FindCharCase{"\xE2\x84\xAA", '\x84', 0, -1},
        // ...but does where it is a unit of its own.
        FindCharCase{"\xA9", '\xA9', 0, 0}, FindCharCase{"\xC3\xA9\xA9", '\xA9', 0, 2},
        FindCharCase{"\xC3z\xC3\xA9", '\xC3', 0, 0}, FindCharCase{"\xC3z\xC3\xA9", '\xC3', 1, -1},
        FindCharCase{"\xC3\xA9.", '.', 0, 2},
        // A start inside a character still finds only later units.
        FindCharCase{"\xC3\xA9\xA9", '\xA9', 1, 2}));

struct FindStringCase {
    std::string text;
    std::string sub;
    int start;
    int expected;
};

class CStringFindString : public testing::TestWithParam<FindStringCase> {};

TEST_P(CStringFindString, FindsWholeUnits) {
    const auto& c = GetParam();
    // The needle is passed as a C string, so a row's sub must not contain a zero byte.
    EXPECT_EQ(CString(c.text).Find(c.sub.c_str(), c.start), c.expected)
        << Hex(c.text) << " sub=" << Hex(c.sub) << " start=" << c.start;
}

// The empty text is found at the start itself, up to and including the length: 14 gives 14, but 15
// gives -1. For "a\xC3" in "a\xC3\xA9" the bytes match at 0, but the match would end at byte 2,
// inside the é, so it doesn't count.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringFindString,
    testing::Values(
        FindStringCase{"archive.tar.gz", ".tar", 0, 7}, FindStringCase{"archive.tar.gz", "", 0, 0},
        FindStringCase{"archive.tar.gz", "", 5, 5}, FindStringCase{"archive.tar.gz", "", 14, 14},
        FindStringCase{"archive.tar.gz", "", 15, -1},
        FindStringCase{"archive.tar.gz", "gz", 13, -1},
        FindStringCase{"archive.tar.gz", "gz", 12, 12},
        FindStringCase{"archive.tar.gz", "archive.tar.gz!", 0, -1},
        FindStringCase{"archive.tar.gz", "ARCHIVE", 0, -1}, FindStringCase{"abcabc", "bc", -3, 1},
        FindStringCase{"abcabc", "bc", 2, 4}, FindStringCase{"", "a", 0, -1},
        FindStringCase{"", "", 0, 0}, FindStringCase{"caf\xC3\xA9 caf\xC3\xA9", "\xC3\xA9", 0, 3},
        FindStringCase{"caf\xC3\xA9 caf\xC3\xA9", "\xC3\xA9", 4, 9},
        FindStringCase{"\xC3\xA9", "\xA9", 0, -1}, FindStringCase{"\xA9", "\xA9", 0, 0},
        FindStringCase{"\xC3\xA9\xA9", "\xA9", 0, 2},
        // The match must end on a unit boundary too.
        FindStringCase{"a\xC3\xA9", "a\xC3", 0, -1}, FindStringCase{"a\xC3z", "a\xC3", 0, 0},
        FindStringCase{"a\xC3\xA9 a\xC3", "a\xC3", 0, 4},
        FindStringCase{"\xE2\x84\xAA", "\x84\xAA", 0, -1},
        FindStringCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98", 0, -1},
        FindStringCase{"\xF0\x9F\x98z", "\xF0\x9F\x98", 0, 0},
        FindStringCase{"x\xC3\xA9y\xC3\xA9", "\xC3\xA9y", 0, 1},
        // Start inside a character: the empty text is found at the next unit start.
        FindStringCase{"\xC3\xA9z", "", 1, 2}));

TEST(CStringFindString, NullSubFindsNothing) {
    // A null needle differs from an empty one, which would be found at 0.
    EXPECT_EQ(CString("abc").Find(static_cast<const char*>(nullptr)), -1);
}

TEST(CStringFindRandom, AgreesWithUnitByUnitSearch) {
    std::mt19937 rng(77u);
    for (const std::string& text : RandomSample(99u, 1500)) {
        const std::set<size_t> units = Boundaries(text);
        // The upper end is the size itself, so a needle can reach the end of the text or be empty.
        std::uniform_int_distribution<size_t> pos(0, text.size());
        for (int k = 0; k < 4; ++k) {
            // Needles cut at arbitrary bytes, so some split characters.
            size_t a = pos(rng);
            size_t b = pos(rng);
            if (a > b) {
                std::swap(a, b);
            }
            // Needles have at most 6 bytes. When both positions are equal the needle is empty,
            // which checks the empty-text rule on random input as well.
            const std::string sub = text.substr(a, std::min<size_t>(b - a, 6));
            // Find would stop at the zero and look for a shorter needle than the reference loop
            // does, so the two could rightly differ. Such needles are skipped.
            if (sub.find('\0') != std::string::npos) {
                continue;
            }
            // Subtracting 1 gives starts from -1 to one less than the size, so negative starts are
            // drawn too. A start may fall inside a character.
            const int start = static_cast<int>(pos(rng)) - 1;
            int expected = -1;
            // The reference search tries each byte position from the clamped start and takes the
            // first that passes. The bound lets p reach text.size() when the needle is empty.
            for (size_t p = static_cast<size_t>(std::max(start, 0)); p + sub.size() <= text.size();
                 ++p) {
                // Both ends of the match must be unit starts or the end of the text. Equal bytes
                // alone would also accept half of a character.
                if (units.count(p) && units.count(p + sub.size()) &&
                    text.compare(p, sub.size(), sub) == 0) {
                    expected = static_cast<int>(p);
                    break;
                }
            }
            EXPECT_EQ(CString(text).Find(sub.c_str(), start), expected)
                << Hex(text) << " sub=" << Hex(sub) << " start=" << start;
            // For a needle of one byte the char overload must give the same answer as the string
            // overload.
            if (sub.size() == 1) {
                EXPECT_EQ(CString(text).Find(sub[0], start), expected) << Hex(text);
            }
        }
    }
}

struct ReverseFindCase {
    std::string text;
    char ch;
    int expected;
};

class CStringReverseFind : public testing::TestWithParam<ReverseFindCase> {};

TEST_P(CStringReverseFind, FindsLastOnUnitBoundary) {
    const auto& c = GetParam();
    EXPECT_EQ(CString(c.text).ReverseFind(c.ch), c.expected)
        << Hex(c.text) << " ch=" << Hex(std::string(1, c.ch));
}

// In C3 A9 A9 C3 A9 the last A9 byte is at 4 but belongs to an é, so the answer is the lone one at
// 2. In "café.txt" the dot is at byte 5, because the é takes two bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringReverseFind,
    testing::Values(ReverseFindCase{"archive.tar.gz", '.', 11}, ReverseFindCase{".profile", '.', 0},
                    ReverseFindCase{"README", '.', -1}, ReverseFindCase{"", '.', -1},
                    ReverseFindCase{"name.", '.', 4}, ReverseFindCase{"a/b/c", '/', 3},
                    ReverseFindCase{"caf\xC3\xA9.txt", '.', 5},
                    ReverseFindCase{"\xC3\xA9", '\xA9', -1}, ReverseFindCase{"\xA9", '\xA9', 0},
                    ReverseFindCase{"\xA9\xC3\xA9", '\xA9', 0},
                    ReverseFindCase{"\xC3\xA9\xA9\xC3\xA9", '\xA9', 2},
                    ReverseFindCase{"\xC3\xC3\xA9", '\xC3', 0}));

// ---------------------------------------------------------------------------------------------
// Trimming

TEST(CStringTrim, RemovesEachWhiteSpaceCharacter) {
    for (char ws : {' ', '\t', '\n', '\v', '\f', '\r'}) {
        const std::string w(1, ws);
        // Two leading characters show that trimming goes on after the first one, and the space
        // between a and b shows that it stops at the first character to keep.
        CString both(w + w + "a b" + w);
        both.Trim();
        EXPECT_EQ(both.str(), "a b") << Hex(w);
        CString left(w + "x" + w);
        left.TrimLeft();
        EXPECT_EQ(left.str(), "x" + w) << Hex(w);
        CString right(w + "x" + w);
        right.TrimRight();
        EXPECT_EQ(right.str(), w + "x") << Hex(w);
    }
    // With nothing to keep, trimming from both ends must finish with an empty text and not run
    // past it.
    CString all(" \t\n\v\f\r");
    all.Trim();
    EXPECT_TRUE(all.IsEmpty());
}

TEST(CStringTrim, KeepsEverythingElse) {
    // Non-breaking space (as a character and as a lone byte), next line, ideographic space,
    // the ASCII separators, a zero byte, and bytes whose low 7 bits are white space.
    const std::vector<std::string> kept = {
        "\xC2\xA0",     "\xA0", "\xC2\x85", "\x85", "\xE3\x80\x80",
        "\xE2\x80\x82", "\x1C", "\x1F",     "\0"s,  "\x89",
        "\x8A",         "_",    "x"};
    // Each entry is tried twice: directly at both ends, where nothing may go, and inside spaces,
    // where only the spaces may go. As an example of the low-bits case, 0x89 & 0x7F is 0x09, the
    // tab, yet 0x89 stays.
    for (const std::string& k : kept) {
        CString s(k + "mid" + k);
        s.Trim();
        EXPECT_EQ(s.str(), k + "mid" + k) << Hex(k);
        CString t(" " + k + " ");
        t.Trim();
        EXPECT_EQ(t.str(), k) << Hex(k);
    }
}

TEST(CStringTrim, ReturnsItselfForChaining) {
    CString s("  a  ");
    // Comparing addresses shows that each call works on s itself and returns it, not a trimmed
    // copy. The first call leaves "a  " and the second "a", so the last one has nothing to remove.
    EXPECT_EQ(&s.TrimLeft(), &s);
    EXPECT_EQ(&s.TrimRight(), &s);
    EXPECT_EQ(&s.Trim(), &s);
    EXPECT_EQ(s.str(), "a");
}

// ---------------------------------------------------------------------------------------------
// Case

struct CaseCase {
    std::string text;
    std::string lower;
    std::string upper;
};

class CStringCase : public testing::TestWithParam<CaseCase> {};

TEST_P(CStringCase, MapsPerCodePoint) {
    const auto& c = GetParam();
    CString lower(c.text);
    EXPECT_EQ(lower.MakeLower().str(), c.lower) << Hex(c.text) << " -> " << Hex(lower.str());
    // Upper case starts from a fresh copy of the row's text. Taken from the lower-case result, the
    // Kelvin sign would first become k and then K, not stay as it is.
    CString upper(c.text);
    EXPECT_EQ(upper.MakeUpper().str(), c.upper) << Hex(c.text) << " -> " << Hex(upper.str());
}

// Lengths may change: the Kelvin sign goes from three bytes to one, so later text moves. Both
// small sigmas go up to the same capital, while the capital always goes down to the ordinary small
// sigma, even at the end of a word. Literals are split where the next letter is a hex digit, as in
// "\x9F" "e".
INSTANTIATE_TEST_SUITE_P(
    Table, CStringCase,
    testing::Values(
        CaseCase{"", "", ""}, CaseCase{"Photo_01.JPG", "photo_01.jpg", "PHOTO_01.JPG"},
        CaseCase{"@[`{", "@[`{", "@[`{"},
        // ß has no one-character upper case, so it stays.
        CaseCase{"stra\xC3\x9F"
                 "e",
                 "stra\xC3\x9F"
                 "e",
                 "STRA\xC3\x9F"
                 "E"},
        CaseCase{"\xE1\xBA\x9E", "\xC3\x9F", "\xE1\xBA\x9E"}, // capital sharp s
        CaseCase{"\xC3\xA9\xC3\x80", "\xC3\xA9\xC3\xA0", "\xC3\x89\xC3\x80"},
        CaseCase{"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        // Turkish: dotless i goes up to plain I, dotted capital I down to plain i, and plain
        // i and I map to each other whatever the locale.
        CaseCase{"\xC4\xB1", "\xC4\xB1", "I"}, CaseCase{"\xC4\xB0", "i", "\xC4\xB0"},
        CaseCase{"iI", "ii", "II"},
        // Kelvin sign and ohm sign lower to letters of other lengths.
        CaseCase{"\xE2\x84\xAA", "k", "\xE2\x84\xAA"},
        CaseCase{"\xE2\x84\xA6", "\xCF\x89", "\xE2\x84\xA6"},
        CaseCase{"\xC3\xBF", "\xC3\xBF", "\xC5\xB8"}, // y with diaeresis: 2 bytes both ways
        CaseCase{"\xCE\xA3\xCF\x82\xCF\x83", "\xCF\x83\xCF\x82\xCF\x83",
                 "\xCE\xA3\xCE\xA3\xCE\xA3"},
        CaseCase{"\xC7\x85", "\xC7\x86", "\xC7\x84"}, // title-case digraph
        CaseCase{"\xE1\xBE\x80", "\xE1\xBE\x80", "\xE1\xBE\x88"},
        CaseCase{"\xF0\x90\x90\x80\xF0\x90\x90\xA8", "\xF0\x90\x90\xA8\xF0\x90\x90\xA8",
                 "\xF0\x90\x90\x80\xF0\x90\x90\x80"}, // Deseret, four bytes
        CaseCase{"\xE4\xB8\xAD\xE6\x96\x87", "\xE4\xB8\xAD\xE6\x96\x87",
                 "\xE4\xB8\xAD\xE6\x96\x87"},
        // Invalid bytes stay as they are, next to letters that change.
        CaseCase{"A\xC3"
                 "B",
                 "a\xC3"
                 "b",
                 "A\xC3"
                 "B"},
        CaseCase{"\xFF\xC3\x89\x80", "\xFF\xC3\xA9\x80", "\xFF\xC3\x89\x80"},
        CaseCase{"\xC0\xC1\xED\xA0\x80", "\xC0\xC1\xED\xA0\x80", "\xC0\xC1\xED\xA0\x80"},
        CaseCase{"\xE2\x84"
                 "K\xE2\x84\xAA",
                 "\xE2\x84"
                 "kk",
                 "\xE2\x84"
                 "K\xE2\x84\xAA"},
        CaseCase{"\xC3"
                 "a\xC3\xA9",
                 "\xC3"
                 "a\xC3\xA9",
                 "\xC3"
                 "A\xC3\x89"}));

struct CodePointCase {
    char32_t cp;
    char32_t lower;
    char32_t upper;
};

class CStringCodePointCase : public testing::TestWithParam<CodePointCase> {};

TEST_P(CStringCodePointCase, SimpleMapping) {
    const auto& c = GetParam();
    EXPECT_EQ(ToLower(c.cp), c.lower) << std::hex << static_cast<unsigned>(c.cp);
    EXPECT_EQ(ToUpper(c.cp), c.upper) << std::hex << static_cast<unsigned>(c.cp);
}

// Code points without a mapping come back unchanged, and so do surrogates and 0x110000, which is
// past the last code point. The two directions are not inverses: 0x130 goes down to i, but i goes
// up to I.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringCodePointCase,
    testing::Values(CodePointCase{U'A', U'a', U'A'}, CodePointCase{U'z', U'z', U'Z'},
                    CodePointCase{U'0', U'0', U'0'}, CodePointCase{0, 0, 0},
                    CodePointCase{0xC0, 0xE0, 0xC0}, CodePointCase{0xDF, 0xDF, 0xDF},
                    CodePointCase{0x130, U'i', 0x130}, CodePointCase{0x131, 0x131, U'I'},
                    CodePointCase{0x212A, U'k', 0x212A}, CodePointCase{0x1E9E, 0xDF, 0x1E9E},
                    CodePointCase{0x149, 0x149, 0x149}, // full upper case only
                    CodePointCase{0x1F80, 0x1F80, 0x1F88}, CodePointCase{0x1F88, 0x1F80, 0x1F88},
                    CodePointCase{0x1F97, 0x1F97, 0x1F9F}, CodePointCase{0x1FA7, 0x1FA7, 0x1FAF},
                    CodePointCase{0x1FB3, 0x1FB3, 0x1FBC}, CodePointCase{0x1FBC, 0x1FB3, 0x1FBC},
                    CodePointCase{0x1FC3, 0x1FC3, 0x1FCC}, CodePointCase{0x1FF3, 0x1FF3, 0x1FFC},
                    CodePointCase{0x1FB2, 0x1FB2, 0x1FB2}, // no simple upper case
                    CodePointCase{0x10400, 0x10428, 0x10400}, CodePointCase{0xD800, 0xD800, 0xD800},
                    CodePointCase{0xDC80, 0xDC80, 0xDC80},
                    CodePointCase{0x110000, 0x110000, 0x110000}));

TEST(CStringCaseRandom, InvalidBytesNeverChange) {
    for (const std::string& s : RandomSample(4242u, 2000)) {
        CString lower(s);
        lower.MakeLower();
        CString upper(s);
        upper.MakeUpper();
        // The order and the values of the invalid bytes must both survive. A mapped character must
        // also not join a stray byte beside it: FF C3 89 80 becomes FF C3 A9 80, with FF and 80
        // still invalid.
        EXPECT_EQ(InvalidBytes(lower.str()), InvalidBytes(s)) << Hex(s);
        EXPECT_EQ(InvalidBytes(upper.str()), InvalidBytes(s)) << Hex(s);
        // Lower case is a fixed point of itself.
        CString again(lower);
        EXPECT_EQ(again.MakeLower().str(), lower.str()) << Hex(s);
    }
}

// ---------------------------------------------------------------------------------------------
// Comparison

struct CompareCase {
    std::string a;
    std::string b;
    int exact;  // sign of Compare
    int noCase; // sign of CompareNoCase
};

class CStringCompare : public testing::TestWithParam<CompareCase> {};

TEST_P(CStringCompare, Signs) {
    const auto& c = GetParam();
    const CString a(c.a);
    const CString b(c.b);
    // The argument is a C string, so b must not contain a zero byte. The row with a zero has it in
    // a.
    EXPECT_EQ(Sign(a.Compare(c.b.c_str())), c.exact) << Hex(c.a) << " vs " << Hex(c.b);
    EXPECT_EQ(Sign(a.CompareNoCase(c.b.c_str())), c.noCase) << Hex(c.a) << " vs " << Hex(c.b);
    // The overload that takes a CString must give the same sign as the one for C strings, and
    // swapping the two sides must turn the sign round.
    EXPECT_EQ(Sign(a.CompareNoCase(b)), c.noCase) << Hex(c.a) << " vs " << Hex(c.b);
    EXPECT_EQ(Sign(b.CompareNoCase(a)), -c.noCase) << Hex(c.b) << " vs " << Hex(c.a);
    EXPECT_EQ(a == c.b.c_str(), c.exact == 0);
}

// For "ABD" and "abc" the bytes decide at A before a, giving -1, but in lower case d comes after
// c, giving 1. For C3 against C3 A9 the bytes see a prefix, giving -1, while without case U+DCC3
// is compared with U+00E9, giving 1. The underscore is 0x5F, after Z at 0x5A and before a at 0x61.
INSTANTIATE_TEST_SUITE_P(
    Table, CStringCompare,
    testing::Values(
        CompareCase{"", "", 0, 0}, CompareCase{"a", "", 1, 1}, CompareCase{"", "a", -1, -1},
        CompareCase{"JPG", "jpg", -1, 0}, CompareCase{"jpg", "JPG", 1, 0},
        CompareCase{"jpg", "jpeg", 1, 1}, CompareCase{"img", "img2", -1, -1},
        CompareCase{"IMG", "img2", -1, -1}, CompareCase{"abc", "abd", -1, -1},
        CompareCase{"ABD", "abc", -1, 1},
        // '_' lies between the upper- and lower-case letters in bytes, and before every letter
        // once case is ignored (letters compare as lower case).
        CompareCase{"_", "a", -1, -1}, CompareCase{"_", "A", 1, -1}, CompareCase{"_", "z", -1, -1},
        CompareCase{"_", "Z", 1, -1}, CompareCase{"a_b", "aXb", 1, -1},
        CompareCase{"a_b", "axb", -1, -1}, CompareCase{"\xC3\x84", "\xC3\xA4", -1, 0}, // Ä ä
        CompareCase{"\xC3\x84pfel", "\xC3\xA4PFEL", -1, 0},
        CompareCase{"\xC3\x89t\xC3\xA9", "\xC3\xA9T\xC3\x89", -1, 0},
        CompareCase{"\xC3\xA9", "f", 1, 1}, CompareCase{"\xE2\x84\xAA", "k", 1, 0}, // Kelvin
        CompareCase{"\xE2\x84\xAA", "K", 1, 0}, CompareCase{"\xC4\xB0", "i", 1, 0},
        CompareCase{"\xC4\xB1", "i", 1, 1}, CompareCase{"\xC3\x9F", "ss", 1, 1},
        CompareCase{"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", -1, 0},
        // Compare sees unsigned bytes.
        CompareCase{"\x7F", "\x80", -1, -1}, CompareCase{"\xFF", "a", 1, 1},
        // Invalid bytes count as U+DC00 + byte: after every character below U+DC80, before
        // those above, and equal only to themselves.
        CompareCase{"\xC3", "\xC3", 0, 0}, CompareCase{"\x80", "\x81", -1, -1},
        CompareCase{"\xC3", "\xC3\xA9", -1, 1}, CompareCase{"\xC3\xA9", "\xC3\x89", 1, 0},
        CompareCase{"\xFF", "\xE9\x80\x80", 1, 1},       // U+DCFF vs U+9000
        CompareCase{"\xFF", "\xEE\x80\x80", 1, -1},      // U+DCFF vs U+E000
        CompareCase{"\x80", "\xF0\x9F\x98\x80", -1, -1}, // U+DC80 vs U+1F600
        CompareCase{"\xED\xA0\x80", "\xED\x9F\xBF", 1, 1},
        CompareCase{"A\xC3"
                    "B",
                    "a\xC3"
                    "b",
                    -1, 0},
        CompareCase{"a\xC3", "A\xC4", 1, -1}, CompareCase{"x\0y"s, "x", 1, 1}));

TEST(CStringCompare, NullIsTheEmptyText) {
    // Null compares as an empty text in both methods, so an empty CString equals it and any other
    // text comes after it.
    EXPECT_EQ(CString().Compare(nullptr), 0);
    EXPECT_GT(CString("a").Compare(nullptr), 0);
    EXPECT_EQ(CString().CompareNoCase(static_cast<const char*>(nullptr)), 0);
    EXPECT_GT(CString("a").CompareNoCase(static_cast<const char*>(nullptr)), 0);
}

TEST(CStringCompareRandom, NoCaseIsATotalOrderThatSortsAndSearches) {
    std::vector<CString> items;
    for (const std::string& s : RandomSample(31337u, 400)) {
        // Each text goes in followed by its upper-case variant, so even indexes hold the originals
        // and odd ones the variants, 800 items in all.
        items.emplace_back(s);
        // Add case variants so that equal keys are common.
        CString up(s);
        items.push_back(up.MakeUpper());
    }
    for (const CString& a : items) {
        EXPECT_EQ(a.CompareNoCase(a), 0) << Hex(a.str());
        CString la(a);
        la.MakeLower();
        // Each item is compared with four fixed partners, two originals and two upper-case
        // variants. That is 3,200 pairs, where all against all would be 640,000.
        for (const CString& b : {items[0], items[7], items[123], items[500]}) {
            const int ab = a.CompareNoCase(b);
            EXPECT_EQ(Sign(ab), -Sign(b.CompareNoCase(a))) << Hex(a.str()) << " " << Hex(b.str());
            // Equal ignoring case exactly when the lower-case texts are the same bytes.
            CString lb(b);
            lb.MakeLower();
            EXPECT_EQ(ab == 0, la.str() == lb.str()) << Hex(a.str()) << " " << Hex(b.str());
        }
    }
    // The comparison must be strictly less. With <= equal items would each come before the other,
    // and std::sort has undefined behavior for such an order.
    auto less = [](const CString& x, const CString& y) { return x.CompareNoCase(y) < 0; };
    std::sort(items.begin(), items.end(), less);
    // Checks each pair and not just neighbours, because an order that isn't transitive can look
    // right between neighbours and still be wrong further apart.
    for (size_t i = 0; i < items.size(); ++i) {
        for (size_t j = i + 1; j < items.size(); ++j) {
            EXPECT_LE(items[i].CompareNoCase(items[j]), 0)
                << Hex(items[i].str()) << " before " << Hex(items[j].str());
        }
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const CString& x) {
        // lower_bound gives the first item that is not less than x. With equal keys this may be a
        // case variant with other bytes, so the row checks CompareNoCase and not the text.
        const auto it = std::lower_bound(items.begin(), items.end(), x, less);
        // This must come before the next check, which reads through the iterator. ASSERT_ leaves
        // by a plain return, so the lambda has to return void.
        ASSERT_NE(it, items.end());
        ASSERT_EQ(it->CompareNoCase(x), 0) << Hex(x.str());
    };
    for (const CString& x : items) {
        // The check against end() has no message of its own. The trace adds the row's text to any
        // failure inside checkRow.
        SCOPED_TRACE(Hex(x.str()));
        checkRow(x);
    }
}

// ---------------------------------------------------------------------------------------------
// Formatting

TEST(CStringFormat, PrintfStyle) {
    CString s;
    s.Format("%d files in %s", 42, "/tmp/a");
    EXPECT_EQ(s.str(), "42 files in /tmp/a");
    // Format replaces the old text and doesn't append to it, so one object serves for all the
    // cases.
    s.Format("%05d", 7);
    EXPECT_EQ(s.str(), "00007");
    // An output of length zero is a valid result and must clear the text left by the call before.
    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
    // %c writes a single byte, while %s copies the bytes of the é as they are.
    s.Format("%c%s", 'x', "\xC3\xA9");
    EXPECT_EQ(s.str(), "x\xC3\xA9");
    s.Format("100%%");
    EXPECT_EQ(s.str(), "100%");
}

TEST(CStringFormat, LongOutputAndSelfReference) {
    const std::string big(1000, 'q');
    CString s;
    // The output has 1,002 bytes, so Format has to find room for a result far longer than the text
    // it held before.
    s.Format("[%s]", big.c_str());
    EXPECT_EQ(s.str(), "[" + big + "]");
    // Formatting from its own text, short and long.
    s.Format("%s|%s", s.GetString(), s.GetString());
    // The result is 1,002 + 1 + 1,002 = 2,005 bytes. Both arguments point into the text being
    // replaced, so the new text must be complete before the old one is overwritten or released.
    EXPECT_EQ(s.str(), "[" + big + "]|[" + big + "]");
    CString t("ab");
    // A result written straight over "ab" would put '<' on the a before %s has read it.
    t.Format("<%s>", t.GetString());
    EXPECT_EQ(t.str(), "<ab>");
}
