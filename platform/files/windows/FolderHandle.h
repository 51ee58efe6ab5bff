// Descriptors on Windows. Every interface of the file layer hands out and takes descriptors (the
// int of UniqueFd, the dirFd of every call relative to an open folder), so that the engine above
// it is the same code on both systems. On Windows such a descriptor is the C runtime's own over a
// Win32 handle (_open_osfhandle): UniqueFd closes it, and with it the handle, as on Linux, and
// the Windows side of each interface gets the handle back from it.
//
// Win32 has no calls relative to an open folder; its calls take paths. A folder is therefore
// opened without FILE_SHARE_DELETE: while the program holds it, nobody can rename or remove it,
// so that the path the handle has now (GetFinalPathNameByHandleW) names that very folder for as
// long as it is open, which is what working relative to an open folder means on Linux.
#pragma once

#include "platform/Expected.h"
#include "platform/files/UniqueFd.h"

#include <string>
#include <string_view>

namespace tolvane {

// A Win32 handle that closes itself (CloseHandle), for a handle the file layer does not hand on
// as a descriptor. Holds INVALID_HANDLE_VALUE or a null handle when it holds nothing.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(void* handle) : m_handle(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : m_handle(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    void* get() const { return m_handle; }
    bool valid() const;
    explicit operator bool() const { return valid(); }
    void* release();
    void reset(void* handle = kNone);

    static void* const kNone; // INVALID_HANDLE_VALUE

private:
    void* m_handle = kNone;
};

// The descriptor of the handle, which it takes over: closing the descriptor closes the handle.
// Where the runtime has no descriptor left, the handle is closed and the descriptor is invalid.
UniqueFd DescriptorOf(UniqueHandle handle);

// The handle a descriptor stands for, still the descriptor's; kNone for a descriptor that is
// not open.
void* HandleOf(int fd);

// Opens the folder at path (WTF-8: absolute in any form WideNames.h takes, relative to the current
// folder, or the empty text for the current folder itself) for listing it and for calls relative
// to it, as OpenFolder does on Linux. A file is not a folder (not_a_directory).
Expected<UniqueFd> OpenFolderAt(std::string_view path);

// The absolute path of the folder open as dirFd, in its extended-length form (\\?\C:\...,
// \\?\UNC\server\share\...), as the system names it now; where the system cannot tell (Wine
// past MAX_PATH), the path it was opened by, which names it still: neither it nor a folder above
// it can be renamed while it is open.
Expected<std::wstring> FolderPathOf(int dirFd);

// The extended-length path of the entry name in the folder open as dirFd. A name that is empty,
// "." or "..", holds "\", "/", ":" or a zero byte, or is not WTF-8 is no entry of the folder
// (invalid_argument), so that no call on it reaches another file than the one named.
Expected<std::wstring> EntryPathIn(int dirFd, std::string_view name);

} // namespace tolvane
