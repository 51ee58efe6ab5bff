#include "platform/files/windows/WideNames.h"

#include "platform/files/windows/Win32Error.h"
#include "platform/text/String.h"

#include <windows.h>

namespace tolvane {

namespace {

constexpr char32_t kFirstHigh = 0xD800;
constexpr char32_t kFirstLow = 0xDC00;
constexpr char32_t kAfterLow = 0xE000;

bool IsHigh(char32_t unit) {
    return unit >= kFirstHigh && unit < kFirstLow;
}
bool IsLow(char32_t unit) {
    return unit >= kFirstLow && unit < kAfterLow;
}

// The surrogate whose three-byte form starts at s[i] (ED A0..BF 80..BF), or 0. The text layer
// reads these bytes as three invalid bytes: UTF-8 has no surrogates, WTF-8 has this one form.
char32_t SurrogateAt(std::string_view s, size_t i) {
    if (i + 3 > s.size()) {
        return 0;
    }
    const auto b0 = static_cast<unsigned char>(s[i]);
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    const auto b2 = static_cast<unsigned char>(s[i + 2]);
    if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || b2 < 0x80 || b2 > 0xBF) {
        return 0;
    }
    return 0xD000 | (char32_t{b1 & 0x3Fu} << 6) | (b2 & 0x3Fu);
}

void AppendUtf16(std::wstring& out, char32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<wchar_t>(cp);
        return;
    }
    cp -= 0x10000;
    out += static_cast<wchar_t>(kFirstHigh + (cp >> 10));
    out += static_cast<wchar_t>(kFirstLow + (cp & 0x3FF));
}

bool StartsWith(std::wstring_view s, std::wstring_view head) {
    return s.substr(0, head.size()) == head;
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// C:\... or \\server\... (a share, or a path in one of the \\?\ and \\.\ forms).
bool IsAbsolute(std::wstring_view path) {
    return (path.size() >= 3 && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\') ||
           StartsWith(path, L"\\\\");
}

} // namespace

std::string WideToWtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = static_cast<char16_t>(wide[i]);
        if (IsHigh(unit) && i + 1 < wide.size() && IsLow(static_cast<char16_t>(wide[i + 1]))) {
            const char32_t low = static_cast<char16_t>(wide[++i]);
            text::AppendUtf8(out, 0x10000 + ((unit - kFirstHigh) << 10) + (low - kFirstLow));
        } else {
            // A character of the basic plane, or a surrogate on its own.
            text::AppendUtf8(out, unit);
        }
    }
    return out;
}

Expected<std::wstring> Wtf8ToWide(std::string_view wtf8) {
    std::wstring out;
    out.reserve(wtf8.size());
    bool bAfterHigh = false; // the last unit written was an unpaired high surrogate
    for (size_t i = 0; i < wtf8.size();) {
        int nLength = 0;
        const int cp = text::DecodeUnit(wtf8, i, &nLength);
        if (cp >= 0) {
            AppendUtf16(out, static_cast<char32_t>(cp));
            i += static_cast<size_t>(nLength);
            bAfterHigh = false;
            continue;
        }
        const char32_t surrogate = SurrogateAt(wtf8, i);
        // A high surrogate followed by a low one is a character, which WTF-8 writes in its
        // four bytes: the two forms would be two spellings of one name.
        if (surrogate == 0 || (bAfterHigh && IsLow(surrogate))) {
            return Error(std::make_error_code(std::errc::illegal_byte_sequence),
                         "not a name Windows can hold");
        }
        out += static_cast<wchar_t>(surrogate);
        i += 3;
        bAfterHigh = IsHigh(surrogate);
    }
    return out;
}

Expected<std::wstring> ExtendedPath(std::string_view wtf8Path) {
    if (wtf8Path.find('\0') != std::string_view::npos) {
        // Windows would read the path only up to the zero: another file than the one named.
        return Error(std::make_error_code(std::errc::invalid_argument),
                     "a path with a zero byte in it");
    }
    Expected<std::wstring> wide = Wtf8ToWide(wtf8Path);
    if (!wide) {
        return wide;
    }
    std::wstring& path = *wide;
    for (wchar_t& c : path) {
        if (c == L'/') {
            c = L'\\';
        }
    }
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        return wide; // already a form Windows takes as it stands
    }
    if (!IsAbsolute(path)) {
        return Error(std::make_error_code(std::errc::invalid_argument),
                     "not an absolute path: " + std::string(wtf8Path));
    }
    // Win32 reads a plain path through this very function; the extended form is read as it
    // stands, so it has to be made of what Win32 would have read.
    std::wstring full(path.size() + 1, L'\0');
    for (;;) {
        const DWORD nNeeded =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (nNeeded == 0) {
            return Win32Failure(LastWin32Code(), "cannot read the path " + std::string(wtf8Path));
        }
        if (nNeeded < full.size()) {
            full.resize(nNeeded);
            break;
        }
        full.assign(nNeeded, L'\0');
    }
    if (StartsWith(full, L"\\\\")) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }
    return L"\\\\?\\" + full;
}

} // namespace tolvane
