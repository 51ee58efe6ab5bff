// The one-file rename: what the rename run asks of the shell for each file, decided here and
// carried out in a folder (RenameFolder.h), which says nothing to the user. The shell's file
// operation (platform/shell/ShellRename.h) words the outcome for the user; the plan of a run
// plays the same decisions on its picture of the folder.
#pragma once

#include "platform/files/RenameFolder.h"

#include <string>
#include <system_error>

namespace tolvane {

class CollisionMemo;

// Which of its decisions the rename ended in.
enum class RenameWay {
    BadName,            // a name no file can have: nothing was tried
    FolderUnusable,     // the folder could not be opened: nothing was tried
    SameName,           // the wanted name is the current one: the file only had to be there
    Direct,             // the no-replace rename to the wanted name
    CaseOnly,           // a change of case only on a folder that ignores it, through a
                        // temporary name in the same folder
    NoRoomForTemporary, // the same, refused before anything was touched: the temporary name
                        // (tried) would be too long
    Numbered,           // the wanted name is another entry's: a numbered name
};

struct RenameOutcome {
    std::error_code error; // empty: the file has the name it was to have
    RenameWay way = RenameWay::Direct;
    // The name the file has now: the wanted one, a numbered one, or its old one; after a failed
    // case change, perhaps the temporary name it is left under (bStranded).
    std::string name;
    // Numbered: the numbered name that could not be used, or the last one found taken (empty
    // when the extension leaves no room for a number); NoRoomForTemporary: the temporary name.
    std::string tried;
    // A failed case change whose step back failed as well: the file is under the temporary
    // name (name).
    bool bStranded = false;
    Leftover left; // what a failed step left in the folder besides the file
};

// Renames from to wanted inside the folder, never replacing an existing name:
// - trailing dots of the wanted name are dropped, as the original file system does (so "x."
//   becomes "x");
// - a name that is empty, "." or "..", or holds "/" or a zero byte, is refused
//   (invalid_argument);
// - a name equal to the current one (byte for byte) is a success that changes nothing;
// - a name taken by another entry gives "name (2).ext", "name (3).ext", ... instead, where ext
//   follows the last "." (".jpg" and "x" have none), the first one free (see CollisionNames.h);
//   a numbered name that would be too long for the file system gets a shorter base;
// - a change of case only works on a case-insensitive file system too: where the folder's case
//   (RenameFolder::Case) says it ignores case, it goes straight through a temporary name of the
//   run's token; where it tells case apart, it is a rename like any other; where nobody could
//   tell, the folder is asked when the wanted name is found taken, and where the folder takes the
//   rename but keeps the old case (operation_not_supported), the temporary name is taken then.
// Symbolic links are renamed themselves, never followed. With a memo, the run's memo of
// numbered names learns of every name a file leaves.
RenameOutcome RenameOneFile(RenameFolder& folder, const std::string& from,
                            const std::string& wanted, CollisionMemo* pMemo);

} // namespace tolvane
