// Folders dropped from a file manager: the desktop's stand-in for a window that accepts dropped
// files. A folder dropped on the dialog, on any of its controls or anywhere on the form, is
// handed to the dialog; a dropped file gives the folder it is in; anything else is refused, and
// the drop cursor shows it.
#pragma once

#include "platform/text/String.h"

#include <functional>

class CDialog;

namespace tolvane {

// What the dialog does with a dropped folder; false when it does not take it (the drop is then
// refused, and the dialog has told the user why).
using FolderDropTaker = std::function<bool(const CString& strFolder)>;

// From now on until the dialog's window goes, every folder dropped on it goes to takeFolder.
void AcceptFolderDrops(CDialog* pDialog, FolderDropTaker takeFolder);

} // namespace tolvane
