// The walk of the renaming pass, which the run and its plan share: the files of a listing that
// a run renames, in order, each with the name it is meant to get and its number.
#pragma once

#include "engine/RunOptions.h"
#include "platform/files/FolderCase.h"
#include "platform/text/String.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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

// The files a run renames and the order it renames them in, worked out from the listing before
// the first rename: the n-th of its files in the listing's order gets the start number plus n.
struct RunOrder {
    std::vector<std::uint32_t> index; // each file's place in the listing, in the listing's order
    std::vector<std::uint32_t> steps; // the bar's steps due before each, in the listing's order
    std::uint32_t nTrailingSteps = 0; // steps after the last of them
    // The files (by their place in index) in the order they are renamed; empty: in the
    // listing's order, where no file waits for another.
    std::vector<std::uint32_t> order;
};

// The run's files and their order, in time proportional to the files: a table of the run's
// names tells which file of the run holds each wanted name.
RunOrder OrderOfRun(const FolderListing& listing, const RunOptions& options, int nCount,
                    FolderCase folderCase);

// The listing's indices of the run's files in the order they are renamed; empty where that is
// the listing's order.
std::vector<std::uint32_t> ListingIndicesInOrder(const RunOrder& run);

// Gives visit every entry of the listing that the run renames, at most nCount of them, each
// with the number its place in the listing's order gives it, counted from the options' start
// number. They come in the listing's order, except where a file wants a name that another file
// of the run still holds: it comes after that file, so that the name is free when its turn
// comes (a chain of such files from its free end). A name held by anything else (a file the
// run does not take, a folder, a hidden entry) stays taken. folderCase says which names the
// folder counts as one. A file whose rename fails still uses up its number and counts toward
// nCount. onStep comes for every entry past the name and attribute tests, whatever its
// extension (the progress bar's step), before the file that follows it in the listing. Stops
// when visit returns false. WalkEnd::nLast is the visited file that comes last in the listing.
WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options, int nCount,
                            FolderCase folderCase, const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit);
// The same on an order worked out before.
WalkEnd ForEachFileToRename(const FolderListing& listing, const RunOptions& options,
                            const RunOrder& run, const std::function<void()>& onStep,
                            const std::function<bool(const FileToRename& file)>& visit);

// The order in which n files are renamed, given for each file (by its place among them) the
// file that holds the name it wants, or UINT32_MAX for none: each file after its holder, and
// otherwise in their order. Where files want each other's names round a circle (numbers given
// in the listing's order never make one), the circle is broken at one file, which then finds
// its name taken; pnCycles, when given, counts such circles.
std::vector<std::uint32_t> FreeingOrder(const std::vector<std::uint32_t>& holder,
                                        size_t* pnCycles = nullptr);

} // namespace tolvane
