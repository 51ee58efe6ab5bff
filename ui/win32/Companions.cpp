// The form's companions in the Windows build: the plan beside the run's question
// (ui/win32/PlanWindow.h) and the live preview with its key (ui/win32/PreviewWindow.h). Folders
// dropped on the form are ui/win32/FolderDrops.cpp's.
#include "ui/Companions.h"

#include "ui/RenameDlg.h"
#include "ui/win32/PlanWindow.h"
#include "ui/win32/PreviewWindow.h"

namespace tolvane {

void UsePlanWindow() {
    UsePlanBesideQuestion();
}

int AskBesidePlanOf(CRenameDlg& dlg, const MessageBoxDetails* pDetails,
                    const std::function<int()>& ask) {
    return AskBesidePlan(dlg.GetSafeHwnd(), pDetails, ask);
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

} // namespace tolvane
