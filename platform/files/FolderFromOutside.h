// A folder named from outside the dialog: on the command line, by the desktop entry, or dropped
// from a file manager. It fills the folder field as typing it would, so the dialog's own checks
// and messages apply to it unchanged.
#pragma once

#include "platform/text/String.h"

#include <vector>

namespace tolvane {

// The folder to show for a path given from outside. A relative path is taken from
// strWorkingFolder; a folder is shown as a clean absolute path (no "." or ".." steps, no doubled
// or trailing "/"); an existing path that is not a folder stands for the folder it is in; a path
// that does not exist is shown exactly as given, so that the run's own message names it.
CString FolderFromOutside(const CString& strPath, const CString& strWorkingFolder);

// The folder for a drop of these local paths (absolute, as a file manager drops them), or the
// empty text when the drop is to be refused: anything but exactly one path that exists.
CString FolderFromDrop(const std::vector<CString>& paths);

// The process's working folder, or the empty text when it has gone.
CString GetWorkingFolder();

} // namespace tolvane
