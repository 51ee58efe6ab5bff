#include "platform/text/NaturalOrder.h"

#include <cstdint>
#include <string>

namespace tolvane::text {

namespace {

// The natural order compares names as sequences of 32-bit weights. An ordinary unit weighs
// its NoCaseUnit value. A run of ASCII digits becomes the weight '0' would have (no other unit
// weighs that), then the number of its significant digits, then those digits: so a longer
// number is a larger one, numbers of equal length compare digit by digit, and leading zeros do
// not count. The run is aligned in both names whenever its weights are compared, so the count
// and the digits only ever meet their counterparts.
constexpr std::uint32_t kDigitRun = '0';

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// A run of digits starting at s[i]: i moves past its leading zeros, and the end of the run is
// returned.
size_t SkipToSignificantDigits(std::string_view s, size_t& i) {
    size_t end = i;
    while (end < s.size() && IsDigit(static_cast<unsigned char>(s[end]))) {
        ++end;
    }
    while (i < end && s[i] == '0') {
        ++i;
    }
    return end;
}

// Hands out the weights of one name one at a time, so that a single comparison needs no
// memory. WriteNaturalKey writes the same weights in one go; the tests hold the two to the
// same order.
class KeyReader {
public:
    explicit KeyReader(std::string_view s) : m_s(s) {}

    bool Next(std::uint32_t* pWeight) {
        switch (m_phase) {
        case Phase::RunLength:
            *pWeight = static_cast<std::uint32_t>(m_runEnd - m_i);
            m_phase = m_i < m_runEnd ? Phase::RunDigits : Phase::Units;
            return true;
        case Phase::RunDigits:
            *pWeight = static_cast<std::uint32_t>(m_s[m_i++] - '0');
            if (m_i == m_runEnd) {
                m_phase = Phase::Units;
            }
            return true;
        case Phase::Units:
            break;
        }
        if (m_i >= m_s.size()) {
            return false;
        }
        if (IsDigit(static_cast<unsigned char>(m_s[m_i]))) {
            m_runEnd = SkipToSignificantDigits(m_s, m_i);
            m_phase = Phase::RunLength;
            *pWeight = kDigitRun;
            return true;
        }
        *pWeight = NoCaseUnit(m_s, m_i);
        return true;
    }

private:
    enum class Phase { Units, RunLength, RunDigits };
    std::string_view m_s;
    size_t m_i = 0;
    size_t m_runEnd = 0;
    Phase m_phase = Phase::Units;
};

int ByteOrder(const std::string& a, const std::string& b) {
    int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

int NaturalCompareNoCase(const CString& a, const CString& b) {
    KeyReader ra(a.str());
    KeyReader rb(b.str());
    for (;;) {
        std::uint32_t wa = 0;
        std::uint32_t wb = 0;
        bool bHaveA = ra.Next(&wa);
        bool bHaveB = rb.Next(&wb);
        if (!bHaveA || !bHaveB) {
            if (bHaveA != bHaveB) {
                return bHaveA ? 1 : -1;
            }
            break;
        }
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
    }
    return ByteOrder(a.str(), b.str());
}

// The weights are written the way UTF-8 writes a code point (EncodeUtf8), which keeps both the
// order of the values and the end of each one; a digit and an ASCII unit are one byte.
unsigned char* WriteNaturalKey(std::string_view name, unsigned char* pOut) {
    const size_t n = name.size();
    size_t i = 0;
    while (i < n) {
        if (IsDigit(static_cast<unsigned char>(name[i]))) {
            const size_t end = SkipToSignificantDigits(name, i);
            pOut = EncodeUtf8(kDigitRun, pOut);
            pOut = EncodeUtf8(static_cast<char32_t>(end - i), pOut);
            for (; i < end; ++i) {
                *pOut++ = static_cast<unsigned char>(name[i] - '0');
            }
        } else {
            pOut = EncodeUtf8(NoCaseUnit(name, i), pOut);
        }
    }
    return pOut;
}

// A unit gives at most four bytes, and a digit run at most four more than its digits; runs are
// kept apart by other units, so there are at most half as many as bytes, rounded up.
size_t MaxNaturalKeyLength(size_t nNameLength) {
    return 4 * nNameLength + 4 * ((nNameLength + 1) / 2);
}

} // namespace tolvane::text
