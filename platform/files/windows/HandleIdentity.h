// A file's identity as platform/files/FileIdentity.h describes it, taken on Windows from an
// open handle: the volume's serial as the device, the file's id as the inode, its creation time
// as the birth time, its size, its time of last write and its count of names. The rule that
// goes with them is the file system's: NTFS and ReFS keep a file's id through every rename on
// the volume (ByInodeAndBirth); FAT and exFAT make the id of where the file's entry lies in its
// folder, which a rename may move, so there the size and the time identify it (BySizeAndTime).
#pragma once

#include "platform/Expected.h"
#include "platform/files/FileIdentity.h"

#include <string>
#include <string_view>

namespace tolvane {

// The identity of the file or folder open as handle (a HANDLE with FILE_READ_ATTRIBUTES at
// least); the handle stays the caller's. what names it in the words of an error.
Expected<FileIdentity> IdentityOfHandle(void* handle, std::string_view what);

// The identity of the file or folder at the absolute path (WTF-8, any length), a link or
// junction as itself.
Expected<FileIdentity> IdentityOfPath(std::string_view path);

// The rule of the identities on the volume of the open handle, by its file system, as above.
IdentityRule VolumeRule(void* handle);

// The identity of the file or folder at a path already in its extended-length form (EntryPathIn's),
// so that the file layer's calls relative to an open folder need not convert it back; what names
// the file in the words of an error. The volume's rule is the caller's, asked once for a folder
// (VolumeRule of the folder's handle): every entry of a folder, opened as itself, lies on the
// folder's volume, and asking the file system for each file would cost as much again as the rest.
Expected<FileIdentity> IdentityOfExtendedPath(const std::wstring& path, IdentityRule volumeRule,
                                              std::string_view what);

} // namespace tolvane
