// CString's bridge to Qt's text. It is a layer of its own rather than part of the rest of
// CString because the text layer stands on standard C++ alone, while the seams, the files and
// the windows above it all meet Qt's UTF-16 strings; QtCore is all it needs.
#include "platform/text/String.h"

#include <QChar>
#include <QString>

#include <algorithm>

using tolvane::text::AppendUtf8;
using tolvane::text::DecodeUnit;
using tolvane::text::kInvalidByteBase;

QString CString::ToQString() const {
    const bool ascii = std::all_of(m_str.begin(), m_str.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        return QString::fromLatin1(m_str.data(), static_cast<qsizetype>(m_str.size()));
    }
    QString out;
    out.reserve(static_cast<qsizetype>(m_str.size()));
    size_t i = 0;
    while (i < m_str.size()) {
        int length = 0;
        const int cp = DecodeUnit(m_str, i, &length);
        if (cp < 0) {
            out += QChar(
                static_cast<char16_t>(kInvalidByteBase + static_cast<unsigned char>(m_str[i])));
        } else if (cp < 0x10000) {
            out += QChar(static_cast<char16_t>(cp));
        } else {
            out += QChar(QChar::highSurrogate(static_cast<char32_t>(cp)));
            out += QChar(QChar::lowSurrogate(static_cast<char32_t>(cp)));
        }
        i += static_cast<size_t>(length);
    }
    return out;
}

CString CString::FromQString(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(u, s.at(i + 1).unicode()));
            ++i;
        } else if (u >= kInvalidByteBase + 0x80 && u <= kInvalidByteBase + 0xFF) {
            // A byte that was not part of a character when the text came from us.
            out += static_cast<char>(u - kInvalidByteBase);
        } else if (QChar::isSurrogate(u)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return CString(std::move(out));
}
