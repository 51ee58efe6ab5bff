// Folders dropped from a file manager: the desktop's stand-in for a window that accepts dropped
// files. A folder dropped on the dialog, on its folder field or anywhere on the form, fills the
// field as typing it would; a dropped file gives the folder it is in; anything else is refused,
// and the drop cursor shows it.
#pragma once

class CDialog;

namespace tolvane {

// From now on until the dialog's window goes, drops on it fill the edit nEditID.
void AcceptFolderDrops(CDialog* pDialog, int nEditID);

} // namespace tolvane
