// The words the user is told when the journal of the last run cannot be kept or used: the
// journal's calls fail with codes (platform/files/JournalStore.h), put into sentences here.
#pragma once

#include "platform/files/JournalStore.h"

#include <string>

namespace tolvane {

// What a window says when another (of this process or another) holds the lock of the runs.
inline constexpr const char* kBusyText =
    "Another Tolvane window is renaming or undoing right now. Try again when it has finished.";

// What a run says when the system gives it no token to mark its files with.
inline constexpr const char* kNoTokenText =
    "The rename cannot begin: the system gave no random number to mark its files with. Nothing "
    "was renamed.";

// What is wrong with the journal or its folder: "it belongs to another user", "FOLDER may be
// changed by other users", "FOLDER: Permission denied".
std::string JournalWhy(const journal::Fault& fault);

// Why the writer of a run's journal gave up, to follow "Undo will not be available for this
// rename: ".
std::string WriterWhy(const journal::Writer& writer);

} // namespace tolvane
