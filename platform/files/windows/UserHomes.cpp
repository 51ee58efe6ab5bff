// The user's homes of platform/files/UserHomes.h on Windows: the roaming application data
// (%APPDATA%) for settings, the local one (%LOCALAPPDATA%) for state, which stays with this
// machine, as the journals of its runs must. A variable that is unset, empty or not an
// absolute path counts as not given: the known folder the shell keeps for it is taken instead.
#include "platform/files/UserHomes.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <cstdlib>

namespace tolvane {

namespace {

// C:\... or \\server\share\... (either separator): a path that names one folder whatever the
// current folder is.
bool IsAbsolute(const std::string& path) {
    const auto IsSeparator = [](char c) { return c == '\\' || c == '/'; };
    const bool bDrive = path.size() >= 3 && path[1] == ':' && IsSeparator(path[2]) &&
                        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    const bool bShare = path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    return bDrive || bShare;
}

std::string Variable(const wchar_t* pszName) {
    const DWORD nNeeded = ::GetEnvironmentVariableW(pszName, nullptr, 0);
    if (nNeeded == 0) {
        return {};
    }
    std::wstring value(nNeeded, L'\0');
    const DWORD nLength = ::GetEnvironmentVariableW(pszName, value.data(), nNeeded);
    value.resize(nLength < nNeeded ? nLength : 0);
    return WideToWtf8(value);
}

std::string KnownFolder(REFKNOWNFOLDERID id) {
    PWSTR pszPath = nullptr;
    std::string path;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &pszPath))) {
        path = WideToWtf8(pszPath);
    }
    ::CoTaskMemFree(pszPath);
    return path;
}

std::string Home(const wchar_t* pszVariable, REFKNOWNFOLDERID known) {
    std::string given = Variable(pszVariable);
    return IsAbsolute(given) ? given : KnownFolder(known);
}

} // namespace

std::string ConfigHome() {
    return Home(L"APPDATA", FOLDERID_RoamingAppData);
}

std::string StateHome() {
    return Home(L"LOCALAPPDATA", FOLDERID_LocalAppData);
}

std::string ProgramStateFolder() {
    return StateHome() + "\\Tolvane";
}

} // namespace tolvane
