// The system calls under the journals' store (Store.h): plain files opened, written and read at
// an offset, synced, cut; folders made, listed and checked; names moved without replacing and
// removed. Store.cpp keeps the rules of the journals and asks the system only through these,
// so that the same rules run on Linux (StoreFiles.cpp beside this header) and on Windows
// (platform/files/windows/StoreFiles.cpp).
//
// Descriptors are the file layer's ints (UniqueFd.h): on Windows a C runtime descriptor over a
// Win32 handle (platform/files/windows/FolderHandle.h). Errors are the system's own codes, which
// compare equal to the portable std::errc conditions the store tests; ReasonText (ErrorText.h)
// gives their words. Paths are the system's: "/" between steps on Linux, "\" on Windows, where
// every path given here is absolute.
#pragma once

#include "platform/files/UniqueFd.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

namespace tolvane::journal {

// The separator this system puts between the steps of a path, and every character it takes
// for one ("/" on Linux; "\" and "/" on Windows).
char PathSeparator();
std::string_view PathSeparators();

// The folder that holds path: a root stays itself ("/"; "C:\"), a path without a separator
// is in ".".
std::string FolderOf(const std::string& path);

enum class OpenAs {
    Read,        // an existing file, for reading
    ReadWrite,   // an existing file, for reading and adding to
    CreateNew,   // a new file, readable and writable, the user's alone; file_exists if taken
    CreateEmpty, // a new file only written, if at all, the user's alone; file_exists if taken
};

// Opens the file at path as asked. Never through a symbolic link, junction or other reparse
// point (too_many_symbolic_link_levels, as Linux's O_NOFOLLOW says), and never waiting on the
// other end of a fifo (Windows has no fifos among its files). A folder may be opened for
// reading, so that what it is can be told (FileProblem).
std::error_code OpenFile(const std::string& path, OpenAs how, UniqueFd* pFd);

// All of bytes at offset, or an error (no_space_on_device when the system takes nothing more).
std::error_code WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset);
// All n bytes at offset into p, or an error (io_error when the file ends before them).
std::error_code ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t offset);
// Returns once the file's data is on the disk.
std::error_code SyncData(int fd);
// Cuts the file to size bytes.
std::error_code Truncate(int fd, std::uint64_t size);
// The size of the open file, in bytes.
std::error_code SizeOf(int fd, std::uint64_t* pSize);

// Which file a name or descriptor is: its volume and its number there, which no other file
// has while it exists.
struct FileKey {
    std::uint64_t volume = 0;
    std::uint64_t low = 0;
    std::uint64_t high = 0; // the upper half of Windows' 128-bit ids; 0 on Linux
    bool operator==(const FileKey&) const = default;
};
std::error_code KeyOf(int fd, FileKey* pKey);
// The file under the name itself: a link is the link, not what it points to.
std::error_code KeyAt(const std::string& path, FileKey* pKey);

// What keeps a folder from holding the journals for this user alone ("<folder> is not a
// folder", "... belongs to another user", "... may be changed by other users"), or nothing.
std::string FolderProblem(const std::string& folder);
// What keeps an open file from being trusted as this user's alone ("it is not a plain file",
// "it belongs to another user", "other users may read or change it"), or nothing.
std::string FileProblem(int fd);
// Makes a folder of this user's, which others may reach, private to the user again.
void MakePrivate(const std::string& folder);

// Nothing when a folder is at path (links on the way followed), not_a_directory when something
// else is, else why it cannot be told (no_such_file_or_directory when nothing is there).
std::error_code FolderAt(const std::string& path);
// Makes one folder, the user's alone; file_exists when the name is taken.
std::error_code MakeOneFolder(const std::string& path);

// Gives the file at from the name to, never over anything (file_exists when it is taken), and
// returns once the new name is on the disk where the system can say so in the same step.
std::error_code MoveNoReplace(const std::string& from, const std::string& to);
// Waits until the names in the folder are on the disk, as far as the system needs it to be
// asked (see the systems' sides).
void SyncFolder(const std::string& folder);
// Removes the file at path (a link itself, never what it points to).
std::error_code RemoveFile(const std::string& path);

// Calls visit with every name in the folder ("." and ".." left out), and the folder open for
// the calls on its entries below. An error when the folder cannot be opened or read to its end.
std::error_code ForEachName(const std::string& folder,
                            const std::function<void(int dirFd, const char* pszName)>& visit);
// Removes the entry name of the folder open as dirFd.
std::error_code RemoveAt(int dirFd, const char* pszName);
// The size of the entry name of the folder open as dirFd, a link as itself; 0 when it cannot be
// told.
std::uint64_t SizeAt(int dirFd, const char* pszName);

} // namespace tolvane::journal
