// A folder held open, and the calls on one entry of an open folder by its name. Work relative to
// the open folder stays in that folder whatever happens to its path meanwhile.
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
std::error_code PathOfOpenFolder(int dirFd, std::string* pPath);

// Whether the open folder has an entry under name (a symbolic link counts, wherever it points).
bool HasEntry(int dirFd, const std::string& name);

// Removes the entry under name from the open folder; a folder is never removed.
std::error_code RemoveEntry(int dirFd, const std::string& name);

// The content of the plain file under name in the open folder, when it holds fewer than nLimit
// bytes: what the program keeps in a file of one line. A symbolic link is not followed. Fails
// with std::errc::invalid_argument for anything but a plain file and with
// std::errc::file_too_large for one of nLimit bytes or more; a fifo is never waited for.
std::error_code ReadSmallFile(int dirFd, const std::string& name, size_t nLimit,
                              std::string* pContent);

} // namespace tolvane
