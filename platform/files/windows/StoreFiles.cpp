// The journals' store's system calls (platform/files/journal/StoreFiles.h) on Windows. Every
// path is made extended-length (WideNames.h), every descriptor is the C runtime's over a Win32
// handle (FolderHandle.h). Files are opened with every sharing allowed, so that a journal held
// open can still be renamed and removed, as on Linux, and never through a reparse point.
//
// What Linux does with modes and owners Windows does with the access lists of the user's
// profile: %LOCALAPPDATA% and what is made in it inherit an access list that gives others
// nothing, so the checks here are of the kind of a file or folder (a plain file, a folder, no
// link), and a folder is never made private afresh.
#include "platform/files/journal/StoreFiles.h"

#include "platform/files/ErrorText.h"
#include "platform/files/windows/FolderEntries.h"
#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace tolvane::journal {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// A link, junction or any other reparse point is opened as itself, to be refused; a folder
// opens only with backup semantics.
constexpr DWORD kAsItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;
// The most one ReadFile or WriteFile is asked for at once: its count is a DWORD.
constexpr std::size_t kMostAtOnce = 1u << 30;

struct OpenRow {
    OpenAs how;
    DWORD access;
    DWORD disposition;
};
const OpenRow kOpenRows[] = {
    {OpenAs::Read, GENERIC_READ, OPEN_EXISTING},
    {OpenAs::ReadWrite, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING},
    {OpenAs::CreateNew, GENERIC_READ | GENERIC_WRITE, CREATE_NEW},
    {OpenAs::CreateEmpty, GENERIC_WRITE, CREATE_NEW},
};

const OpenRow& RowOf(OpenAs how) {
    for (const OpenRow& row : kOpenRows) {
        if (row.how == how) {
            return row;
        }
    }
    return kOpenRows[0];
}

std::error_code LastError() {
    return LastWin32Code();
}

HANDLE AsHandle(int fd) {
    return static_cast<HANDLE>(HandleOf(fd));
}

// The extended-length path, or why there is none (a path that is not absolute, a name that is
// not WTF-8).
std::error_code Widened(const std::string& path, std::wstring* pWide) {
    Expected<std::wstring> wide = ExtendedPath(path);
    if (!wide) {
        return wide.error().code;
    }
    *pWide = std::move(*wide);
    return {};
}

OVERLAPPED At(std::uint64_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return at;
}

bool IsLink(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolder(DWORD attributes) {
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::error_code AttributesOf(HANDLE handle, DWORD* pAttributes) {
    FILE_BASIC_INFO info;
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &info, sizeof info)) {
        return LastError();
    }
    *pAttributes = info.FileAttributes;
    return {};
}

// Opens what is under the path itself, for its attributes only, disturbing no one.
UniqueHandle OpenItself(const std::wstring& wide) {
    return UniqueHandle(::CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                      OPEN_EXISTING, kAsItself, nullptr));
}

// The volume's serial and the file's 128-bit id; where the file system does not answer that,
// the 32-bit serial and the 64-bit index, which are the same for the same file.
std::error_code KeyOfHandle(HANDLE handle, FileKey* pKey) {
    FILE_ID_INFO idInfo;
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &idInfo, sizeof idInfo)) {
        static_assert(sizeof idInfo.FileId.Identifier == 2 * sizeof(std::uint64_t));
        pKey->volume = idInfo.VolumeSerialNumber;
        std::memcpy(&pKey->low, idInfo.FileId.Identifier, sizeof pKey->low);
        std::memcpy(&pKey->high, idInfo.FileId.Identifier + sizeof pKey->low, sizeof pKey->high);
        return {};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) {
        return LastError();
    }
    pKey->volume = info.dwVolumeSerialNumber;
    pKey->low = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    pKey->high = 0;
    return {};
}

} // namespace

char PathSeparator() {
    return '\\';
}

std::string_view PathSeparators() {
    return "\\/";
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(PathSeparators());
    if (slash == std::string::npos) {
        return ".";
    }
    // C:\x is in C:\, the root, which keeps its separator: C: alone is the drive's current
    // folder. \\?\C:\x likewise.
    const bool bDriveRoot = slash >= 2 && path[slash - 1] == ':';
    return path.substr(0, bDriveRoot ? slash + 1 : slash);
}

std::error_code OpenFile(const std::string& path, OpenAs how, UniqueFd* pFd) {
    pFd->reset();
    std::wstring wide;
    if (const std::error_code error = Widened(path, &wide)) {
        return error;
    }
    const OpenRow& row = RowOf(how);
    // Reading the attributes is what tells a link or a folder, also of a file only written.
    UniqueHandle file(::CreateFileW(wide.c_str(), row.access | FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, row.disposition, FILE_ATTRIBUTE_NORMAL | kAsItself,
                                    nullptr));
    if (!file) {
        return LastError();
    }
    DWORD attributes = 0;
    if (const std::error_code error = AttributesOf(file.get(), &attributes)) {
        return error;
    }
    if (IsLink(attributes)) {
        return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    *pFd = DescriptorOf(std::move(file));
    return pFd->valid() ? std::error_code() : std::make_error_code(std::errc::too_many_files_open);
}

std::error_code WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED at = At(offset + done);
        const DWORD nAsked = static_cast<DWORD>(std::min(bytes.size() - done, kMostAtOnce));
        DWORD nWritten = 0;
        if (!::WriteFile(AsHandle(fd), bytes.data() + done, nAsked, &nWritten, &at)) {
            return LastError();
        }
        if (nWritten == 0) {
            return std::make_error_code(std::errc::no_space_on_device);
        }
        done += nWritten;
    }
    return {};
}

std::error_code ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        OVERLAPPED at = At(offset + done);
        const DWORD nAsked = static_cast<DWORD>(std::min(n - done, kMostAtOnce));
        DWORD nRead = 0;
        if (!::ReadFile(AsHandle(fd), p + done, nAsked, &nRead, &at)) {
            const DWORD nCode = ::GetLastError();
            if (nCode != ERROR_HANDLE_EOF) {
                return Win32Code(nCode);
            }
            nRead = 0;
        }
        if (nRead == 0) {
            return std::make_error_code(std::errc::io_error); // shorter than it was a moment ago
        }
        done += nRead;
    }
    return {};
}

std::error_code SyncData(int fd) {
    return ::FlushFileBuffers(AsHandle(fd)) ? std::error_code() : LastError();
}

std::error_code Truncate(int fd, std::uint64_t size) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(AsHandle(fd), FileEndOfFileInfo, &end, sizeof end)
               ? std::error_code()
               : LastError();
}

std::error_code SizeOf(int fd, std::uint64_t* pSize) {
    LARGE_INTEGER size;
    if (!::GetFileSizeEx(AsHandle(fd), &size)) {
        return LastError();
    }
    *pSize = static_cast<std::uint64_t>(size.QuadPart);
    return {};
}

std::error_code KeyOf(int fd, FileKey* pKey) {
    return KeyOfHandle(AsHandle(fd), pKey);
}

std::error_code KeyAt(const std::string& path, FileKey* pKey) {
    std::wstring wide;
    if (const std::error_code error = Widened(path, &wide)) {
        return error;
    }
    const UniqueHandle file = OpenItself(wide);
    if (!file) {
        return LastError();
    }
    return KeyOfHandle(file.get(), pKey);
}

std::string FolderProblem(const std::string& folder) {
    std::wstring wide;
    if (const std::error_code error = Widened(folder, &wide)) {
        return folder + ": " + ReasonText(error);
    }
    const UniqueHandle handle = OpenItself(wide);
    DWORD attributes = 0;
    const std::error_code error = handle ? AttributesOf(handle.get(), &attributes) : LastError();
    if (error) {
        return folder + ": " + ReasonText(error);
    }
    if (!IsFolder(attributes) || IsLink(attributes)) {
        return folder + " is not a folder";
    }
    return {};
}

std::string FileProblem(int fd) {
    DWORD attributes = 0;
    if (const std::error_code error = AttributesOf(AsHandle(fd), &attributes)) {
        return ReasonText(error);
    }
    if (IsFolder(attributes) || IsLink(attributes)) {
        return "it is not a plain file";
    }
    return {};
}

// The profile's access list already keeps others out of what is made in it (see above).
void MakePrivate(const std::string&) {}

std::error_code FolderAt(const std::string& path) {
    std::wstring wide;
    if (const std::error_code error = Widened(path, &wide)) {
        return error;
    }
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return LastError();
    }
    return IsFolder(attributes) ? std::error_code()
                                : std::make_error_code(std::errc::not_a_directory);
}

std::error_code MakeOneFolder(const std::string& path) {
    std::wstring wide;
    if (const std::error_code error = Widened(path, &wide)) {
        return error;
    }
    // The access list is the parent's, inherited: the user's alone inside the profile.
    return ::CreateDirectoryW(wide.c_str(), nullptr) ? std::error_code() : LastError();
}

// No MOVEFILE_REPLACE_EXISTING: a taken name is refused. MOVEFILE_WRITE_THROUGH: the call
// returns once the rename is on the disk, which is what syncing the folder does on Linux.
std::error_code MoveNoReplace(const std::string& from, const std::string& to) {
    std::wstring wideFrom;
    std::wstring wideTo;
    if (const std::error_code error = Widened(from, &wideFrom)) {
        return error;
    }
    if (const std::error_code error = Widened(to, &wideTo)) {
        return error;
    }
    return ::MoveFileExW(wideFrom.c_str(), wideTo.c_str(), MOVEFILE_WRITE_THROUGH)
               ? std::error_code()
               : LastError();
}

// Nothing to do: Windows has no call that syncs a folder's names. The new name that matters,
// the journal's own, is given by MoveNoReplace with MOVEFILE_WRITE_THROUGH; a name made or
// removed is journaled by NTFS itself.
void SyncFolder(const std::string&) {}

std::error_code RemoveFile(const std::string& path) {
    std::wstring wide;
    if (const std::error_code error = Widened(path, &wide)) {
        return error;
    }
    return ::DeleteFileW(wide.c_str()) ? std::error_code() : LastError();
}

// The names are read whole first, so that visit may remove entries without the search seeing
// a folder that changes under it.
std::error_code ForEachName(const std::string& folder,
                            const std::function<void(int dirFd, const char* pszName)>& visit) {
    Expected<UniqueFd> fd = OpenFolderAt(folder);
    if (!fd) {
        return fd.error().code;
    }
    Expected<std::wstring> path = FolderPathOf(fd->get());
    if (!path) {
        return path.error().code;
    }
    std::vector<std::string> names;
    const Status listed = ForEachFolderEntry(WideToWtf8(*path), [&](FoundEntry&& entry) {
        if (entry.name != "." && entry.name != "..") {
            names.push_back(std::move(entry.name));
        }
    });
    for (const std::string& name : names) {
        visit(fd->get(), name.c_str());
    }
    return listed.code;
}

std::error_code RemoveAt(int dirFd, const char* pszName) {
    Expected<std::wstring> path = EntryPathIn(dirFd, pszName);
    if (!path) {
        return path.error().code;
    }
    return ::DeleteFileW(path->c_str()) ? std::error_code() : LastError();
}

std::uint64_t SizeAt(int dirFd, const char* pszName) {
    Expected<std::wstring> path = EntryPathIn(dirFd, pszName);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!path || !::GetFileAttributesExW(path->c_str(), GetFileExInfoStandard, &data)) {
        return 0;
    }
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

} // namespace tolvane::journal
