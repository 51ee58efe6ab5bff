#include "ScratchFolder.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace tolvane::test {

namespace {

std::wstring Join(const std::wstring& folder, const wchar_t* name) {
    return folder + L"\\" + name;
}

bool IsDots(const wchar_t* name) {
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Removes a folder and everything in it, whatever its attributes say.
void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (IsDots(data.cFileName)) {
                continue;
            }
            const std::wstring path = Join(folder, data.cFileName);
            ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                ::DeleteFileW(path.c_str());
            }
        } while (::FindNextFileW(find, &data));
        ::FindClose(find);
    }
    ::SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::RemoveDirectoryW(folder.c_str());
}

std::wstring Wide(std::string_view wtf8) {
    Expected<std::wstring> wide = Wtf8ToWide(wtf8);
    if (!wide) {
        throw std::invalid_argument("not WTF-8: " + std::string(wtf8));
    }
    return *wide;
}

} // namespace

std::wstring Extended(std::string_view absolute) {
    std::wstring path = Wide(absolute);
    if (path.rfind(L"\\\\", 0) == 0) {
        return L"\\\\?\\UNC\\" + path.substr(2);
    }
    return L"\\\\?\\" + path;
}

ScratchFolder::ScratchFolder() {
    static std::atomic<int> s_nCount{0};
    wchar_t temp[MAX_PATH + 1];
    const DWORD nLength = ::GetTempPathW(MAX_PATH + 1, temp);
    if (nLength == 0 || nLength > MAX_PATH) {
        throw std::runtime_error("no temporary folder");
    }
    std::wstring base(temp, nLength);
    if (base.back() == L'\\') {
        base.pop_back();
    }
    const std::wstring name =
        L"tolvane-" + std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(++s_nCount);
    const std::wstring folder = Join(base, name.c_str());
    if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
        throw std::runtime_error("cannot make the scratch folder");
    }
    m_strPath = WideToWtf8(folder);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(Extended(m_strPath));
}

std::string ScratchFolder::operator/(std::string_view name) const {
    return m_strPath + "\\" + std::string(name);
}

bool ScratchFolder::Write(std::string_view relative, std::string_view text) const {
    HANDLE file = ::CreateFileW(Extended(*this / relative).c_str(), GENERIC_WRITE, 0, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD nWritten = 0;
    const bool bOk =
        ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr) &&
        nWritten == text.size();
    return ::CloseHandle(file) && bOk;
}

std::optional<std::string> ScratchFolder::Read(std::string_view relative) const {
    HANDLE file = ::CreateFileW(Extended(*this / relative).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0) {
        text.append(buffer, nRead);
    }
    ::CloseHandle(file);
    return text;
}

bool ScratchFolder::MakeFolder(std::string_view relative) const {
    return ::CreateDirectoryW(Extended(*this / relative).c_str(), nullptr);
}

bool ScratchFolder::SetAttributes(std::string_view relative, unsigned long attributes) const {
    return ::SetFileAttributesW(Extended(*this / relative).c_str(), attributes);
}

bool ScratchFolder::Remove(std::string_view relative) const {
    return ::DeleteFileW(Extended(*this / relative).c_str());
}

bool ScratchFolder::HoldsUnpairedSurrogates() const {
    const std::string probe = "probe-\xED\xA0\x80";
    if (!Write(probe, "")) {
        return false;
    }
    Remove(probe);
    return true;
}

std::vector<std::string> ScratchFolder::Names(std::string_view relative) const {
    const std::wstring folder = relative.empty() ? Extended(m_strPath) : Extended(*this / relative);
    std::vector<std::string> names;
    WIN32_FIND_DATAW data;
    HANDLE find = ::FindFirstFileW(Join(folder, L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        if (!IsDots(data.cFileName)) {
            names.push_back(WideToWtf8(data.cFileName));
        }
    } while (::FindNextFileW(find, &data));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

ScopedVariable::ScopedVariable(const wchar_t* pszName, std::optional<std::string> value)
    : m_pszName(pszName) {
    std::wstring old(32768, L'\0');
    const DWORD nLength = ::GetEnvironmentVariableW(pszName, old.data(), 32768);
    if (nLength > 0 && nLength < 32768) {
        old.resize(nLength);
        m_old = old;
    }
    const std::wstring wide = value ? tolvane::Wtf8ToWide(*value).value_or(L"") : L"";
    ::SetEnvironmentVariableW(pszName, value ? wide.c_str() : nullptr);
}

ScopedVariable::~ScopedVariable() {
    ::SetEnvironmentVariableW(m_pszName, m_old ? m_old->c_str() : nullptr);
}

} // namespace tolvane::test
