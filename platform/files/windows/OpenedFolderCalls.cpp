// The calls of OpenedFolder.h on the entries of an open folder, on Windows. Win32 takes paths,
// not a folder's descriptor: each call names the entry by the path of the open folder and the
// name (EntryPathIn), which names that very entry because the folder cannot be renamed or
// removed while it is open (FolderHandle.h).
#include "platform/files/OpenedFolder.h"

#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <algorithm>
#include <string_view>

namespace tolvane {

namespace {

bool StartsWith(std::wstring_view s, std::wstring_view head) {
    return s.substr(0, head.size()) == head;
}

// Whether Win32 reads a step of a plain path as something other than the step: it drops dots
// and spaces at the end of a name, and takes CON, PRN, AUX, NUL, COM1-9 and LPT1-9 (with or
// without an extension) for devices.
bool IsAlteredStep(std::wstring_view step) {
    if (step.empty()) {
        return false;
    }
    if (step.back() == L'.' || step.back() == L' ') {
        return true;
    }
    std::wstring_view stem = step.substr(0, step.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') {
        stem.remove_suffix(1);
    }
    std::wstring upper(stem);
    for (wchar_t& c : upper) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - L'a' + L'A');
        }
    }
    static constexpr std::wstring_view kDevices[] = {L"CON", L"PRN",    L"AUX",
                                                     L"NUL", L"CONIN$", L"CONOUT$"};
    for (std::wstring_view device : kDevices) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (StartsWith(upper, L"COM") || StartsWith(upper, L"LPT")) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

// The path a user reads (C:\Photos, \\server\share\x) of an extended one, when Win32 reads it
// back as the same folder: shorter than MAX_PATH, and no step that Win32 would alter. Else the
// extended form, which alone names that folder.
std::wstring PlainWhereItNamesTheSame(const std::wstring& extended) {
    std::wstring plain;
    if (StartsWith(extended, L"\\\\?\\UNC\\")) {
        plain = L"\\\\" + extended.substr(8);
    } else if (StartsWith(extended, L"\\\\?\\")) {
        plain = extended.substr(4);
    } else {
        return extended;
    }
    if (plain.size() >= MAX_PATH) {
        return extended;
    }
    size_t begin = 0;
    while (begin <= plain.size()) {
        const size_t end = std::min(plain.find(L'\\', begin), plain.size());
        if (IsAlteredStep(std::wstring_view(plain).substr(begin, end - begin))) {
            return extended;
        }
        begin = end + 1;
    }
    return plain;
}

// The attributes of the entry itself (a link's, not its target's); nothing when there is none.
bool OwnAttributes(const std::wstring& path, DWORD* pAttributes) {
    *pAttributes = ::GetFileAttributesW(path.c_str());
    return *pAttributes != INVALID_FILE_ATTRIBUTES;
}

} // namespace

std::error_code PathOfOpenFolder(int dirFd, std::string* pPath) {
    pPath->clear();
    Expected<std::wstring> extended = FolderPathOf(dirFd);
    if (!extended) {
        return extended.error().code;
    }
    *pPath = WideToWtf8(PlainWhereItNamesTheSame(*extended));
    return {};
}

bool HasEntry(int dirFd, const std::string& name) {
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return false;
    }
    DWORD attributes = 0;
    // A file another program holds open without sharing (a paging file, say) is there too.
    return OwnAttributes(*path, &attributes) || ::GetLastError() == ERROR_SHARING_VIOLATION;
}

std::error_code RemoveEntry(int dirFd, const std::string& name) {
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return path.error().code;
    }
    // DeleteFileW removes a file, or a link to a file, never a folder nor a link to one: which
    // of them refused is asked only afterwards, for the words, and decides nothing.
    if (::DeleteFileW(path->c_str())) {
        return {};
    }
    const std::error_code error = LastWin32Code();
    DWORD attributes = 0;
    if (OwnAttributes(*path, &attributes) && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return error;
}

std::error_code ReadSmallFile(int dirFd, const std::string& name, size_t nLimit,
                              std::string* pContent) {
    pContent->clear();
    Expected<std::wstring> path = EntryPathIn(dirFd, name);
    if (!path) {
        return path.error().code;
    }
    // The entry itself, never what a reparse point leads to; a folder opens too (backup
    // semantics), so that it is told apart from a file that cannot be opened. Others may go on
    // writing, renaming or removing it meanwhile: a mark is read, never held.
    UniqueHandle file(::CreateFileW(
        path->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS,
        nullptr));
    if (!file) {
        return LastWin32Code();
    }
    FILE_STANDARD_INFO standard;
    FILE_ATTRIBUTE_TAG_INFO tag;
    if (!::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &tag, sizeof tag) ||
        !::GetFileInformationByHandleEx(file.get(), FileStandardInfo, &standard, sizeof standard)) {
        return LastWin32Code();
    }
    // Any reparse point is refused as a link is on Linux (O_NOFOLLOW): what it leads to is no
    // file the program wrote in this folder.
    if ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    if (standard.Directory || ::GetFileType(file.get()) != FILE_TYPE_DISK) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (static_cast<unsigned long long>(standard.EndOfFile.QuadPart) >= nLimit) {
        return std::make_error_code(std::errc::file_too_large);
    }
    pContent->resize(nLimit);
    size_t done = 0;
    while (done < nLimit) {
        DWORD nRead = 0;
        const size_t nAsked = std::min<size_t>(nLimit - done, 1u << 30);
        if (!::ReadFile(file.get(), pContent->data() + done, static_cast<DWORD>(nAsked), &nRead,
                        nullptr)) {
            const std::error_code error = LastWin32Code();
            pContent->clear();
            return error;
        }
        if (nRead == 0) {
            break;
        }
        done += nRead;
    }
    pContent->resize(done);
    return {};
}

} // namespace tolvane
