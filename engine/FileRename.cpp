#include "engine/FileRename.h"

#include "engine/RenameWords.h"
#include "engine/RunHost.h"

namespace tolvane {

AskedRename RenameFileAsking(ShellRename* pOp, RunHost& host) {
    AskedRename asked;
    asked.outcome = ShellRenameFile(pOp);
    if (asked.outcome.error) {
        asked.bCancelled = !host.AskGoOnAfterFailure(
            RenameFailureText(pOp->strFolder, pOp->strFrom, pOp->strTo, asked.outcome));
    }
    return asked;
}

} // namespace tolvane
