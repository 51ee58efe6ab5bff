// A folder held open, and the calls on one entry of an open folder by its name. Work relative to
// the open folder stays in that folder whatever happens to its path meanwhile (on Windows the
// folder cannot be moved or removed while it is open, so that its path and the name name the
// entry). The class is the same on both systems (OpenedFolder.cpp); the calls are each system's
// own (OpenedFolderCalls.cpp, windows/OpenedFolderCalls.cpp).
#pragma once

#include "platform/files/UniqueFd.h"

#include <cstddef>
#include <string>
#include <system_error>

namespace tolvane {

// Opens a folder (see OpenFolder in FolderReader.h) and closes it with the object.
class OpenedFolder {
public:
    explicit OpenedFolder(const std::string& path);

    // The descriptor for calls relative to the folder; -1 when it could not be opened (error()
    // then says why) or after Close().
    int fd() const { return m_fd.get(); }
    std::error_code error() const { return m_err; }
    void Close();

private:
    UniqueFd m_fd;
    std::error_code m_err;
};

// The absolute path of the open folder as the system knows it now. Fails when the system cannot
// say, and for a folder that has been removed while open: there is no path to find it by later.
// On Windows it is the path a user reads (C:\Photos, \\server\share\x, each step as the folder
// spells it), and the extended form (\\?\C:\..., \\?\UNC\...) only where the plain one would not
// name this folder again: past MAX_PATH, or with a step Win32 reads otherwise (one ending in a dot
// or a space, a device's name such as CON or aux.txt).
std::error_code PathOfOpenFolder(int dirFd, std::string* pPath);

// Whether the open folder has an entry under name (a symbolic link counts, wherever it points).
// On Windows a name that is no entry's ("." or "..", one with a "\", "/" or ":") has none, and
// the calls below refuse it (std::errc::invalid_argument).
bool HasEntry(int dirFd, const std::string& name);

// Removes the entry under name from the open folder; a folder is never removed
// (std::errc::is_a_directory), nor, on Windows, a link to one, or a read-only file, which Windows
// keeps (std::errc::permission_denied).
std::error_code RemoveEntry(int dirFd, const std::string& name);

// The content of the plain file under name in the open folder, when it holds fewer than nLimit
// bytes: what the program keeps in a file of one line. A symbolic link (on Windows any reparse
// point) is not followed (std::errc::too_many_symbolic_link_levels on Windows). Fails with
// std::errc::invalid_argument for anything but a plain file and with std::errc::file_too_large
// for one of nLimit bytes or more; a fifo is never waited for.
std::error_code ReadSmallFile(int dirFd, const std::string& name, size_t nLimit,
                              std::string* pContent);

} // namespace tolvane
