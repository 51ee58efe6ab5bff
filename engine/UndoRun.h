// Taking a run back from its journal, on the survey's evidence (engine/UndoSurvey.h): Undo of
// the newest run not undone, from the window menu, and the question at start-up about a run that
// was cut short (a journal without an end record, whose lock nobody holds). Each holds the lock
// of the runs from its survey, before its question, to its last record; the next Undo takes the
// run before.
#pragma once

#include "engine/UndoSurvey.h"
#include "platform/files/journal/Store.h"
#include "platform/text/String.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tolvane {
class RunHost;
}

namespace tolvane::undo {

// What the way back did.
struct Outcome {
    std::size_t nBack = 0;
    // The files left as they are: a line each, "name: why", in the journal's order.
    std::vector<std::string> left;
    bool bCancelled = false;
    // The user stopped it (Esc or the close box, and Yes): nStopped files keep the run's names.
    bool bStopped = false;
    std::size_t nStopped = 0;
    // Files whose rename back failed (Reason::CouldNotRename): a failure that may pass, so the
    // run stays offered for them.
    std::size_t nFailed = 0;
};

// Removes the run's marks, then renames every file the survey found under a name of the run
// back to its old name, each after its identity is checked again, never replacing a name (a
// taken old name is reported, not numbered), and takes the name the run added away from a file
// it left under two. A failure asks the host whether to go on; its Cancel leaves the rest as they
// are. The host shows the renames as a run of RunKind::Undo, and its stop leaves the rest with
// the run's names. With a journal, each reservation the way back makes is named in it first
// (journal::Mark).
Outcome TakeBack(RunHost& host, const Survey& survey, journal::JournalFile* pJournal = nullptr);

// What the recovery did when the user kept the run.
struct Settled {
    std::size_t nRenamed = 0; // the files not under their old names
    // What is left as it is: a line each, "name: why", in the journal's order.
    std::vector<std::string> left;
};

// What the recovery does when the user keeps the run: the run's marks go, a file under the
// run's temporary name goes to the name the run meant where that is free, and of a file under
// two names the old name goes; nothing else is touched. What stays as it is besides the files
// the run renamed (a file still under the run's temporary name, an empty file under a name the
// run meant, a file not found) is given, to be told.
Settled Settle(const Survey& survey, journal::JournalFile* pJournal = nullptr);

// The closing box's text of a way back in the folder.
CString OutcomeText(const Outcome& outcome, const std::string& folder);

// The box's text after the user kept a run cut short: what is left as it is; empty when
// nothing is.
CString SettledText(const Settled& settled, const std::string& folder);

// Whether the Undo entry offers a run: the newest journal not undone can be trusted, and no
// run went unjournaled since (in this process, or in any, by the mark in the state folder).
bool CanUndoLastRun();

// Undo of the newest run not undone, with its question and its closing words, under the lock
// of the runs: its look at the folder and its renames back shown as runs, the runs whose folder
// cannot be used now passed over with a line before what is said next.
void UndoLastRun(RunHost& host);

// The question at start-up about a way back that was cut short (the newest run not undone has
// one begun and not finished: its journal says so before the way back touches the folder), and
// its finish on Yes; else the question about a run that was cut short, and the way back or the
// settling after its answer. Nothing when neither was cut short, or another window holds the
// lock. Every way back names each reservation it makes in the run's journal first.
void RecoverCutShortRun(RunHost& host);

} // namespace tolvane::undo
