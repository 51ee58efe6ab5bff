// What the live preview shows for the form as it stands: the rows of the plan that the run
// would make of it, or the one line the run would refuse it with. The folder is read once and
// held; a change of the options plays the plan again on the held listing, in memory, so that
// the preview can follow typing. Nothing here touches the form or the disk's files.
#pragma once

#include "engine/RenamePlan.h"
#include "engine/RenameRun.h"
#include "engine/RunOptions.h"
#include "platform/text/String.h"

#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane {

// A folder as the preview holds it between changes of the options.
struct HeldFolder {
    CString strFolder;     // as it was asked for, with its separator
    std::error_code error; // set when the folder could not be read
    bool bDrive = false;   // the safety rule takes it for a whole drive
    // The tokens of the user's journals as they were when the folder was read, under the lock
    // of the runs, as a run reads them: the marks of those runs are left out, as the run leaves
    // them out.
    std::vector<std::string> journaledTokens;
    // The lock was another window's: its run may be writing a journal whose token was not yet
    // there to be read, and the tokens read without the lock may be short of it.
    bool bTokensUnsure = false;
    PlanFolder folder;
};

// Reads the folder once, for every preview until it changes.
std::shared_ptr<const HeldFolder> HoldFolder(const CString& strFolder);

struct PreviewResult {
    CString strRefusal; // the run's words when it would refuse; no rows then
    CString strNote;    // a line above the rows about what they may not show; empty for none
    RenamePlan plan;
};

// The note above the rows while another window renames or undoes.
inline constexpr const char* kPreviewBusyNote =
    "Another Tolvane window is renaming or undoing right now: the names may change when it has "
    "finished. F5 reads the folder again.";

// The preview of the request on the held folder: the refusals in the run's order, else the
// plan of the run's own walk, with the count and the numbers' width it would take.
PreviewResult WorkOutPreview(const HeldFolder& held, const PreparedRun& request);

} // namespace tolvane
