#include "platform/text/String.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace tolvane::text {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool InRange(unsigned char b, unsigned char lo, unsigned char hi) {
    return b >= lo && b <= hi;
}

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

} // namespace

namespace {

// The lead bytes of well-formed sequences, with the range their second byte must be in: it is
// that range that keeps out overlong forms, surrogates and values above U+10FFFF.
struct LeadBytes {
    unsigned char first;
    unsigned char last;
    int length;
    unsigned char secondLo;
    unsigned char secondHi;
};

constexpr LeadBytes kLeadBytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

const LeadBytes* FindLead(unsigned char b0) {
    for (const LeadBytes& lead : kLeadBytes) {
        if (InRange(b0, lead.first, lead.last)) {
            return &lead;
        }
    }
    return nullptr;
}

// The code point of the sequence at s[i] (i < s.size()), or -1 for an invalid byte; length
// gets the unit's length.
int Decode(std::string_view s, size_t i, int& length) {
    const auto at = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = at(i);
    length = 1;
    if (b0 < 0x80) {
        return b0;
    }
    const LeadBytes* pLead = FindLead(b0);
    if (!pLead || s.size() - i < static_cast<size_t>(pLead->length) ||
        !InRange(at(i + 1), pLead->secondLo, pLead->secondHi)) {
        return -1;
    }
    for (int k = 2; k < pLead->length; ++k) {
        if (!IsContinuation(at(i + k))) {
            return -1;
        }
    }
    int cp = b0 & (0xFF >> (pLead->length + 1));
    for (int k = 1; k < pLead->length; ++k) {
        cp = (cp << 6) | (at(i + k) & 0x3F);
    }
    length = pLead->length;
    return cp;
}

} // namespace

int DecodeUnit(std::string_view s, size_t i, int* pLength) {
    int length = 0;
    const int cp = i < s.size() ? Decode(s, i, length) : -1;
    if (pLength) {
        *pLength = length;
    }
    return cp;
}

int UnitLength(std::string_view s, size_t i) {
    if (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80) {
        return 1;
    }
    int length = 0;
    DecodeUnit(s, i, &length);
    return length;
}

bool IsUnitBoundary(std::string_view s, size_t i) {
    if (i >= s.size()) {
        return i == s.size();
    }
    if (!IsContinuation(static_cast<unsigned char>(s[i]))) {
        return true;
    }
    // A continuation byte is inside a character only if the nearest byte before it that is not
    // a continuation starts a well-formed sequence reaching this far. That byte always starts
    // a unit of its own, whatever comes before it.
    for (size_t back = 1; back <= 3 && back <= i; ++back) {
        if (!IsContinuation(static_cast<unsigned char>(s[i - back]))) {
            return UnitLength(s, i - back) <= static_cast<int>(back);
        }
    }
    return true;
}

namespace {

// The simple case mapping as runs of code points (see scripts/make-case-table.sh).
struct CaseRun {
    char32_t first;
    unsigned count;
    unsigned stride;
    int delta;
};

#include "platform/text/CaseTable.inc"

template <size_t N> char32_t MapByRuns(const CaseRun (&runs)[N], char32_t cp) {
    const CaseRun* pEnd = runs + N;
    const CaseRun* pAfter =
        std::upper_bound(runs, pEnd, cp, [](char32_t c, const CaseRun& r) { return c < r.first; });
    if (pAfter == runs) {
        return cp;
    }
    const CaseRun& run = pAfter[-1];
    const char32_t offset = cp - run.first;
    if (offset % run.stride != 0 || offset / run.stride >= run.count) {
        return cp;
    }
    return static_cast<char32_t>(static_cast<int>(cp) + run.delta);
}

} // namespace

char32_t ToLower(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<char32_t>(AsciiLower(static_cast<char>(cp)));
    }
    return MapByRuns(kLowerRuns, cp);
}

char32_t ToUpper(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<char32_t>(AsciiUpper(static_cast<char>(cp)));
    }
    return MapByRuns(kUpperRuns, cp);
}

char32_t NoCaseUnitSlow(std::string_view s, size_t& i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    int length = 0;
    const int cp = DecodeUnit(s, i, &length);
    i += static_cast<size_t>(length);
    if (cp < 0) {
        return kInvalidByteBase + b;
    }
    return ToLower(static_cast<char32_t>(cp));
}

void AppendUtf8(std::string& out, char32_t cp) {
    unsigned char bytes[4];
    const unsigned char* pEnd = EncodeUtf8(cp, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(pEnd - bytes));
}

} // namespace tolvane::text

namespace {

using tolvane::text::AppendUtf8;
using tolvane::text::DecodeUnit;
using tolvane::text::IsUnitBoundary;
using tolvane::text::NoCaseUnit;

// Maps every character through `map`; ASCII is done in place, and the text is rebuilt only
// from the first non-ASCII byte on, since a character's encoded length may change. Re-encoding
// a character never joins it with a neighbouring invalid byte: an encoded character starts
// with ASCII or a lead byte, and ends complete.
void MapCase(std::string& s, char (*mapAscii)(char), char32_t (*map)(char32_t)) {
    size_t i = 0;
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80) {
            break;
        }
        s[i] = mapAscii(s[i]);
    }
    if (i == s.size()) {
        return;
    }
    std::string out;
    out.reserve(s.size() + 8);
    out.append(s, 0, i);
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            out += mapAscii(static_cast<char>(b));
            ++i;
            continue;
        }
        int length = 0;
        const int cp = DecodeUnit(s, i, &length);
        if (cp < 0) {
            out += static_cast<char>(b);
        } else {
            AppendUtf8(out, map(static_cast<char32_t>(cp)));
        }
        i += static_cast<size_t>(length);
    }
    s = std::move(out);
}

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int Sign(int v) {
    return (v > 0) - (v < 0);
}

int CompareNoCaseImpl(std::string_view a, std::string_view b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const char32_t ka = NoCaseUnit(a, i);
        const char32_t kb = NoCaseUnit(b, j);
        if (ka != kb) {
            return ka < kb ? -1 : 1;
        }
    }
    if (i < a.size()) {
        return 1;
    }
    return j < b.size() ? -1 : 0;
}

size_t StartIndex(int nStart) {
    return nStart < 0 ? 0 : static_cast<size_t>(nStart);
}

} // namespace

CString::CString(const char* psz) {
    if (psz) {
        m_str = psz;
    }
}

CString::CString(const char* pch, int nLength) {
    if (pch && nLength > 0) {
        m_str.assign(pch, static_cast<size_t>(nLength));
    }
}

CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0) {
        m_str.assign(static_cast<size_t>(nRepeat), ch);
    }
}

CString CString::Left(int nCount) const {
    if (nCount <= 0) {
        return CString();
    }
    return CString(m_str.substr(0, static_cast<size_t>(nCount)));
}

CString CString::Right(int nCount) const {
    if (nCount <= 0) {
        return CString();
    }
    const size_t n = std::min(static_cast<size_t>(nCount), m_str.size());
    return CString(m_str.substr(m_str.size() - n));
}

CString CString::Mid(int nFirst) const {
    const size_t first = StartIndex(nFirst);
    if (first >= m_str.size()) {
        return CString();
    }
    return CString(m_str.substr(first));
}

CString CString::Mid(int nFirst, int nCount) const {
    const size_t first = StartIndex(nFirst);
    if (nCount <= 0 || first >= m_str.size()) {
        return CString();
    }
    return CString(m_str.substr(first, static_cast<size_t>(nCount)));
}

int CString::Find(char ch, int nStart) const {
    const unsigned char b = static_cast<unsigned char>(ch);
    for (size_t p = m_str.find(ch, StartIndex(nStart)); p != std::string::npos;
         p = m_str.find(ch, p + 1)) {
        // An ASCII byte is always a unit of its own.
        if (b < 0x80 || (IsUnitBoundary(m_str, p) && IsUnitBoundary(m_str, p + 1))) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

int CString::Find(const char* pszSub, int nStart) const {
    if (!pszSub) {
        return -1;
    }
    const size_t start = StartIndex(nStart);
    if (start > m_str.size()) {
        return -1;
    }
    const std::string_view sub(pszSub);
    if (sub.empty()) {
        for (size_t p = start; p <= m_str.size(); ++p) {
            if (IsUnitBoundary(m_str, p)) {
                return static_cast<int>(p);
            }
        }
        return -1;
    }
    // A match that begins and ends with ASCII bytes is on unit boundaries at both ends.
    const bool asciiEdges = static_cast<unsigned char>(sub.front()) < 0x80 &&
                            static_cast<unsigned char>(sub.back()) < 0x80;
    for (size_t p = m_str.find(sub, start); p != std::string::npos; p = m_str.find(sub, p + 1)) {
        if (asciiEdges || (IsUnitBoundary(m_str, p) && IsUnitBoundary(m_str, p + sub.size()))) {
            return static_cast<int>(p);
        }
    }
    return -1;
}

int CString::ReverseFind(char ch) const {
    const unsigned char b = static_cast<unsigned char>(ch);
    size_t p = m_str.rfind(ch);
    while (p != std::string::npos) {
        if (b < 0x80 || (IsUnitBoundary(m_str, p) && IsUnitBoundary(m_str, p + 1))) {
            return static_cast<int>(p);
        }
        if (p == 0) {
            break;
        }
        p = m_str.rfind(ch, p - 1);
    }
    return -1;
}

// White space is ASCII, and an ASCII byte is always a whole unit, so trimming bytes never cuts
// into a character.
CString& CString::TrimLeft() {
    size_t n = 0;
    while (n < m_str.size() && IsTrimmed(m_str[n])) {
        ++n;
    }
    m_str.erase(0, n);
    return *this;
}

CString& CString::TrimRight() {
    size_t n = m_str.size();
    while (n > 0 && IsTrimmed(m_str[n - 1])) {
        --n;
    }
    m_str.resize(n);
    return *this;
}

CString& CString::MakeLower() {
    MapCase(m_str, tolvane::text::AsciiLower, tolvane::text::ToLower);
    return *this;
}

CString& CString::MakeUpper() {
    MapCase(m_str, tolvane::text::AsciiUpper, tolvane::text::ToUpper);
    return *this;
}

int CString::Compare(const char* psz) const {
    return Sign(std::string_view(m_str).compare(psz ? std::string_view(psz) : std::string_view()));
}

int CString::CompareNoCase(const char* psz) const {
    return CompareNoCaseImpl(m_str, psz ? std::string_view(psz) : std::string_view());
}

int CString::CompareNoCase(const CString& other) const {
    return CompareNoCaseImpl(m_str, other.m_str);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
    if (!pszFormat) {
        m_str.clear();
        return;
    }
    // The arguments may point into this string, so the result is built aside first.
    char small[256];
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, pszFormat, copy);
    va_end(copy);
    if (n < 0) {
        m_str.clear();
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        m_str.assign(small, static_cast<size_t>(n));
        return;
    }
    std::string out(static_cast<size_t>(n), '\0');
    va_copy(copy, args);
    std::vsnprintf(out.data(), out.size() + 1, pszFormat, copy);
    va_end(copy);
    m_str = std::move(out);
}

CString& CString::operator=(const char* psz) {
    if (psz) {
        m_str = psz;
    } else {
        m_str.clear();
    }
    return *this;
}

CString& CString::operator+=(const char* psz) {
    if (psz) {
        m_str += psz;
    }
    return *this;
}
