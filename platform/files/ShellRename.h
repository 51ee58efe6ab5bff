// The one-file rename that the rename run asks of the shell.
#pragma once

#include "platform/text/String.h"

#include <functional>
#include <string>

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
    LinkThenUnlink, // hard link under the new name, then remove the old one: never replaces; a
                    // kill between the two leaves the file under both names
    CheckThenRename // reserve the new name with a file of our own (O_EXCL), then rename over it
                    // while it is still ours; a kill in between leaves that file
};
void SetShellRenameMethod(ShellRenameMethod method);

// Renames from to to inside the open folder by the same roads as ShellRenameFile, never
// replacing a name, with no box and no numbered name. Returns 0 or an errno (EEXIST: the name
// is taken). When a failed step could not be undone, *pLeft says in a sentence what the file
// system now holds (a second name, a reservation); otherwise it is left empty.
int RenameNoReplaceAt(int dirFd, const std::string& from, const std::string& to,
                      std::string* pLeft);

// The steps of the roads other than the kernel's no-replace rename, for the test seam below.
enum class RenameStep {
    Link,                  // linkat: the file under its new name as well
    UnlinkOld,             // unlinkat of the old name, once the link is there
    UnlinkNew,             // unlinkat of the new name again, when the old one would not go
    Reserve,               // openat(O_CREAT | O_EXCL) of a file of our own under the new name
    RenameOverReservation, // renameat over that reservation, once it is seen to be still ours
    RemoveReservation,     // unlinkat of the reservation, when the rename failed
};

// Test seam: called before each of those steps with the folder and the name the step makes or
// removes. It may act on the folder itself (a racing program) and returns 0 to let the step run,
// or an errno that the step then fails with. An empty function removes it.
using RenameStepHook = std::function<int(RenameStep step, int dirFd, const std::string& name)>;
void SetRenameStepHook(RenameStepHook hook);

} // namespace tolvane
