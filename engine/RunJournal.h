// The renaming pass, written ahead to the journal of the last run (platform/files/Journal.h):
// the run hands each rename to the pass, which holds it back until a batch is full, puts the
// whole batch on disk, and only then carries its renames out. Batches start small, so that
// the first rename follows the click at once, and grow sixteenfold, so that a large folder waits
// for the disk only a few times (four batches for 100,000 files: each wait for the disk costs
// about as much as a thousand renames).
#pragma once

#include "platform/files/CollisionNames.h"
#include "platform/files/Journal.h"
#include "platform/files/RenameRoad.h"
#include "platform/shell/ShellRename.h"
#include "platform/text/String.h"

#include <vector>

class CRenameDlg;
namespace tolvane {
struct FolderEntry;
}

namespace tolvane {

class JournaledPass {
public:
    // A pass over the folder open as dirFd, of a run that means to rename nCount files.
    JournaledPass(CRenameDlg& dlg, int dirFd, int nCount);
    ~JournaledPass();
    JournaledPass(const JournaledPass&) = delete;
    JournaledPass& operator=(const JournaledPass&) = delete;

    // One step of the progress bar, shown when the renames handed over before it are done.
    void Step();
    // Hands over the rename of the entry to strTo, under the dialog's present number. False
    // when the user cancelled a rename of the batch this one completed.
    bool Rename(const FolderEntry& entry, const CString& strTo);
    // Carries out what is held back and records the end of the run. False as Rename.
    bool Finish();
    // After a cancel: the dialog's number and current name as after the cancelled file, as if
    // no rename had been held back.
    void SetFieldsAfterCancel();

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

    CRenameDlg& m_dlg;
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
    bool m_bCancelled = false;
    int m_nCancelledNumber = 0;
    CString m_strCancelledName;
};

} // namespace tolvane
