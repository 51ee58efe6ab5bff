// What the form has beside its own controls that stands on one desktop's toolkit: the plan window
// a run opens before its confirmation, the preview window with its key and folders dropped on
// the form. The form asks for them here, and each system's build gives its side
// (ui/QtCompanions.cpp; ui/win32/Companions.cpp).
#pragma once

#include <functional>

class CDialog;
class CRenameDlg;
class CString;

namespace tolvane {

struct MessageBoxDetails;

// The run shows its plan in a window of its own before it asks to go ahead.
void UsePlanWindow();
// Asks the run's question (ask shows the box and answers as it does) with the plan the details
// offer where the build shows it beside the box, open while the question is asked (the Windows
// build, whose system box has no button of ours); the Qt build's box offers the details behind
// a button of its own, and this only asks.
int AskBesidePlanOf(CRenameDlg& dlg, const MessageBoxDetails* pDetails,
                    const std::function<int()>& ask);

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
