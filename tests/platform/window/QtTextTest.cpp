// CString's lossless bridge to Qt's UTF-16 text (window/QtText.cpp), and the case table made
// from Qt's mapping checked against Qt itself.
#include "platform/text/String.h"
#include "platform/text/TextSamples.h"

#include <QChar>
#include <QString>
#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace std::string_literals;
using tolvane::test::Hex;
using tolvane::test::InvalidBytes;
using tolvane::test::RandomSample;
using tolvane::text::ToLower;
using tolvane::text::ToUpper;

namespace {

// Every code unit as given; QString::fromUtf16 would drop a leading byte order mark.
QString FromUtf16(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), static_cast<qsizetype>(s.size()));
}

} // namespace

// The case mapping is a table made from Qt's (scripts/make-case-table.sh). It agrees with Qt
// on every code point but those whose full mapping has several characters, where Qt keeps the
// character and the table holds the simple mapping (pinned in the case table of
// tests/platform/text/StringTest.cpp).
namespace {

bool QtKeepsForLower(char32_t cp) {
    return cp == 0x0130;
}

bool QtKeepsForUpper(char32_t cp) {
    return (cp >= 0x1F80 && cp <= 0x1F87) || (cp >= 0x1F90 && cp <= 0x1F97) ||
           (cp >= 0x1FA0 && cp <= 0x1FA7) || cp == 0x1FB3 || cp == 0x1FC3 || cp == 0x1FF3;
}

} // namespace

TEST(CStringCodePointCase, TableAgreesWithQtOnEveryCodePoint) {
    int nFailures = 0;
    for (char32_t cp = 0; cp <= 0x10FFFF && nFailures < 20; ++cp) {
        const char32_t qtLower = QChar::toLower(cp);
        const char32_t qtUpper = QChar::toUpper(cp);
        const bool bLowerOk = QtKeepsForLower(cp) ? qtLower == cp : ToLower(cp) == qtLower;
        const bool bUpperOk = QtKeepsForUpper(cp) ? qtUpper == cp : ToUpper(cp) == qtUpper;
        if (!bLowerOk || !bUpperOk) {
            ++nFailures;
            ADD_FAILURE() << std::hex << "U+" << static_cast<unsigned>(cp) << ": lower "
                          << static_cast<unsigned>(ToLower(cp)) << " (Qt "
                          << static_cast<unsigned>(qtLower) << "), upper "
                          << static_cast<unsigned>(ToUpper(cp)) << " (Qt "
                          << static_cast<unsigned>(qtUpper) << ")";
        }
    }
}

struct BridgeCase {
    std::string bytes;
    std::u16string utf16;
};

class CStringBridge : public testing::TestWithParam<BridgeCase> {};

TEST_P(CStringBridge, BothWays) {
    const auto& c = GetParam();
    const QString q = CString(c.bytes).ToQString();
    EXPECT_EQ(q, FromUtf16(c.utf16)) << Hex(c.bytes);
    EXPECT_EQ(CString::FromQString(FromUtf16(c.utf16)).str(), c.bytes) << Hex(c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CStringBridge,
    testing::Values(
        BridgeCase{"", u""}, BridgeCase{"photo.jpg", u"photo.jpg"}, BridgeCase{"a\0b"s, u"a\0b"s},
        BridgeCase{"a\0b\0\0c"s, u"a\0b\0\0c"s}, BridgeCase{"caf\xC3\xA9", u"caf\u00E9"},
        BridgeCase{"\xE2\x84\xAA", u"\u212A"},
        BridgeCase{"\xEF\xBB\xBF"
                   "a",
                   u"\uFEFFa"},
        BridgeCase{"\xEF\xBF\xBD", u"\uFFFD"}, BridgeCase{"\xF0\x9F\x98\x80", u"\U0001F600"},
        BridgeCase{"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        BridgeCase{"\xFF", std::u16string(1, char16_t(0xDCFF))},
        BridgeCase{"a\x80", u"a" + std::u16string(1, char16_t(0xDC80))},
        BridgeCase{"\xC3", std::u16string(1, char16_t(0xDCC3))},
        BridgeCase{"\xC0\xAF", std::u16string{char16_t(0xDCC0), char16_t(0xDCAF)}},
        BridgeCase{"\xED\xA0\x80",
                   std::u16string{char16_t(0xDCED), char16_t(0xDCA0), char16_t(0xDC80)}},
        BridgeCase{"\xF0\x9F\x98"
                   "z",
                   std::u16string{char16_t(0xDCF0), char16_t(0xDC9F), char16_t(0xDC98), u'z'}},
        BridgeCase{"\xC3\xA9\xA9", u"\u00E9" + std::u16string(1, char16_t(0xDCA9))},
        BridgeCase{"\xF4\x90\x80\x80", std::u16string{char16_t(0xDCF4), char16_t(0xDC90),
                                                      char16_t(0xDC80), char16_t(0xDC80)}}));

struct ForeignSurrogateCase {
    std::u16string utf16;
    std::string bytes;
};

class CStringBridgeForeign : public testing::TestWithParam<ForeignSurrogateCase> {};

TEST_P(CStringBridgeForeign, LoneSurrogatesNotOursBecomeReplacement) {
    const auto& c = GetParam();
    EXPECT_EQ(CString::FromQString(FromUtf16(c.utf16)).str(), c.bytes) << Hex(c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CStringBridgeForeign,
    testing::Values(ForeignSurrogateCase{std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string(1, char16_t(0xDBFF)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string(1, char16_t(0xDC7F)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string(1, char16_t(0xDD00)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string(1, char16_t(0xDFFF)), "\xEF\xBF\xBD"},
                    ForeignSurrogateCase{std::u16string{char16_t(0xD83D), u'x'}, "\xEF\xBF\xBDx"},
                    ForeignSurrogateCase{std::u16string{u'a', char16_t(0xD83D)}, "a\xEF\xBF\xBD"},
                    // A high surrogate before one of our byte slots pairs with it: the pair is a
                    // character of its own (U+10080 here).
                    ForeignSurrogateCase{std::u16string{char16_t(0xD800), char16_t(0xDC80)},
                                         "\xF0\x90\x82\x80"},
                    ForeignSurrogateCase{std::u16string{char16_t(0xDC80), char16_t(0xD800)},
                                         "\x80\xEF\xBF\xBD"}));

TEST(CStringBridgeRandom, BytesSurviveTheRoundTrip) {
    for (const std::string& s : RandomSample(0xC0FFEEu, 5000)) {
        const QString q = CString(s).ToQString();
        EXPECT_EQ(CString::FromQString(q).str(), s) << Hex(s);
    }
    std::mt19937 rng(12345u);
    std::uniform_int_distribution<int> length(0, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 5000; ++n) {
        std::string s;
        for (int k = length(rng); k > 0; --k) {
            s += static_cast<char>(byte(rng));
        }
        EXPECT_EQ(CString::FromQString(CString(s).ToQString()).str(), s) << Hex(s);
    }
}

TEST(CStringBridgeRandom, WellFormedTextIsWhatQtReads) {
    int wellFormed = 0;
    for (const std::string& s : RandomSample(5150u, 5000)) {
        if (!InvalidBytes(s).empty()) {
            continue;
        }
        if (s.rfind("\xEF\xBB\xBF", 0) == 0) {
            continue; // Qt drops a leading byte order mark; we keep every byte
        }
        ++wellFormed;
        const QByteArray bytes(s.data(), static_cast<qsizetype>(s.size()));
        EXPECT_EQ(CString(s).ToQString(), QString::fromUtf8(bytes)) << Hex(s);
        EXPECT_EQ(CString::FromQString(QString::fromUtf8(bytes)).str(), s) << Hex(s);
    }
    // The sample must hold enough well-formed texts for this to mean something.
    EXPECT_GT(wellFormed, 200);
}

TEST(CStringBridgeRandom, QtTextWithoutLoneSurrogatesSurvives) {
    // Any character of a QString (no lone surrogates) goes to UTF-8 and back unchanged.
    std::mt19937 rng(8u);
    std::uniform_int_distribution<int> length(0, 20);
    std::uniform_int_distribution<int> cp(1, 0x10FFFF);
    for (int n = 0; n < 3000; ++n) {
        SCOPED_TRACE(n);
        QString q;
        for (int k = length(rng); k > 0; --k) {
            char32_t c = static_cast<char32_t>(cp(rng));
            if (c >= 0xD800 && c <= 0xDFFF) {
                c = U'x';
            }
            q += QString::fromUcs4(&c, 1);
        }
        const CString s = CString::FromQString(q);
        EXPECT_EQ(s.str(), q.toStdString());
        EXPECT_EQ(s.ToQString(), q);
    }
}
