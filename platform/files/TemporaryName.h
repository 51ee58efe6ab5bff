// The name a file has for a moment while its name changes through a step in between (a
// change of case only, on a file system that ignores case). It is visible and begins with the
// file's own name, so that a user who finds one after a crash knows which file it is, and the
// program can tell it from a name of the user's and put the file back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The marks of a run carry its token (32 lower-case hex digits, see journal/Token.h), so that
// they can be told by evidence from anything that only looks like them: a name or a content
// with a token that none of the user's journals holds is the user's.

// "<original>.tolvane-<token>-<n>": unique within the folder for the run, n counting within it.
std::string MakeTemporaryName(std::string_view original, std::string_view token, unsigned long n);

// What a name made by MakeTemporaryName holds.
struct TemporaryName {
    std::string original;
    std::string token;
    unsigned long n = 0;
};

// The parts of a name made by MakeTemporaryName with a token, or nothing for any other name.
std::optional<TemporaryName> ParseTemporaryName(std::string_view name);

// What the file that holds a wanted name for a rename holds: exactly one line,
// "tolvane reservation <token>\n".
std::string MakeReservationContent(std::string_view token);

// Whether content is exactly the reservation of the run with this token.
bool IsReservationOf(std::string_view content, std::string_view token);

// Whether content could be a reservation whose line was cut short (a kill between making the
// file and writing its line): empty, or the beginning of such a line but not all of it.
bool CouldBeCutReservation(std::string_view content);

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
