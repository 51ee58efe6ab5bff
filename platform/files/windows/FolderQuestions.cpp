// The Windows side of platform/files/FolderQuestions.h and of FolderNameMax (CollisionNames.h):
// each question asked of the entry's extended-length path in the open folder (EntryPathIn), or
// of the folder's own handle.
#include "platform/files/FolderQuestions.h"

#include "platform/files/CollisionNames.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <cwchar>

namespace tolvane {

namespace {

// FileCaseSensitiveInfo's answer (Windows 10, 1803 on), which mingw-w64 names the class of but
// does not declare.
struct CaseSensitiveInfo {
    ULONG flags;
};
constexpr ULONG kCaseSensitiveFolder = 0x1; // FILE_CS_FLAG_CASE_SENSITIVE_DIR

// File systems that always ignore case, by the names Windows gives them.
constexpr const wchar_t* kIgnoringCase[] = {L"FAT", L"FAT32", L"exFAT"};

bool TypeIgnoresCase(HANDLE folder) {
    wchar_t type[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, nullptr, nullptr, type,
                                         MAX_PATH + 1)) {
        return false;
    }
    for (const wchar_t* pszType : kIgnoringCase) {
        if (std::wcscmp(type, pszType) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

std::error_code LookUpEntry(int dirFd, const std::string& name) {
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return path.error().code;
    }
    // The attributes of the entry itself: a link or junction is not followed.
    if (::GetFileAttributesW(path->c_str()) == INVALID_FILE_ATTRIBUTES) {
        return LastWin32Code();
    }
    return {};
}

bool SameEntryIn(int dirFd, const std::string& a, const std::string& b) {
    return SameFile(dirFd, a, b);
}

// The search by the name gives the entries that answer to it with their names as stored: on a
// folder that ignores case the one entry in its own case, on one that tells case apart only the
// exact one. Windows names hold no wildcards, so the name matches no other entry's.
bool SpeltExactlyIn(int dirFd, const std::string& name) {
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return true; // unsure: as good as taken
    }
    WIN32_FIND_DATAW data;
    const HANDLE find = ::FindFirstFileExW(path->c_str(), FindExInfoBasic, &data,
                                           FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD nCode = ::GetLastError();
        return nCode != ERROR_FILE_NOT_FOUND && nCode != ERROR_PATH_NOT_FOUND;
    }
    bool bExact = false;
    do {
        bExact = WideToWtf8(data.cFileName) == name;
    } while (!bExact && ::FindNextFileW(find, &data));
    ::FindClose(find);
    return bExact;
}

// A folder that answers FileCaseSensitiveInfo says itself whether it tells case apart (NTFS
// keeps the mark per folder); elsewhere only the file system's type can say it ignores case.
FolderCase CaseByFileSystem(int dirFd) {
    const HANDLE folder = HandleOf(dirFd);
    if (folder == UniqueHandle::kNone) {
        return FolderCase::Unknown;
    }
    CaseSensitiveInfo info{};
    if (::GetFileInformationByHandleEx(folder, FileCaseSensitiveInfo, &info, sizeof info)) {
        return (info.flags & kCaseSensitiveFolder) != 0 ? FolderCase::Sensitive
                                                        : FolderCase::Insensitive;
    }
    return TypeIgnoresCase(folder) ? FolderCase::Insensitive : FolderCase::Unknown;
}

// The volume's limit is in UTF-16 units, and a name of n bytes of UTF-8 (WTF-8) has at most n of
// those: the one-file rename, which counts bytes, keeps its numbered names within the limit, at
// worst shorter than they could be for names of letters beyond ASCII.
size_t FolderNameMax(int dirFd) {
    DWORD nMost = 0;
    const HANDLE folder = HandleOf(dirFd);
    if (folder == UniqueHandle::kNone ||
        !::GetVolumeInformationByHandleW(folder, nullptr, 0, nullptr, &nMost, nullptr, nullptr,
                                         0) ||
        nMost == 0) {
        return 255;
    }
    return nMost;
}

} // namespace tolvane
