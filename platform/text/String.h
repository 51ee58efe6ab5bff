// CString: the dialog's text type. A byte string whose code page is UTF-8.
//
// Lengths, positions and the counts of Left, Right and Mid are in bytes. Searching, trimming,
// case changes and comparisons step over one character at a time: a well-formed UTF-8
// sequence is one unit, and every byte that is not part of a well-formed sequence is a unit of
// its own that is never altered. Case mapping is Unicode-aware, one code point at a time, and
// independent of the user's locale.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <utility>

class QString;

class CString {
public:
    CString() = default;
    CString(const char* psz);              // null gives the empty text
    CString(const char* pch, int nLength); // exactly nLength bytes, zero bytes included
    CString(char ch, int nRepeat = 1);
    CString(std::string s) : m_str(std::move(s)) {}
    CString(std::string_view s) : m_str(s) {}

    // Size and access.
    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }
    char GetAt(int nIndex) const { return m_str[static_cast<size_t>(nIndex)]; }
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch) { m_str[static_cast<size_t>(nIndex)] = ch; }
    const char* GetString() const { return m_str.c_str(); }
    operator const char*() const { return m_str.c_str(); }
    const std::string& str() const& { return m_str; }
    std::string& str() & { return m_str; }
    // A text about to go (a copy handed back by value) gives its bytes away instead of a
    // reference to them: `const std::string& s = listing.GetEntry(i).cFileName.str();` then
    // holds the bytes themselves, not a reference into the copy that ends with the statement.
    std::string str() && { return std::move(m_str); }

    // Extraction. Counts of 0 or less give the empty text; counts past the end are clipped.
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;

    // Searching: the byte index of the first or last occurrence that starts on a unit
    // boundary, or -1. An occurrence is made of whole units, so it also ends on one: a lone
    // byte never matches half of a character. nStart is a byte index; a negative one counts
    // as 0, one past the end finds nothing. A null pszSub finds nothing; an empty one is found
    // at the first unit boundary from nStart on.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;

    // White space: space, tab, line feed, vertical tab, form feed, carriage return.
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim() { return TrimRight().TrimLeft(); }

    // Case, per code point (simple Unicode case mapping); invalid bytes stay as they are.
    CString& MakeLower();
    CString& MakeUpper();

    // Comparisons: <0, 0, >0. Compare is exact, byte by byte (as unsigned bytes). CompareNoCase
    // compares unit by unit their text::NoCaseUnit values, the code points after
    // text::ToLower; an invalid byte b counts as 0xDC00 + b, a lone-surrogate value that no
    // decoded character has, so it equals only itself and the order is total; a proper prefix
    // sorts first. A null psz is the empty text.
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;
    int CompareNoCase(const CString& other) const;

    // printf-style formatting (only %s, %d and the like are used by the program).
    void Format(const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* pszFormat, va_list args) __attribute__((format(printf, 2, 0)));

    CString& operator=(const char* psz);
    CString& operator+=(const CString& s) {
        m_str += s.m_str;
        return *this;
    }
    CString& operator+=(const char* psz);
    CString& operator+=(char ch) {
        m_str += ch;
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b) {
        return CString(a.m_str + b.m_str);
    }
    friend CString operator+(const CString& a, const char* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, char b) {
        CString r(a);
        r += b;
        return r;
    }

    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, const char* b) { return a.Compare(b) == 0; }
    friend bool operator==(const char* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }
    friend bool operator!=(const char* a, const CString& b) { return !(b == a); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_str < b.m_str; }

    // Lossless bridge to Qt's UTF-16 text, defined in a layer of its own (text/qt/QtText.cpp)
    // so that this layer stands on standard C++ alone: well-formed UTF-8 becomes the same
    // characters, and every byte that is not part of a well-formed sequence becomes the lone
    // surrogate U+DC00 + byte, which FromQString turns back into that byte. So a name the file
    // system gave us survives a trip through a widget byte for byte.
    QString ToQString() const;
    static CString FromQString(const QString& s);

private:
    std::string m_str;
};

namespace tolvane::text {

// A unit is a well-formed UTF-8 sequence (no overlong form, no surrogate, nothing above
// U+10FFFF) or else a single byte. i is meant to be the start of a unit; at or past the end
// both functions report a length of 0.

// Length in bytes of the unit that starts at s[i] (1 for ASCII and for invalid bytes).
int UnitLength(std::string_view s, size_t i);

// Code point of the unit at s[i], or -1 for an invalid byte. pLength, when not null, gets the
// unit's length.
int DecodeUnit(std::string_view s, size_t i, int* pLength);

// Whether a unit starts at byte index i when s is read from its beginning (true for 0 and for
// s.size()). Needs only the three bytes before i, since UTF-8 resynchronises.
bool IsUnitBoundary(std::string_view s, size_t i);

// Simple (one-to-one) Unicode case mapping of one code point, independent of locale, read from
// a table made from Qt's mapping (scripts/make-case-table.sh). Code points without a mapping,
// surrogates and values above U+10FFFF come back unchanged.
char32_t ToLower(char32_t cp);
char32_t ToUpper(char32_t cp);

// The case-blind value of a unit, which CString::CompareNoCase and the natural order both
// compare: the lower-cased code point, or kInvalidByteBase + b for a byte b that is not part of
// a well-formed sequence (a lone-surrogate value no decoded character has, so it equals only
// itself). i is the start of a unit and advances past it. ASCII is done here, in line, since
// names are mostly ASCII and both comparisons are hot.
constexpr char32_t kInvalidByteBase = 0xDC00;
char32_t NoCaseUnitSlow(std::string_view s, size_t& i);
inline char32_t NoCaseUnit(std::string_view s, size_t& i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return (b >= 'A' && b <= 'Z') ? char32_t{b} + ('a' - 'A') : char32_t{b};
    }
    return NoCaseUnitSlow(s, i);
}

// Writes cp (at most U+10FFFF, surrogates included) as UTF-8 writes it, one to four bytes,
// and returns the byte after them. The encoding keeps the order of the values, and where each
// one ends, which the natural order's sort key relies on.
inline unsigned char* EncodeUtf8(char32_t cp, unsigned char* p) {
    if (cp < 0x80) {
        *p++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return p;
}
void AppendUtf8(std::string& out, char32_t cp);

} // namespace tolvane::text
