#include "platform/shell/ShellRename.h"

#include "platform/files/RenameRoad.h"

#include <optional>

namespace tolvane {

RenameOutcome ShellRenameFile(ShellRename* pOp) {
    pOp->bRenamed = false;
    std::optional<RenameRoad> ownRoad;
    RenameRoad* pRoad = pOp->pRoad;
    if (!pRoad) {
        pRoad = &ownRoad.emplace(RenameRoad::OnFolder(pOp->strFolder));
    }
    RenameOutcome outcome =
        RenameOneFile(*pRoad, pOp->strFrom.str(), pOp->strTo.str(), pOp->pCollisions);
    pOp->strResultName.str() = outcome.name; // into the text's own buffer, which a run reuses
    pOp->bRenamed = !outcome.error;
    return outcome;
}

} // namespace tolvane
