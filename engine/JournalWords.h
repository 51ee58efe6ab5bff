// The words the user is told about the journals of the runs: that another window is at work,
// that Undo is not offered, and what is wrong with a journal that cannot be trusted. The
// journal's calls say what went wrong in their own plain words (platform/files/journal/Store.h);
// the sentences around them are made here.
#pragma once

#include "platform/files/journal/Format.h"
#include "platform/text/String.h"

#include <string>

namespace tolvane {

// What a window says when another (of this process or another) holds the lock of the runs.
inline constexpr const char* kBusyText =
    "Another Tolvane window is renaming or undoing right now. Try again when it has finished.";

// What a run says when the system gives it no token to mark its files with.
inline constexpr const char* kNoTokenText =
    "The rename cannot begin: the system gave no random number to mark its files with. Nothing "
    "was renamed.";

// What Undo says after a run of this process that could not be journaled.
inline constexpr const char* kUnjournaledText =
    "The last rename could not be journaled, so no earlier rename is offered for undoing.";

// Of a journal at path that cannot be trusted (status Damaged, Foreign or Unreadable), why, and,
// for a damaged one, where it was put aside (empty: it could not be): "The journal of the last
// rename, PATH, cannot be used: WHY. It was put aside as ASIDE. The last rename cannot be
// undone." for a damaged one, "..., is not used: WHY. The last rename cannot be undone." for
// the others.
CString UntrustedJournalText(const std::string& path, journal::Status status,
                             const std::string& why, const std::string& aside);

} // namespace tolvane
