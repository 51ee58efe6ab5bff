// The marks a run leaves in a folder while it works, each carrying the run's token (see
// platform/files/journal/Token.h): the name a file has for a moment while its case changes
// through a step in between, and the file that holds a wanted name for the road that reserves
// it. A mark is known by its token alone, never by how it looks: nobody else can make a mark
// with a token that a journal of the user's holds, and any other look-alike is the user's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// "<original>.tolvane-<token>-<n>": visible, and beginning with the file's own name, so that a
// user who finds one after a crash knows which file it is. n counts within the run.
std::string MakeTemporaryName(std::string_view original, std::string_view token, unsigned long n);

struct TemporaryNameParts {
    std::string original;
    std::string token;
    unsigned long n = 0;
};

// The parts of a name made by MakeTemporaryName, or nothing for any other name (one whose token
// is not 32 lower-case hex digits, or whose count does not fit, included).
std::optional<TemporaryNameParts> ParseTemporaryName(std::string_view name);

// The original name inside a temporary name of any token, or of this token alone; nothing for
// any other name.
std::optional<std::string> OriginalOfTemporaryName(std::string_view name);
std::optional<std::string> OriginalOfTemporaryName(std::string_view name, std::string_view token);

// The token inside a temporary name, or nothing for any other name.
std::optional<std::string> TokenOfTemporaryName(std::string_view name);

// What a reservation holds: exactly one line, "tolvane reservation <token>\n".
std::string MakeReservationContent(std::string_view token);

// Whether content is, whole and exactly, the reservation of this token.
bool IsReservationOf(std::string_view content, std::string_view token);

// The token of content that is, whole and exactly, a reservation of some run; nothing for any
// other content.
std::optional<std::string> TokenOfReservation(std::string_view content);

// Whether content could be a reservation cut short: empty, or a proper beginning of the line of
// some token (a kill between making the file and writing its line). Such content proves nothing:
// a file holding it is the user's unless its name is a mark of a known run.
bool CouldBeCutReservation(std::string_view content);

} // namespace tolvane
