// Taking a run back from its journal, on the survey's evidence (engine/UndoSurvey.h): Undo of
// the newest run not undone, from the window menu, and the question at start-up about a run that
// was cut short (a journal without an end record, whose lock nobody holds). Each holds the lock
// of the runs from its survey, before its question, to its last record; the next Undo takes the
// run before.
#pragma once

#include "engine/UndoSurvey.h"
#include "platform/text/String.h"

#include <cstddef>
#include <string>
#include <vector>

class CRenameDlg;

namespace tolvane::undo {

// What the way back did.
struct Outcome {
    std::size_t nBack = 0;
    // The files left as they are: a line each, "name: why", in the journal's order.
    std::vector<std::string> left;
    bool bCancelled = false;
};

// Removes the run's marks, then renames every file the survey found under a name of the run
// back to its old name, each after its identity is checked again, never replacing a name (a
// taken old name is reported, not numbered), and takes the name the run added away from a file
// it left under two. A failure shows the rename's error box; its Cancel leaves the rest as they
// are. The dialog's bar shows the renames.
Outcome TakeBack(CRenameDlg& dlg, const Survey& survey);

// What the recovery does when the user keeps the run: the run's marks go, a file under the
// run's temporary name goes to the name the run meant where that is free, and of a file under
// two names the old name goes; nothing else is touched, and nothing is said. The files not
// under their old names.
std::size_t Settle(const Survey& survey);

// The closing box's text of a way back in the folder.
CString OutcomeText(const Outcome& outcome, const std::string& folder);

} // namespace tolvane::undo
