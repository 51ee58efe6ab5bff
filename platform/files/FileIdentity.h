// What a file is, whatever its name: the device and inode that the file system knows it by, and
// what tells a file apart from a later one that was given the same inode number again (its
// birth time, where the file system keeps one; its size and time of change otherwise).
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace tolvane {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool bBirth = false;    // the file system keeps a birth time for it
    std::int64_t birth = 0; // nanoseconds since 1970, when bBirth
    std::uint64_t size = 0;
    std::int64_t mtime = 0; // time of the last change of its content, nanoseconds since 1970
};

// The identity of the entry under name in the open folder; of a symbolic link itself, never
// of what it points to.
std::error_code IdentityAt(int dirFd, const std::string& name, FileIdentity* pIdentity);

// The identity of an open file or folder.
std::error_code IdentityOf(int fd, FileIdentity* pIdentity);

// Whether two identities are of one file: the same inode of the same device.
bool SameFile(const FileIdentity& a, const FileIdentity& b);

// Whether the two names of the open folder are one file (two hard links, or a name the file
// system reads in another case); false when either is not there.
bool SameFile(int dirFd, const std::string& a, const std::string& b);

} // namespace tolvane
