// The form's companions in the Qt build: the plan's and the preview's windows, and the folder
// drop of platform/shell.
#include "ui/Companions.h"

#include "platform/shell/FolderDrop.h"
#include "ui/PlanDialog.h"
#include "ui/PreviewWindow.h"

#include <utility>

namespace tolvane {

void UsePlanWindow() {
    SetPlanViewer(ViewPlan);
}

int AskBesidePlanOf(CRenameDlg&, const MessageBoxDetails*, const std::function<int()>& ask) {
    return ask(); // the box offers the plan behind its details button
}

bool HasPreviewWindow() {
    return true;
}

void AddPreviewKeyTo(CRenameDlg& dlg) {
    AddPreviewKey(dlg);
}

void OpenPreviewOf(CRenameDlg& dlg) {
    OpenPreview(dlg);
}

void RelistPreviewOf(const CRenameDlg& dlg) {
    RelistPreview(dlg);
}

void FollowPreviewOf(const CRenameDlg& dlg) {
    FollowPreview(dlg);
}

void AcceptFolderDropsOn(CDialog* pDialog,
                         std::function<bool(const CString& strFolder)> takeFolder) {
    AcceptFolderDrops(pDialog, std::move(takeFolder));
}

} // namespace tolvane
