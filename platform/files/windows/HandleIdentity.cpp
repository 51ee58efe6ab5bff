#include "platform/files/windows/HandleIdentity.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

namespace tolvane {

namespace {

// FILETIME counts 100-nanosecond steps from 1601; this many of them lie before 1970.
constexpr std::int64_t kStepsBefore1970 = 116444736000000000;

// The file systems whose ids stay with a file through a rename, by the names Windows gives.
constexpr const wchar_t* kLastingIds[] = {L"NTFS", L"ReFS"};

std::int64_t Nanoseconds(LARGE_INTEGER time) {
    return time.QuadPart == 0 ? 0 : (time.QuadPart - kStepsBefore1970) * 100;
}

} // namespace

IdentityRule VolumeRule(void* handle) {
    wchar_t name[MAX_PATH + 1] = {};
    if (!::GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, name,
                                         MAX_PATH + 1)) {
        return IdentityRule::BySizeAndTime;
    }
    for (const wchar_t* pszLasting : kLastingIds) {
        if (std::wcscmp(name, pszLasting) == 0) {
            return IdentityRule::ByInodeAndBirth;
        }
    }
    return IdentityRule::BySizeAndTime;
}

namespace {

// The volume's serial and the file's id: FileIdInfo's 128 bits, the two halves folded into one
// number (the upper half is zero on NTFS and FAT, whose ids are 64 bits), or where the file
// system does not answer that, the 64-bit index of GetFileInformationByHandle.
bool TakeId(HANDLE handle, FileIdentity* pIdentity) {
    FILE_ID_INFO idInfo;
    if (::GetFileInformationByHandleEx(handle, FileIdInfo, &idInfo, sizeof idInfo)) {
        std::uint64_t halves[2];
        static_assert(sizeof halves == sizeof idInfo.FileId.Identifier);
        std::memcpy(halves, idInfo.FileId.Identifier, sizeof halves);
        pIdentity->device = idInfo.VolumeSerialNumber;
        pIdentity->inode = halves[0] ^ halves[1];
        return true;
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    pIdentity->device = info.dwVolumeSerialNumber;
    pIdentity->inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return true;
}

// The identity of the open handle, by the rule of its volume where its file system keeps a
// creation time.
Expected<FileIdentity> IdentityByRule(HANDLE handle, IdentityRule volumeRule,
                                      std::string_view what) {
    const std::string words = "cannot identify " + std::string(what);
    FileIdentity identity;
    FILE_BASIC_INFO basic;
    FILE_STANDARD_INFO standard;
    if (!TakeId(handle, &identity) ||
        !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic) ||
        !::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard)) {
        return Win32Failure(LastWin32Code(), words);
    }
    identity.birthNs = Nanoseconds(basic.CreationTime);
    identity.mtimeNs = Nanoseconds(basic.LastWriteTime);
    identity.size = static_cast<std::uint64_t>(standard.EndOfFile.QuadPart);
    identity.links = standard.NumberOfLinks;
    identity.rule = identity.birthNs != 0 ? volumeRule : IdentityRule::BySizeAndTime;
    return identity;
}

} // namespace

Expected<FileIdentity> IdentityOfHandle(void* handle, std::string_view what) {
    return IdentityByRule(handle, VolumeRule(handle), what);
}

namespace {

// Opens the file at the extended path as itself and takes its identity, by the volume's rule
// where the caller knows it, else by asking the file system.
Expected<FileIdentity> OpenedAndIdentified(const std::wstring& path,
                                           std::optional<IdentityRule> volumeRule,
                                           std::string_view what) {
    // Attributes only, shared every way, so that taking an identity disturbs no one; a folder
    // opens only with backup semantics; a link is opened as itself.
    const HANDLE handle = ::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return Win32Failure(LastWin32Code(), "cannot identify " + std::string(what));
    }
    Expected<FileIdentity> identity =
        IdentityByRule(handle, volumeRule ? *volumeRule : VolumeRule(handle), what);
    ::CloseHandle(handle);
    return identity;
}

} // namespace

Expected<FileIdentity> IdentityOfPath(std::string_view path) {
    Expected<std::wstring> wide = ExtendedPath(path);
    if (!wide) {
        return Error(wide.error().code,
                     "cannot identify " + std::string(path) + ": " + wide.error().Words());
    }
    return OpenedAndIdentified(*wide, std::nullopt, path);
}

Expected<FileIdentity> IdentityOfExtendedPath(const std::wstring& path, IdentityRule volumeRule,
                                              std::string_view what) {
    return OpenedAndIdentified(path, volumeRule, what);
}

} // namespace tolvane
