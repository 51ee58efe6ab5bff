#include "platform/files/windows/VolumeFileId.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace tolvane {

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : m_h(h) {}
    ~FileHandle() {
        if (m_h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(m_h);
        }
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h;
};

std::uint64_t Join(DWORD nHigh, DWORD nLow) {
    return (std::uint64_t{nHigh} << 32) | nLow;
}

} // namespace

Expected<VolumeFileId> TakeVolumeFileId(std::string_view path) {
    const std::string what = "cannot identify " + std::string(path);
    Expected<std::wstring> wide = ExtendedPath(path);
    if (!wide) {
        return Error(wide.error().code, what + ": " + wide.error().Words());
    }
    // Attributes only, shared every way, so that taking an identity disturbs no one; a folder
    // opens only with backup semantics; a link is opened as itself.
    FileHandle file(::CreateFileW(
        wide->c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        return Win32Failure(LastWin32Code(), what);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(file.get(), &info)) {
        return Win32Failure(LastWin32Code(), what);
    }
    VolumeFileId id;
    id.creationTime = static_cast<std::int64_t>(
        Join(info.ftCreationTime.dwHighDateTime, info.ftCreationTime.dwLowDateTime));
    FILE_ID_INFO idInfo;
    if (::GetFileInformationByHandleEx(file.get(), FileIdInfo, &idInfo, sizeof idInfo)) {
        id.volumeSerial = idInfo.VolumeSerialNumber;
        static_assert(sizeof idInfo.FileId.Identifier == sizeof id.fileId);
        std::memcpy(id.fileId.data(), idInfo.FileId.Identifier, id.fileId.size());
        return id;
    }
    // Windows before 8, file systems that do not answer FileIdInfo, and Wine before 9 give only
    // the 64-bit index and the 32-bit serial: the same file, the same values.
    id.volumeSerial = info.dwVolumeSerialNumber;
    const std::uint64_t nIndex = Join(info.nFileIndexHigh, info.nFileIndexLow);
    std::memcpy(id.fileId.data(), &nIndex, sizeof nIndex);
    return id;
}

} // namespace tolvane
