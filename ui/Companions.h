// What the form has beside its own controls that stands on one desktop's toolkit: the plan window
// a run opens before its confirmation, the preview window with its key and folders dropped on
// the form. The form asks for them here, and each system's build gives its side
// (ui/QtCompanions.cpp; ui/win32/Companions.cpp, which has none of them yet).
#pragma once

#include <functional>

class CDialog;
class CRenameDlg;
class CString;

namespace tolvane {

// The run shows its plan in a window of its own before it asks to go ahead.
void UsePlanWindow();

// Whether the build has the preview window: the window menu names it only then.
bool HasPreviewWindow();
// The key that opens the preview from the form.
void AddPreviewKeyTo(CRenameDlg& dlg);
void OpenPreviewOf(CRenameDlg& dlg);
// The open preview, if any, lists the folder again (after a run or Undo) or follows the form's
// fields.
void RelistPreviewOf(const CRenameDlg& dlg);
void FollowPreviewOf(const CRenameDlg& dlg);

// A folder dropped on the form is handed to takeFolder, which says whether it took it.
void AcceptFolderDropsOn(CDialog* pDialog,
                         std::function<bool(const CString& strFolder)> takeFolder);

} // namespace tolvane
