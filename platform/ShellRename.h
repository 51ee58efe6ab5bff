// The one-file rename that the rename run asks of the shell.
#pragma once

#include "platform/String.h"

struct SHELL_RENAME {
    int dirFd = -1;       // the open folder both names are relative to
    CString strFolder;    // the folder as the user sees it, for messages
    CString strFrom;      // current name of the entry
    CString strTo;        // wanted name
    // Results:
    CString strResultName;      // the name the entry has afterwards (strTo, a collision name, or strFrom)
    bool bRenamed = false;      // the entry now has a new name (or already had it)
    bool bAnyOperationsAborted = false; // the user chose Cancel in the error box
};

// Renames strFrom to strTo inside the open folder, never replacing an existing name:
// - a name equal to the current one (byte for byte) is a success that changes nothing;
// - a name taken by another entry gives "name (2).ext", "name (3).ext", ... instead;
// - a change of case only works on a case-insensitive file system too;
// - a failure shows an error box (AfxMessageBox, MB_OKCANCEL) naming the file and the reason;
//   OK goes on, Cancel sets bAnyOperationsAborted.
// Symbolic links are renamed themselves, never followed. Returns 0 on success, else errno.
int ShellRenameFile(SHELL_RENAME* pOp);
