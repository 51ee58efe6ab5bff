// The lock of platform/files/FileLock.h on Windows: LockFileEx on the whole of the file, which
// holds against every other handle of the file, of this process as of another, and which the
// system lets go when the handle is closed or its process ends.
#include "platform/files/FileLock.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <utility>

namespace tolvane {

namespace {

HANDLE AsHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// Opens the file for its lock; every sharing allowed, since the lock, not the sharing, keeps
// the others out (and a holder's handle must not keep a second asker from opening it).
HANDLE OpenForLock(const std::wstring& path, DWORD access, DWORD disposition) {
    return ::CreateFileW(path.c_str(), access,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool LockWhole(HANDLE file, DWORD flags) {
    OVERLAPPED at{};
    return ::LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at) != 0;
}

bool IsRefusal(DWORD nCode) {
    return nCode == ERROR_LOCK_VIOLATION || nCode == ERROR_IO_PENDING;
}

} // namespace

FileLock::~FileLock() {
    Release();
}

FileLock::FileLock(FileLock&& other) noexcept : m_handle(std::exchange(other.m_handle, kNone)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        m_handle = std::exchange(other.m_handle, kNone);
    }
    return *this;
}

void FileLock::Release() {
    if (m_handle != kNone) {
        ::CloseHandle(AsHandle(std::exchange(m_handle, kNone)));
    }
}

Expected<FileLock> FileLock::Take(const std::string& path) {
    Expected<std::wstring> wide = ExtendedPath(path);
    if (!wide) {
        return wide.error();
    }
    const HANDLE file = OpenForLock(*wide, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        return Win32Failure(LastWin32Code(), "cannot open the lock " + path);
    }
    FileLock lock(reinterpret_cast<std::intptr_t>(file)); // closes the file on every way out
    if (!LockWhole(file, LOCKFILE_EXCLUSIVE_LOCK)) {
        const DWORD nCode = ::GetLastError();
        if (IsRefusal(nCode)) {
            return Error(std::make_error_code(std::errc::resource_unavailable_try_again),
                         "the lock " + path + " is held by another");
        }
        return Win32Failure(Win32Code(nCode), "cannot take the lock " + path);
    }
    return lock;
}

bool FileLock::IsTaken(const std::string& path) {
    Expected<std::wstring> wide = ExtendedPath(path);
    if (!wide) {
        return false;
    }
    // Reading is all a shared lock asks, so that asking needs no more than reading the file.
    const HANDLE file = OpenForLock(*wide, GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const FileLock closer(reinterpret_cast<std::intptr_t>(file));
    // The shared lock is let go with the handle at once.
    return !LockWhole(file, 0) && IsRefusal(::GetLastError());
}

} // namespace tolvane
