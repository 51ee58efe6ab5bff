#include "platform/shell/win32/HelpFiles.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <algorithm>

namespace tolvane {

const char* const kBuiltInHelpFolder = ":/help";

namespace {

bool IsBuiltIn(const CString& strPath) {
    const std::string path = strPath.GetString();
    const std::string folder = std::string(kBuiltInHelpFolder) + "/";
    return path.compare(0, folder.size(), folder) == 0;
}

// The resource of a built-in page: its file name in capitals, as the resource script names it.
HRSRC FindBuiltIn(const CString& strPath) {
    std::string name =
        std::string(strPath.GetString()).substr(std::string(kBuiltInHelpFolder).size() + 1);
    if (name.empty() || name.find_first_of("/\\") != std::string::npos) {
        return nullptr;
    }
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    });
    const Expected<std::wstring> wide = Wtf8ToWide(name);
    if (!wide) {
        return nullptr;
    }
    return ::FindResourceW(::GetModuleHandleW(nullptr), wide->c_str(), RT_RCDATA);
}

std::optional<std::string> ReadBuiltIn(const CString& strPath) {
    HRSRC hResource = FindBuiltIn(strPath);
    HGLOBAL hData = hResource ? ::LoadResource(::GetModuleHandleW(nullptr), hResource) : nullptr;
    const void* pData = hData ? ::LockResource(hData) : nullptr;
    if (!pData) {
        return std::nullopt;
    }
    const DWORD nSize = ::SizeofResource(::GetModuleHandleW(nullptr), hResource);
    return std::string(static_cast<const char*>(pData), nSize);
}

std::optional<std::string> ReadFromDisk(const CString& strPath) {
    const Expected<std::wstring> path = Wtf8ToWide(strPath.GetString());
    if (!path) {
        return std::nullopt;
    }
    HANDLE hFile = ::CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    DWORD nRead = 0;
    bool bOk = true;
    while ((bOk = ::ReadFile(hFile, buffer, sizeof buffer, &nRead, nullptr) != FALSE) &&
           nRead > 0) {
        text.append(buffer, nRead);
    }
    ::CloseHandle(hFile);
    if (!bOk) {
        return std::nullopt;
    }
    return text;
}

} // namespace

CString HelpPageBeside(const CString& strIndex, const std::string& page) {
    const std::string index = strIndex.GetString();
    const size_t folder = index.find_last_of("/\\");
    if (folder == std::string::npos) {
        return CString(page.c_str());
    }
    return CString((index.substr(0, folder + 1) + page).c_str());
}

std::optional<std::string> ReadHelpText(const CString& strPath) {
    return IsBuiltIn(strPath) ? ReadBuiltIn(strPath) : ReadFromDisk(strPath);
}

bool IsHelpFileThere(const CString& strPath) {
    if (IsBuiltIn(strPath)) {
        return FindBuiltIn(strPath) != nullptr;
    }
    const Expected<std::wstring> path = Wtf8ToWide(strPath.GetString());
    if (!path) {
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(path->c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace tolvane
