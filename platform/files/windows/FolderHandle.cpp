#include "platform/files/windows/FolderHandle.h"

#include "platform/files/windows/WideNames.h"
#include "platform/files/windows/Win32Error.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace tolvane {

void* const UniqueHandle::kNone = INVALID_HANDLE_VALUE;

bool UniqueHandle::valid() const {
    return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr;
}

void* UniqueHandle::release() {
    return std::exchange(m_handle, kNone);
}

void UniqueHandle::reset(void* handle) {
    void* const old = std::exchange(m_handle, handle);
    if (old != INVALID_HANDLE_VALUE && old != nullptr) {
        ::CloseHandle(old);
    }
}

UniqueFd DescriptorOf(UniqueHandle handle) {
    if (!handle) {
        return UniqueFd();
    }
    const int fd = ::_open_osfhandle(reinterpret_cast<std::intptr_t>(handle.get()), _O_RDONLY);
    if (fd < 0) {
        return UniqueFd(); // the handle closes with its owner
    }
    handle.release();
    return UniqueFd(fd);
}

void* HandleOf(int fd) {
    if (fd < 0) {
        return UniqueHandle::kNone;
    }
    return reinterpret_cast<void*>(::_get_osfhandle(fd));
}

namespace {

// The path of what the user typed, made absolute against the current folder as Win32 does.
Expected<std::wstring> AbsoluteWidePath(std::string_view path) {
    Expected<std::wstring> wide = Wtf8ToWide(path.empty() ? std::string_view(".") : path);
    if (!wide) {
        return wide;
    }
    // The extended form is read as it stands (a name may end in a dot there): nothing to resolve.
    if (wide->rfind(L"\\\\?\\", 0) == 0) {
        return wide;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD nNeeded = ::GetFullPathNameW(wide->c_str(), static_cast<DWORD>(full.size()),
                                                 full.data(), nullptr);
        if (nNeeded == 0) {
            return Win32Failure(LastWin32Code(), "cannot read the path " + std::string(path));
        }
        if (nNeeded < full.size()) {
            full.resize(nNeeded);
            return full;
        }
        full.assign(nNeeded, L'\0');
    }
}

// The path each folder was opened by, by its descriptor and handle, for where the system cannot
// tell it later. A descriptor's entry is replaced when the descriptor is given to another folder;
// the handle tells an entry left by a closed descriptor from the folder open under it now.
struct OpenedFolder {
    void* handle;
    std::wstring path;
};
std::mutex g_openedMutex;
std::unordered_map<int, OpenedFolder> g_opened;

void RememberOpenedPath(int fd, void* handle, std::wstring path) {
    const std::lock_guard<std::mutex> lock(g_openedMutex);
    g_opened[fd] = OpenedFolder{handle, std::move(path)};
}

std::optional<std::wstring> OpenedPath(int fd, void* handle) {
    const std::lock_guard<std::mutex> lock(g_openedMutex);
    const auto it = g_opened.find(fd);
    if (it == g_opened.end() || it->second.handle != handle) {
        return std::nullopt;
    }
    return it->second.path;
}

} // namespace

Expected<UniqueFd> OpenFolderAt(std::string_view path) {
    const std::string what = "cannot open the folder " + std::string(path);
    Expected<std::wstring> absolute = AbsoluteWidePath(path);
    if (!absolute) {
        return Error(absolute.error().code, what + ": " + absolute.error().Words());
    }
    Expected<std::wstring> extended = ExtendedPath(WideToWtf8(*absolute));
    if (!extended) {
        return Error(extended.error().code, what + ": " + extended.error().Words());
    }
    // Reading and writing others may share; renaming or removing the folder they may not, while
    // the program works in it (see the header). Backup semantics are what opens a folder at all.
    UniqueHandle folder(::CreateFileW(extended->c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder) {
        return Win32Failure(LastWin32Code(), what);
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(folder.get(), &info)) {
        return Win32Failure(LastWin32Code(), what);
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return Error(std::make_error_code(std::errc::not_a_directory), what + ": not a folder");
    }
    void* const handle = folder.get();
    UniqueFd fd = DescriptorOf(std::move(folder));
    if (!fd) {
        return Error(std::make_error_code(std::errc::too_many_files_open), what);
    }
    RememberOpenedPath(fd.get(), handle, *std::move(extended));
    return fd;
}

Expected<std::wstring> FolderPathOf(int dirFd) {
    void* const handle = HandleOf(dirFd);
    if (handle == UniqueHandle::kNone) {
        return Error(std::make_error_code(std::errc::bad_file_descriptor), "no open folder");
    }
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (n != 0 && n < path.size()) {
            path.resize(n);
            // Windows gives the extended form, a root with its "\" (\\?\C:\: without it, the
            // path would name the volume, not its root folder), any other folder without.
            return path;
        }
        if (n != 0) {
            path.assign(n + 1, L'\0');
            continue;
        }
        const std::error_code error = LastWin32Code();
        // Wine tells no path past MAX_PATH (ERROR_MORE_DATA, whatever the buffer): the folder
        // is then named by the path it was opened by, which still names it (see the header).
        if (error.value() == ERROR_MORE_DATA) {
            if (std::optional<std::wstring> opened = OpenedPath(dirFd, handle)) {
                return *std::move(opened);
            }
        }
        return Win32Failure(error, "cannot tell the path of an open folder");
    }
}

Expected<std::wstring> EntryPathIn(int dirFd, std::string_view name) {
    const bool bDots = name == "." || name == "..";
    if (name.empty() || bDots ||
        name.find_first_of(std::string_view("\\/:\0", 4)) != std::string_view::npos) {
        return Error(std::make_error_code(std::errc::invalid_argument),
                     "not a name in a folder: " + std::string(name));
    }
    Expected<std::wstring> wideName = Wtf8ToWide(name);
    if (!wideName) {
        return wideName;
    }
    Expected<std::wstring> folder = FolderPathOf(dirFd);
    if (!folder) {
        return folder;
    }
    if (folder->back() != L'\\') {
        folder->push_back(L'\\');
    }
    folder->append(*wideName);
    return folder;
}

} // namespace tolvane
