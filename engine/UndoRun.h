// Taking the last run back, from its journal (platform/files/JournalStore.h): Undo from the window
// menu, and the question at start-up when the last run never recorded its end. The files are
// found again in one listing of the folder, by inode where the file system gives one (so that
// a file renamed by hand since is still found), else by the names the journal holds.
#pragma once

#include "platform/files/FolderListing.h"
#include "platform/files/JournalStore.h"

#include <string>
#include <vector>

namespace tolvane::undo {

// Where one file of the journal is now.
struct Located {
    const journal::Entry* pEntry = nullptr;
    std::string current;     // the name it has now; empty when it is gone from the folder
    std::string secondName;  // a name the run's rename left beside current (a hard link made
                             // before the old name was removed), to go
    bool bTemporary = false; // current is the name in between of a change of case
};

struct Survey {
    FolderListing listing; // open on the folder: the renames are made inside it
    std::string why;       // when the folder cannot be used: the reason
    std::vector<Located> files;
    int nElsewhere = 0; // files not under their old name
    // Wanted names held by a reservation that a rename killed before its last step left
    // behind (see TemporaryName.h): no file of the user's, to go.
    std::vector<std::string> reservations;

    bool usable() const { return why.empty(); }
};

// Lists the run's folder once and finds each file of the journal in it.
void Locate(const journal::Run& run, Survey* pSurvey);

// Removes the reservations the survey found.
void DropLeftReservations(Survey* pSurvey);

// Whether the process that wrote the journal is this program, still running.
bool IsRunStillGoing(const journal::Run& run);

} // namespace tolvane::undo
