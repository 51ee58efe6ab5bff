// The one-file rename that the rename run asks of the shell: the file layer's rename
// (platform/files/OneFileRename.h) by the folder's road, and the shell's error box when it fails.
#pragma once

#include "platform/files/RenameFolder.h"
#include "platform/text/String.h"

#include <string>

namespace tolvane {

class CollisionMemo;
class RenameRoad;

struct ShellRename {
    // The road in the open folder both names are relative to (null: the program's own road on
    // strFolder, opened for this rename alone).
    RenameRoad* pRoad = nullptr;
    CString strFolder; // the folder as the user sees it, for messages
    CString strFrom;   // current name of the entry
    CString strTo;     // wanted name
    // What the run has learnt so far of numbered names in this folder, shared by all its
    // renames (null: every search starts at " (2)"). The rename tells it of every name a file
    // leaves.
    CollisionMemo* pCollisions = nullptr;
    // Results:
    CString
        strResultName; // the name the entry has afterwards (strTo, a collision name, or strFrom)
    bool bRenamed = false;              // the entry now has a new name (or already had it)
    bool bAnyOperationsAborted = false; // the user chose Cancel in the error box
};

// Renames strFrom to strTo as RenameOneFile does, never replacing an existing name. A failure
// shows an error box (AfxMessageBox, MB_OKCANCEL) naming the folder, the file, the wanted name
// and the reason; OK goes on, Cancel sets bAnyOperationsAborted. Returns 0 on success, else the
// errno of the failure.
int ShellRenameFile(ShellRename* pOp);

// What a failed step left behind, in a sentence for a box ("The file could not be taken off
// either name ..."); empty for nothing.
std::string LeftBehindText(const Leftover& left);

} // namespace tolvane
