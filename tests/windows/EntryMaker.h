// Entries the scratch folder's helpers do not make, for the suites that include the portable
// headers of the file layer (which carry platform/Types.h, and so no windows.h): symbolic links
// and moves, made with Win32 calls of their own, not with the code under test.
#pragma once

#include <string>

namespace tolvane::test {

// Makes a symbolic link at link (an absolute path) to target (relative to the link's folder, or
// absolute), marked as a link to a folder when bToFolder. 0 when made, else the system's error
// code (Windows without developer mode refuses an unelevated user); ERROR_NOT_SUPPORTED where
// the system says it made one and none is there (Wine 8 answers CreateSymbolicLinkW so).
unsigned long MakeSymbolicLink(const std::string& link, const std::string& target, bool bToFolder);

// Renames from to to (absolute paths), never replacing; whether it was done.
bool MoveEntry(const std::string& from, const std::string& to);

// Whether the suite runs under Wine (its ntdll names its version), for the few checks where Wine
// differs from what Windows documents, which then say so and skip.
bool RunsUnderWine();

} // namespace tolvane::test
