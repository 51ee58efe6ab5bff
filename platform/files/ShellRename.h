// The one-file rename that the rename run asks of the shell.
#pragma once

#include "platform/text/String.h"

namespace tolvane {

class CollisionMemo;

struct ShellRename {
    int dirFd = -1;    // the open folder both names are relative to (-1: open strFolder)
    CString strFolder; // the folder as the user sees it, for messages
    CString strFrom;   // current name of the entry
    CString strTo;     // wanted name
    // What the run has learnt so far of numbered names in this folder, shared by all its
    // renames (null: every search starts at " (2)"). The rename tells it of every name a file
    // leaves.
    CollisionMemo* pCollisions = nullptr;
    // Results:
    CString
        strResultName; // the name the entry has afterwards (strTo, a collision name, or strFrom)
    bool bRenamed = false;              // the entry now has a new name (or already had it)
    bool bAnyOperationsAborted = false; // the user chose Cancel in the error box
};

// Renames strFrom to strTo inside the open folder, never replacing an existing name:
// - trailing dots of the wanted name are dropped, as the original file system does (so "x."
//   becomes "x");
// - a name equal to the current one (byte for byte) is a success that changes nothing;
// - a name taken by another entry gives "name (2).ext", "name (3).ext", ... instead, where ext
//   follows the last "." (".jpg" and "x" have none), the first one free (see CollisionNames.h);
//   a numbered name that would be too long for the file system gets a shorter base;
// - a change of case only works on a case-insensitive file system too;
// - a name that is empty, "." or "..", or holds "/" or a zero byte, is refused (EINVAL);
// - a failure shows an error box (AfxMessageBox, MB_OKCANCEL) naming the folder, the file,
//   the wanted name and the reason; OK goes on, Cancel sets bAnyOperationsAborted.
// Symbolic links are renamed themselves, never followed. Returns 0 on success, else errno.
int ShellRenameFile(ShellRename* pOp);

// How a rename avoids replacing an existing name. Auto asks the kernel for a rename that
// refuses to replace (renameat2 with RENAME_NOREPLACE) and, on a file system that does not
// offer it, falls back to LinkThenUnlink, and where hard links are refused too, to
// CheckThenRename. The others are that fallback taken at once, so that tests can run each
// path on a real folder.
enum class ShellRenameMethod {
    Auto,
    LinkThenUnlink, // hard link under the new name, then remove the old one: never replaces
    CheckThenRename // look whether the name is free, then rename: a name created in between
                    // would be replaced
};
void SetShellRenameMethod(ShellRenameMethod method);

} // namespace tolvane
