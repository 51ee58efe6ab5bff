// One file's rename in a run or on the way back: the shell's rename, and, when it fails, the
// question whether to go on, asked through the host in the rename's own words.
#pragma once

#include "platform/files/OneFileRename.h"
#include "platform/shell/ShellRename.h"

namespace tolvane {

class RunHost;

struct AskedRename {
    RenameOutcome outcome;
    bool bCancelled = false; // the rename failed and the user chose Cancel: stop
};

AskedRename RenameFileAsking(ShellRename* pOp, RunHost& host);

} // namespace tolvane
