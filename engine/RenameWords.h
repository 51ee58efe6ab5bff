// The words of a one-file rename that failed, as the run and the way back ask whether to go on
// with them: the file, the wanted name, the folder, and why, with what the failed step left
// behind.
#pragma once

#include "platform/files/OneFileRename.h"
#include "platform/files/RenameFolder.h"
#include "platform/text/String.h"

#include <string>

namespace tolvane {

// "Cannot rename "FROM" to "TO" in FOLDER:\nWHY", the folder without its trailing separator.
CString RenameFailureText(const CString& strFolder, const CString& strFrom, const CString& strTo,
                          const RenameOutcome& outcome);

// What a failed step left behind, in a sentence for a box ("The file could not be taken off
// either name ..."); empty for nothing.
std::string LeftBehindText(const Leftover& left);

} // namespace tolvane
