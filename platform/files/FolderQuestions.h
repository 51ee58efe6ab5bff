// The few questions the one-file rename and the probe of a folder's case ask of an entry of an
// open folder, each answered by the system: FolderQuestions.cpp with POSIX calls relative to the
// folder, windows/FolderQuestions.cpp with Win32 calls on the entry's path. The logic that asks
// them (RenameRoad.cpp, FolderCase.cpp) is the same on both systems.
#pragma once

#include "platform/files/FolderCase.h"

#include <string>
#include <system_error>

namespace tolvane {

// Empty when an entry answers to name in the open folder (on a folder that ignores case, under
// any case), a link as itself; else why not (no_such_file_or_directory when there is none).
std::error_code LookUpEntry(int dirFd, const std::string& name);

// Whether both names of the open folder are one entry: the same file of the same device.
bool SameEntryIn(int dirFd, const std::string& a, const std::string& b);

// Whether an entry of the open folder is spelt exactly like name, byte for byte; true when the
// system cannot tell.
bool SpeltExactlyIn(int dirFd, const std::string& name);

// What the folder's file system says of case by itself: Insensitive where its type always ignores
// case, Sensitive where the folder is marked to tell case apart, Unknown everywhere else.
FolderCase CaseByFileSystem(int dirFd);

} // namespace tolvane
