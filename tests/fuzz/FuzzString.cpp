// CString under random bytes: every operation keeps the promises the rest of the program builds
// on, whatever the text holds (bytes that are not UTF-8, zero bytes, lone halves of a
// character). A broken promise aborts, and libFuzzer keeps the input that did it.
#include "platform/files/FolderListing.h"
#include "platform/text/String.h"

#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Not an assert, so the checks still run in a build with NDEBUG.
void Check(bool bHolds, const char* what) {
    if (!bHolds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// Comparisons are held only to the sign of their result, so -3 and 1 count as opposites. Negating
// a reduced value also cannot overflow.
int Sign(int n) {
    return n < 0 ? -1 : (n > 0 ? 1 : 0);
}

// The range runs from tab to carriage return, bytes 9 to 13. A zero byte is no blank, nor is a
// byte of 0x80 or more, whether char is signed or not.
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The bytes that are not part of a well-formed character, in order.
std::string InvalidBytes(const std::string& s) {
    std::string bytes;
    for (size_t i = 0; i < s.size();) {
        int length = 0;
        if (tolvane::text::DecodeUnit(s, i, &length) < 0) {
            bytes += s[i];
        }
        // The step is at least one byte, so the loop ends even if a bad byte reports no length.
        i += static_cast<size_t>(std::max(length, 1));
    }
    return bytes;
}

size_t Units(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        i += static_cast<size_t>(std::max(tolvane::text::UnitLength(s, i), 1));
    }
    return n;
}

// With 5 bytes and n = 2, Left must give bytes 0 to 1, Right bytes 3 to 4, and Mid the 3 bytes
// from 2 on. With n = -4 the clamp gives 0, so Mid must keep all 5.
void CheckExtraction(const CString& s, int n) {
    const int length = s.GetLength();
    const int clamped = std::clamp(n, 0, length);
    CString left = s.Left(n);
    CString right = s.Right(n);
    Check(left.GetLength() == clamped, "Left gives min(n, length) bytes, none for n <= 0");
    Check(right.GetLength() == clamped, "Right gives min(n, length) bytes, none for n <= 0");
    Check(left.str() == s.str().substr(0, static_cast<size_t>(clamped)), "Left is a prefix");
    Check(right.str() == s.str().substr(static_cast<size_t>(length - clamped)),
          "Right is a suffix");
    CString mid = s.Mid(n);
    Check(mid.GetLength() == length - clamped, "Mid(n) is what follows the first n bytes");
}

// A miss is not compared with a plain byte search, because the two may rightly differ: byte A9
// occurs in C3 A9, but only as the tail of a character.
void CheckFind(const CString& s, char ch, const CString& sub) {
    const std::string& bytes = s.str();
    int first = s.Find(ch);
    if (first >= 0) {
        Check(bytes[static_cast<size_t>(first)] == ch, "Find finds the byte");
        Check(tolvane::text::IsUnitBoundary(bytes, static_cast<size_t>(first)),
              "Find finds a whole unit");
    }
    int last = s.ReverseFind(ch);
    Check((first < 0) == (last < 0), "Find and ReverseFind agree on whether it is there");
    if (last >= 0) {
        Check(last >= first, "ReverseFind finds the last one");
        Check(bytes[static_cast<size_t>(last)] == ch, "ReverseFind finds the byte");
        Check(tolvane::text::IsUnitBoundary(bytes, static_cast<size_t>(last)),
              "ReverseFind finds a whole unit");
    }
    // GetString hands over a zero-terminated text, so a zero byte inside would cut the text
    // searched for short of the one compared below.
    if (sub.GetLength() > 0 && sub.str().find('\0') == std::string::npos) {
        int at = s.Find(sub.GetString());
        if (at >= 0) {
            size_t pos = static_cast<size_t>(at);
            Check(bytes.compare(pos, sub.str().size(), sub.str()) == 0, "Find finds the text");
            // Both ends must fall between units. A match at the very end makes the second position
            // equal to the size, which has to count as a boundary too.
            Check(tolvane::text::IsUnitBoundary(bytes, pos) &&
                      tolvane::text::IsUnitBoundary(bytes, pos + sub.str().size()),
                  "Find of a text matches whole units");
        }
    }
}

void CheckTrim(const CString& s) {
    CString left = s;
    left.TrimLeft();
    CString right = s;
    right.TrimRight();
    // A text of blanks alone trims to nothing, so emptiness is tested before the first or last
    // byte is read.
    Check(left.IsEmpty() || !IsSpace(left[0]), "TrimLeft leaves no leading blank");
    Check(right.IsEmpty() || !IsSpace(right[right.GetLength() - 1]),
          "TrimRight leaves no trailing blank");
    // The size test comes first because the subtraction is unsigned: a longer result would wrap it
    // round, and compare would throw. The loop below relies on the same order of sizes.
    Check(s.str().size() >= left.str().size() &&
              s.str().compare(s.str().size() - left.str().size(), left.str().size(), left.str()) ==
                  0,
          "TrimLeft only takes from the front");
    Check(s.str().compare(0, right.str().size(), right.str()) == 0,
          "TrimRight only takes from the end");
    for (size_t i = 0; i < s.str().size() - left.str().size(); ++i) {
        Check(IsSpace(s.str()[i]), "TrimLeft takes only blanks");
    }
}

// Walks the units of a text and of its case-mapped copy side by side: a bad byte stays as it is,
// and every character becomes its mapping, one for one.
void CheckMapping(const std::string& from, const std::string& to, bool bLower, const char* what) {
    // Each text has its own index, since a mapping can change the byte length: U+023A takes two
    // bytes in UTF-8, its lower case U+2C65 three.
    size_t i = 0;
    size_t j = 0;
    while (i < from.size() && j < to.size()) {
        int nFrom = 0;
        int nTo = 0;
        int cpFrom = tolvane::text::DecodeUnit(from, i, &nFrom);
        int cpTo = tolvane::text::DecodeUnit(to, j, &nTo);
        if (cpFrom < 0) {
            Check(cpTo < 0 && to[j] == from[i], what);
        } else {
            char32_t wanted = bLower ? tolvane::text::ToLower(static_cast<char32_t>(cpFrom))
                                     : tolvane::text::ToUpper(static_cast<char32_t>(cpFrom));
            Check(cpTo >= 0 && static_cast<char32_t>(cpTo) == wanted, what);
        }
        i += static_cast<size_t>(std::max(nFrom, 1));
        j += static_cast<size_t>(std::max(nTo, 1));
    }
    // The loop stops when either text runs out, so units left over in the other are caught here.
    Check(i == from.size() && j == to.size(), what);
}

void CheckCase(const CString& s) {
    CString lower = s;
    lower.MakeLower();
    CString upper = s;
    upper.MakeUpper();
    CheckMapping(s.str(), lower.str(), true, "MakeLower maps each character, and no bad byte");
    CheckMapping(s.str(), upper.str(), false, "MakeUpper maps each character, and no bad byte");
    Check(InvalidBytes(lower.str()) == InvalidBytes(s.str()), "MakeLower never alters bad bytes");
    Check(Units(lower.str()) == Units(s.str()), "MakeLower maps unit for unit");
    Check(lower.CompareNoCase(s) == 0, "a text equals its lower case, ignoring case");
    Check(lower.str().find('/') == std::string::npos || s.str().find('/') != std::string::npos,
          "case mapping makes no separator");
    Check(upper.str().find('/') == std::string::npos || s.str().find('/') != std::string::npos,
          "case mapping makes no separator");
}

void CheckCompare(const CString& a, const CString& b, const CString& c) {
    // Compare takes a zero-terminated text, so a zero byte makes the two directions compare
    // different things. Such a result is excused, but both calls still run first.
    Check(Sign(a.Compare(b.GetString())) == -Sign(b.Compare(a.GetString())) ||
              a.str().find('\0') != std::string::npos || b.str().find('\0') != std::string::npos,
          "Compare is antisymmetric");
    Check(Sign(a.CompareNoCase(b)) == -Sign(b.CompareNoCase(a)), "CompareNoCase is antisymmetric");
    Check(a.CompareNoCase(a) == 0, "a text equals itself ignoring case");
    if (a.CompareNoCase(b) <= 0 && b.CompareNoCase(c) <= 0) {
        Check(a.CompareNoCase(c) <= 0, "CompareNoCase is transitive");
    }
    Check(Sign(tolvane::text::NaturalCompareNoCase(a, b)) ==
              -Sign(tolvane::text::NaturalCompareNoCase(b, a)),
          "the natural order is antisymmetric");
    // Unlike CompareNoCase, which may call "a" and "A" equal, this order must separate any two
    // texts whose bytes differ.
    Check((tolvane::text::NaturalCompareNoCase(a, b) == 0) == (a.str() == b.str()),
          "the natural order is total: only a name equals itself");
    // Strictly less is enough here: a zero result means identical bytes, as just checked, and then
    // the rule holds by itself.
    if (tolvane::text::NaturalCompareNoCase(a, b) < 0 &&
        tolvane::text::NaturalCompareNoCase(b, c) < 0) {
        Check(tolvane::text::NaturalCompareNoCase(a, c) < 0, "the natural order is transitive");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    // The range reaches below zero and up to the longest possible first text, so the clamping is
    // exercised at both ends.
    const int n = fdp.ConsumeIntegralInRange<int>(-4, 300);
    const char ch = fdp.ConsumeIntegral<char>();
    const std::string a = fdp.ConsumeRandomLengthString(300);
    const std::string b = fdp.ConsumeRandomLengthString(300);
    // This takes whatever is left, so it has to be read last. Changing the order of these reads
    // changes what an already saved input means.
    const std::string c = fdp.ConsumeRemainingBytesAsString();
    const CString s(a.data(), static_cast<int>(a.size()));

    // Compared with the raw input rather than with s, so a byte lost in building s shows up here
    // as well.
    Check(CString::FromQString(s.ToQString()).str() == a, "the Qt bridge loses no byte");
    Check(s.GetLength() == static_cast<int>(a.size()), "a text keeps every byte, zeros too");
    CheckExtraction(s, n);
    CheckFind(s, ch, CString(b));
    CheckTrim(s);
    CheckCase(s);
    CheckCompare(s, CString(b), CString(c));
    return 0;
}
