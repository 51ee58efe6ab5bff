// The one-file rename that the rename run asks of the shell: the file layer's rename
// (platform/files/OneFileRename.h) by the folder's road. It shows nothing: it returns what the
// road did, and the caller decides what the user is told (the run asks through its host).
#pragma once

#include "platform/files/OneFileRename.h"
#include "platform/text/String.h"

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
    bool bRenamed = false; // the entry now has a new name (or already had it)
};

// Renames strFrom to strTo as RenameOneFile does, never replacing an existing name, and returns
// its outcome: no error when the file has its new name.
RenameOutcome ShellRenameFile(ShellRename* pOp);

} // namespace tolvane
