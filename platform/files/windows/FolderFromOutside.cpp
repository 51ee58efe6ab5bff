#include "platform/files/FolderFromOutside.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <string>

namespace tolvane {

namespace {

// C:\..., or \\server\share\...: a path that names the same folder whatever the current one.
bool IsAbsolute(const std::string& path) {
    const bool bDrive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    const bool bShare = path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
                        (path[1] == '\\' || path[1] == '/');
    return bDrive || bShare;
}

// The path as Win32 reads it: "/" as "\", "." and ".." steps resolved, doubled separators and a
// trailing one dropped (a drive's root keeps its "\"); empty when it cannot be read.
std::wstring CleanPath(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (n == 0) {
            return {};
        }
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.assign(n, L'\0');
    }
    while (full.size() > 3 && full.back() == L'\\') {
        full.pop_back();
    }
    return full;
}

std::wstring ParentFolder(const std::wstring& clean) {
    const size_t nSlash = clean.rfind(L'\\');
    if (nSlash == std::wstring::npos) {
        return clean;
    }
    // C:\x's folder is C:\, with its "\".
    return clean.substr(0, nSlash == 2 && clean[1] == L':' ? 3 : nSlash);
}

// The attributes of what the path names, following links as opening it would; none when
// nothing is there.
DWORD AttributesOf(const std::wstring& clean) {
    Expected<std::wstring> extended = ExtendedPath(WideToWtf8(clean));
    return extended ? ::GetFileAttributesW(extended->c_str()) : INVALID_FILE_ATTRIBUTES;
}

} // namespace

CString FolderFromOutside(const CString& strPath, const CString& strWorkingFolder) {
    const std::string& given = strPath.str();
    if (given.empty()) {
        return CString();
    }
    const std::string full = IsAbsolute(given) ? given : strWorkingFolder.str() + "\\" + given;
    Expected<std::wstring> wide = Wtf8ToWide(full);
    if (!wide) {
        return strPath;
    }
    const std::wstring clean = CleanPath(*wide);
    const DWORD nAttributes = clean.empty() ? INVALID_FILE_ATTRIBUTES : AttributesOf(clean);
    if (nAttributes == INVALID_FILE_ATTRIBUTES) {
        return strPath;
    }
    const bool bFolder = (nAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return CString(WideToWtf8(bFolder ? clean : ParentFolder(clean)));
}

CString FolderFromDrop(const std::vector<CString>& paths) {
    // Two folders dropped at once name no one folder: the drop is refused rather than guessed.
    if (paths.size() != 1 || !IsAbsolute(paths[0].str())) {
        return CString();
    }
    Expected<std::wstring> wide = Wtf8ToWide(paths[0].str());
    if (!wide || AttributesOf(CleanPath(*wide)) == INVALID_FILE_ATTRIBUTES) {
        return CString();
    }
    return FolderFromOutside(paths[0], CString());
}

CString GetWorkingFolder() {
    const DWORD nNeeded = ::GetCurrentDirectoryW(0, nullptr);
    if (nNeeded == 0) {
        return CString();
    }
    std::wstring folder(nNeeded, L'\0');
    const DWORD n = ::GetCurrentDirectoryW(nNeeded, folder.data());
    if (n == 0 || n >= nNeeded) {
        return CString();
    }
    folder.resize(n);
    return CString(WideToWtf8(folder));
}

} // namespace tolvane
