// The walk of the renaming pass, which the run and its plan share: the files of a listing that
// a run renames, in order, each with the name it is meant to get and its number.
#pragma once

#include "engine/RunOptions.h"
#include "platform/files/FolderCase.h"
#include "platform/text/String.h"

#include <functional>

namespace tolvane {

struct FolderEntry;
class FolderListing;

// A file the walk has come to.
struct FileToRename {
    const FolderEntry& entry;
    const CString& strTo; // the name it is meant to get
    int nNumber;          // the number that name was made with
    int nIndex;           // its place in the listing
};

// How a walk ended.
struct WalkEnd {
    bool bStopped = false; // visit asked to stop
    int nVisited = 0;      // the files given to visit
    // The listing's index of the last of them, or -1 when there was none.
    int nLast = -1;
};

// Whether the listed folder tells case apart, as the plan's probe decides it once per folder
// (ProbeFolderCase): the plan plays its renames by that answer, and the run records it.
FolderCase FolderCaseOf(const FolderListing& listing);

// Gives visit every entry of the listing that the run renames, at most nCount of them, in the
// listing's order, numbered from the options' start number. A file whose rename fails still
// uses up its number and counts toward nCount. onStep comes first for every entry past the name
// and attribute tests, whatever its extension (the progress bar's step). Stops when visit
// returns false.
WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options, int nCount,
                            const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit);

} // namespace tolvane
