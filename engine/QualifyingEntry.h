// Which entries of a folder a run renames: the one home of that test, for the counting pass and
// the walk of the renaming pass and its plan.
#pragma once

#include "engine/RunOptions.h"
#include "platform/text/String.h"

#include <vector>

namespace tolvane {

struct FolderEntry;

// What an entry of a listing is to a run, before its extension is looked at.
enum class EntryRole {
    // The folder itself and its parent, folders, hidden and system entries: never renamed.
    NotAFile,
    // A file under the temporary name of a case change that carries the token of one of the
    // user's journals: the mark of a run that did not end, left for the recovery (or Undo) to
    // settle, and never renamed as if that were its name. A name that only looks like one is
    // an ordinary file.
    UnderRunsTemporaryName,
    // An ordinary file, renamed when its extension is in the run's scope.
    File,
};

EntryRole RoleOfEntry(const RunOptions& options, const FolderEntry& entry);

// Whether an extension (without its dot) is in the list, ignoring case.
bool IsListedExtension(const std::vector<CString>& listedExtensions, const CString& strExtension);

// Whether a file with this extension is in the run's scope.
bool IsInScope(const RunOptions& options, const CString& strExtension);

// Whether the run renames the entry, whose extension is strExtension.
bool IsQualifyingEntry(const RunOptions& options, const FolderEntry& entry,
                       const CString& strExtension);

} // namespace tolvane
