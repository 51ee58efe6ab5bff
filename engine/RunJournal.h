// The renaming pass, written ahead to the journal of the last run (platform/files/JournalStore.h):
// the run hands each rename to the pass, which holds it back until a batch is full, puts the
// whole batch on disk, and only then carries its renames out. Batches start small, so that
// the first rename follows the click at once, and grow sixteenfold, so that a large folder waits
// for the disk only a few times (four batches for 100,000 files: each wait for the disk costs
// about as much as a thousand renames).
#pragma once

#include "platform/files/CollisionNames.h"
#include "platform/files/JournalStore.h"
#include "platform/files/RenameRoad.h"
#include "platform/shell/ShellRename.h"
#include "platform/text/String.h"

#include <functional>
#include <optional>
#include <vector>

namespace tolvane {
struct FolderEntry;
}

namespace tolvane {

class JournaledPass {
public:
    // A pass over the folder open as dirFd, which the messages name as strShownFolder, of a run
    // that means to rename nCount files; advance moves the progress bar on by so many steps.
    JournaledPass(int dirFd, const CString& strShownFolder, int nCount,
                  std::function<void(int nSteps)> advance);
    ~JournaledPass();
    JournaledPass(const JournaledPass&) = delete;
    JournaledPass& operator=(const JournaledPass&) = delete;

    // One step of the progress bar, shown when the renames handed over before it are done.
    void Step();
    // Hands over the rename of the entry to strTo, the name made with number nNumber. False
    // when the user cancelled a rename of the batch this one completed.
    bool Rename(const FolderEntry& entry, const CString& strTo, int nNumber);
    // Carries out what is held back and records the end of the run. False as Rename.
    bool Finish();

    // The rename the user cancelled: the file's name and its number. Renames held back behind
    // it were never carried out.
    struct CancelledRename {
        CString strName;
        int nNumber;
    };
    const std::optional<CancelledRename>& Cancelled() const { return m_cancelled; }
    // Once the run has ended: whether Undo can take it back, or nothing when the run left the
    // journal of the one before as it was (it renamed nothing).
    std::optional<bool> CanUndo() const;

    // The first batch and the largest.
    static constexpr size_t kFirstBatch = 256;
    static constexpr size_t kGrowth = 16;
    static constexpr size_t kLargestBatch = 65536;

private:
    struct Held {
        CString strFrom;
        CString strTo;
        int nNumber;
        int nSteps; // bar steps due before this rename
    };
    void StartJournal(int dirFd, int nCount);
    void GiveUpJournal(const std::string& why);
    bool CarryOut();
    void End(journal::End how);

    std::function<void(int nSteps)> m_advance;
    journal::Writer m_writer;
    journal::Batch m_batch;
    bool m_bJournal = false;
    bool m_bWrote = false;  // the journal of this run took the journal's name
    bool m_bGaveUp = false; // and then could not be kept, or never could be started
    bool m_bEnded = false;
    std::vector<Held> m_held;
    size_t m_nBatch = 1;
    int m_nSteps = 0;
    unsigned m_nAttempted = 0;
    RenameRoad m_road; // the road of every rename of the pass
    ShellRename m_op;
    // Many files may want one name: the run remembers which numbered names it found taken.
    CollisionMemo m_collisions;
    std::optional<CancelledRename> m_cancelled;
};

} // namespace tolvane
