#include "platform/win32/SystemCalls.h"

#include <windows.h>

#include <mmsystem.h>

namespace tolvane::win32 {

namespace {

std::string Utf8Of(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                        nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                              nullptr, nullptr);
    }
    return out;
}

} // namespace

std::string ProgramBaseName() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) {
            return {};
        }
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.assign(path.size() * 2, L'\0');
    }
    const std::size_t nSlash = path.find_last_of(L"\\/");
    std::wstring name = nSlash == std::wstring::npos ? path : path.substr(nSlash + 1);
    const std::size_t nDot = name.find_last_of(L'.');
    if (nDot != std::wstring::npos && nDot > 0) {
        name.resize(nDot);
    }
    return Utf8Of(name);
}

bool PlayAliasSound(const char* pszAlias) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, pszAlias, -1, nullptr, 0);
    if (n <= 0) {
        return false;
    }
    std::wstring alias(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, pszAlias, -1, alias.data(), n);
    // Asynchronous: the call returns at once and the sound plays on; without a sound for the
    // alias, nothing (not the default beep): the caller's fallback decides.
    return ::PlaySoundW(alias.c_str(), nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT) != FALSE;
}

} // namespace tolvane::win32
