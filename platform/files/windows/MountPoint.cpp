// Mount points (platform/files/MountPoint.h) on Windows: the root of a volume, as Windows tells
// it (GetVolumePathNameW): a drive's root (C:\), a folder a volume is mounted on, the root of a
// share (\\server\share\).
#include "platform/files/MountPoint.h"

#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <string>

namespace tolvane {

namespace {

// The absolute form of a path as typed (relative to the working folder, or absolute), ending in
// "\"; the empty text when there is none.
std::wstring FolderPath(const std::wstring& typed) {
    const DWORD nNeeded = ::GetFullPathNameW(typed.c_str(), 0, nullptr, nullptr);
    if (nNeeded == 0) {
        return {};
    }
    std::wstring full(nNeeded, L'\0');
    const DWORD nLength = ::GetFullPathNameW(typed.c_str(), nNeeded, full.data(), nullptr);
    if (nLength == 0 || nLength >= nNeeded) {
        return {};
    }
    full.resize(nLength);
    if (full.back() != L'\\') {
        full += L'\\';
    }
    return full;
}

bool IsFolder(const std::wstring& path) {
    Expected<std::wstring> extended = ExtendedPath(WideToWtf8(path));
    if (!extended) {
        return false;
    }
    const DWORD nAttributes = ::GetFileAttributesW(extended->c_str());
    return nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace

bool IsMountPoint(const CString& strFolder) {
    // The empty text is the working folder, as on Linux.
    Expected<std::wstring> typed = Wtf8ToWide(strFolder.IsEmpty() ? "." : strFolder.str());
    if (!typed || typed->find(L'\0') != std::wstring::npos) {
        return false;
    }
    const std::wstring folder = FolderPath(*typed);
    if (folder.empty() || !IsFolder(folder)) {
        return false;
    }
    std::wstring volume(folder.size() + 1, L'\0');
    if (!::GetVolumePathNameW(folder.c_str(), volume.data(), static_cast<DWORD>(volume.size()))) {
        return false;
    }
    volume.resize(volume.find(L'\0'));
    return ::CompareStringOrdinal(volume.c_str(), -1, folder.c_str(), -1, TRUE) == CSTR_EQUAL;
}

} // namespace tolvane
