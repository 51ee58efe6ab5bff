#include "engine/FileRename.h"

#include "engine/RenameWords.h"
#include "engine/RunHost.h"
#include "platform/files/RenameRoad.h"

#include <cassert>

namespace tolvane {

AskedRename RenameFileAsking(const FileRename& op, RunHost& host) {
    assert(op.pRoad && "a run renames on the road of its open folder");
    AskedRename asked;
    asked.outcome = RenameOneFile(*op.pRoad, op.strFrom.str(), op.strTo.str(), op.pCollisions);
    if (asked.outcome.error) {
        asked.bCancelled =
            !AskToGoOnAfterFailure(host, op.strFolder, op.strFrom, op.strTo, asked.outcome);
    }
    return asked;
}

bool AskToGoOnAfterFailure(RunHost& host, const CString& strFolder, const CString& strFrom,
                           const CString& strTo, const RenameOutcome& outcome) {
    return host.AskGoOnAfterFailure(RenameFailureText(strFolder, strFrom, strTo, outcome));
}

} // namespace tolvane
