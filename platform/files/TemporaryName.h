// The name a file has for a moment while its name changes through a step in between (a
// change of case only, on a file system that ignores case). It is visible and begins with the
// file's own name, so that a user who finds one after a crash knows which file it is, and the
// program can tell it from a name of the user's and put the file back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// "<original>.tolvane-<pid>-<n>": unique within the folder for this process.
std::string MakeTemporaryName(std::string_view original, long pid, unsigned long n);

// The original name inside a name made by MakeTemporaryName, or nothing for any other name.
std::optional<std::string> OriginalOfTemporaryName(std::string_view name);

// The process id inside a name made by MakeTemporaryName, or nothing for any other name.
std::optional<long> OwnerOfTemporaryName(std::string_view name);

// What the file holds that keeps a wanted name free for a rename where the file system offers
// no rename that refuses to replace: one line that says so and names the process. A run that
// is killed before its rename leaves the file; the next run knows it by this content.
std::string MakeReservationContent(long pid);

// The process id inside content made by MakeReservationContent, or nothing for other content.
std::optional<long> OwnerOfReservation(std::string_view content);

// Whether content is what a reservation holds, or the beginning of it (nothing at all
// included): a process killed between making the file and writing its line leaves that.
bool IsReservationContent(std::string_view content);

} // namespace tolvane
