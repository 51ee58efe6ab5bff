// The words the user is told about the journals of the runs: that another window is at work,
// that Undo is not offered, and what is wrong with a journal that cannot be trusted. The
// journal's calls say what went wrong in their own plain words (platform/files/journal/Store.h);
// the sentences around them are made here.
#pragma once

#include "platform/files/journal/Format.h"
#include "platform/text/String.h"

#include <cstddef>
#include <cstdint>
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

// What Undo says when the runs after the last that could not be journaled are undone.
inline constexpr const char* kEarlierUnjournaledText =
    "An earlier rename could not be journaled, so no rename before it is offered for undoing.";

// What Undo says when there is no journal to take back, and when every journal is undone.
inline constexpr const char* kNothingToUndoText = "There is no rename to undo.";
// ... and when there is none but those it passed over.
inline constexpr const char* kNoEarlierToUndoText = "There is no earlier rename to undo.";
inline constexpr const char* kAllUndoneText = "The last rename has been undone already.";

// What Undo says when the user stopped its look at the folder, before its question.
inline constexpr const char* kUndoStoppedBeforeText =
    "Undo was stopped before any file got its old name back.";

// A run's start as the user's clock read it: "2027-01-04 06:13:05", in local time.
CString WhenText(std::int64_t ns);

// The line Undo puts before what it says next when it passes over a run whose folder cannot be
// used now (why: the survey's words): "The rename of WHEN in FOLDER is passed over: WHY. Undo
// offers it again once its folder can be used.", and a blank line.
CString PassedOverText(std::int64_t startNs, const std::string& folder, const std::string& why);

// Undo's question, naming the run by its start and, where given, one file as an example:
// "Undo the rename of WHEN in FOLDER?\nN files get their old names back; NOW, for one, becomes
// OLD again." ("1 file gets its old name back: NOW becomes OLD again."), and, where bLastOffered
// (a run older than it could not be journaled, and the runs before that one are offered no
// more), "\nNo rename before it can be undone: an earlier one could not be journaled."
CString UndoQuestionText(const std::string& folder, std::size_t nElsewhere, std::int64_t startNs,
                         const std::string& exampleNow, const std::string& exampleOld,
                         bool bLastOffered);

// The recovery's words at start-up when the run cut short cannot be taken back, and its
// question: "The last rename did not finish: in FOLDER, N of M files had been renamed when it
// stopped.\nUndo it, so that they get their old names back?"
CString CutShortCannotUndoText(const std::string& why);
CString CutShortQuestionText(const std::string& folder, std::size_t nElsewhere, std::size_t nTotal);

// The question at start-up about an Undo (or the recovery's way back) that was cut short: "The
// last Undo did not finish: in FOLDER, N files are still to get their old names back.\nFinish
// it now?"
CString UndoCutShortQuestionText(const std::string& folder, std::size_t nElsewhere);

// An Undo cut short whose folder cannot be used now (why: in the survey's words).
CString UndoCutShortCannotFinishText(const std::string& why);

// What a run says, once, when its journal cannot be started or kept (why: in the journal's own
// words): "Undo will not be available for this rename: WHY."
CString UnjournaledRunText(const std::string& why);

// Of a journal at path that cannot be trusted (status Damaged, Foreign or Unreadable), why, and,
// for a damaged one, where it was put aside (empty: it could not be): "The journal of the last
// rename, PATH, cannot be used: WHY. It was put aside as ASIDE. The last rename cannot be
// undone." for a damaged one, "..., is not used: WHY. The last rename cannot be undone." for
// the others.
CString UntrustedJournalText(const std::string& path, journal::Status status,
                             const std::string& why, const std::string& aside);

} // namespace tolvane
