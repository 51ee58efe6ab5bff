// This process and the others the program meets by number: a run's journal, its temporary names
// and its reservations all name the process that made them, so that a later run can tell a
// leftover from the work of a run still going on.
#pragma once

#include <cstdint>

namespace tolvane {

// The id of this process.
long ThisProcessId();

// The effective id of the user this process runs as: the owner of the files it makes.
std::uint32_t ThisUserId();

// Whether a process with this id exists now. One of another user, which this process may not
// signal, exists too; this process exists. No process has an id of 0 or below, or one beyond
// the range of the system's ids.
bool IsProcessAlive(long pid);

// Whether the process with this id runs the same program as this one (the same executable
// file); false when the system does not say, as for a process of another user.
bool RunsThisProgram(long pid);

} // namespace tolvane
