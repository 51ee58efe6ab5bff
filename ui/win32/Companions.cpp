// The form's companions in the Windows build: none of the Qt build's windows has a Win32 side
// yet. The run asks to go ahead with its confirmation box alone (no plan window is set, so the
// engine shows none), the window menu has no Preview entry, and a folder is typed or picked with
// the browse button rather than dropped on the form.
#include "ui/Companions.h"

namespace tolvane {

void UsePlanWindow() {}

bool HasPreviewWindow() {
    return false;
}

void AddPreviewKeyTo(CRenameDlg&) {}

void OpenPreviewOf(CRenameDlg&) {}

void RelistPreviewOf(const CRenameDlg&) {}

void FollowPreviewOf(const CRenameDlg&) {}

} // namespace tolvane
