// The words of a run under way: how far it has come and how long it has left, as the window's
// title and the progress bar's value give them, and the question that Esc and the close box ask.
// Counts have their thousands set apart ("Renaming 12,345 of 100,000"): the title is read at a
// glance.
#pragma once

#include "engine/FormFields.h"
#include "platform/text/String.h"

#include <chrono>
#include <string>

namespace tolvane {

// The shape of the new names, as the confirmation shows it: "prefix + current name + number +
// suffix", of the pieces the form uses, the pieces as typed, the number as wide as the limit.
CString NameFormatSummary(const FormFields& form, const CString& strCurrentName, int nNumber,
                          int nLimit);

// The confirmation's question, from the count, the folder field, the summary and the
// replacement extension as the run dotted it.
CString ConfirmationText(const FormFields& form, int nCount, const CString& strSummary,
                         const CString& strNewExtDotted);

// What a run says when the folder it counted can no longer be read, and when it ended before
// its last file (cancelled or stopped).
inline constexpr const char* kFolderGoneText =
    "The folder can no longer be read. No file was renamed.";
inline constexpr const char* kAbortedText = "Aborted!";

// What a host shows a run of: a rename, Undo's look at the folder before its question, or
// Undo's renames back.
enum class RunKind { Rename, UndoLook, Undo };

// A count with its thousands set apart, as a person reads a large one at a glance: "12,345".
std::string CountText(long long n);

// What Esc and the close box ask: "Stop renaming? N of M files have their new names; Undo can
// take them back." for a rename, "Stop undoing? N of M files have their old names back; the
// others keep their new names, and Undo can take them back." for Undo and its look.
CString StopQuestionText(RunKind kind, int nNamed, int nTotal);

// The time a run has left, rounded as a person says it: "a few seconds left", "about 40 seconds
// left", "about a minute left", "about 12 minutes left", "about an hour left", "about 3 hours
// left".
CString TimeLeftText(std::chrono::seconds left);

// A run that has gone through nDone of its nTotal files in elapsed: nothing while it is young
// (kWordsAfter), then "Renaming N of M" ("Looking at N of M files" for Undo's look, "Undoing N
// of M" for Undo), and once the pace so far can tell the rest (from kEstimateAfter, a file at
// least done), "Renaming N of M, about 3 minutes left".
CString RunProgressText(RunKind kind, int nDone, int nTotal,
                        std::chrono::steady_clock::duration elapsed);

inline constexpr std::chrono::seconds kWordsAfter{1};
inline constexpr std::chrono::seconds kEstimateAfter{2};

} // namespace tolvane
