// One file's rename in a run or on the way back: the one-file rename of the files layer on the
// run's road, and, when it fails, the question whether to go on, asked through the host in the
// rename's own words (engine/RenameWords.h).
#pragma once

#include "platform/files/OneFileRename.h"
#include "platform/text/String.h"

namespace tolvane {

class CollisionMemo;
class RenameRoad;
class RunHost;

struct FileRename {
    RenameRoad* pRoad = nullptr; // the road in the open folder both names are relative to
    CString strFolder;           // the folder as the user sees it, for the question's words
    CString strFrom;             // current name of the entry
    CString strTo;               // wanted name
    // What the run has learnt so far of numbered names in this folder, shared by all its
    // renames (null: every search starts at " (2)").
    CollisionMemo* pCollisions = nullptr;
};

struct AskedRename {
    // What the road did: no error when the file has its new name; name, the name it has now
    // (the wanted one, a numbered one, or its old one).
    RenameOutcome outcome;
    bool bCancelled = false; // the rename failed and the user chose Cancel: stop
};

AskedRename RenameFileAsking(const FileRename& op, RunHost& host);

// The question after a failed rename of strFrom to strTo in strFolder: true on OK (go on), false
// on Cancel.
bool AskToGoOnAfterFailure(RunHost& host, const CString& strFolder, const CString& strFrom,
                           const CString& strTo, const RenameOutcome& outcome);

} // namespace tolvane
