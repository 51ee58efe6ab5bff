// Files that a rename run which did not end (killed, or its machine cut off) left under the
// temporary name of a case change (platform/files/TemporaryName.h). The next run gives them
// their own names back before it counts, and never renames one as if that name were the user's
// (the counting pass finds them by engine/QualifyingEntry.h).
#pragma once

#include "platform/text/String.h"

#include <string>
#include <vector>

namespace tolvane {

// Whether the entry under name is a reservation (see TemporaryName.h) that a rename which did
// not end left behind: it holds nothing of the user's. One that holds only the beginning of its
// line, or nothing, was cut short by the end of its run.
bool IsLeftReservation(int dirFd, const std::string& name);

// Gives each of these files of the folder (names under a temporary name) its original name
// back, never replacing a name. Those that keep their temporary name are named in one box
// (MB_OK) with the reason, and stay out of the run. Returns whether any file got its name back.
bool PutBackTemporaryNames(const CString& strFolder, const CString& strShownFolder,
                           const std::vector<std::string>& names);

} // namespace tolvane
