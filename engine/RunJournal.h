// The renaming pass, written ahead to the journal of its run (platform/files/journal/Store.h):
// the run hands each rename to the pass, which holds it back until a batch is full, takes each
// file's identity, puts the whole batch on disk, and only then carries its renames out; the
// name each file then has follows in a results record. Batches start small, so that the first
// rename follows the click at once, and grow sixteenfold, so that a large folder waits for the
// disk only a few times (four batches for 100,000 files: each wait for the disk costs about as
// much as a thousand renames).
#pragma once

#include "engine/FileRename.h"
#include "engine/RunHost.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/FolderCase.h"
#include "platform/files/IdentitiesAhead.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/journal/Store.h"
#include "platform/text/String.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {
class FolderListing;
}

namespace tolvane {

// What a run holds from its counting pass to its end: its token, made before anything else,
// the lock of the runs, and the tokens of the user's journals, whose marks in a folder are
// left to the recovery rather than renamed.
class RunStart {
public:
    // Makes the token and tries the lock; with the lock, reads the tokens of the journals.
    RunStart();

    // Empty when the system gave no random bytes: no run may start then.
    const std::string& Token() const { return m_token; }
    const journal::RunLock& Lock() const { return m_lock; }
    // Another window of this process or another holds the lock: the run must not start.
    bool IsBusy() const { return m_lock.LastError().code == journal::JournalError::Busy; }
    const std::vector<std::string>& JournaledTokens() const { return m_journaledTokens; }

private:
    std::string m_token;
    journal::RunLock m_lock;
    std::vector<std::string> m_journaledTokens;
};

// The tokens that the journals in the state folder hold, as their summaries say; journals that
// cannot be trusted give none.
std::vector<std::string> TokensOfJournals();

// Whether the last run of this process that renamed anything could not be journaled (in the
// state folder as it is now): its files may have been renamed again, so no older run may be
// offered for undoing until a later run is journaled.
bool LastRunWentUnjournaled();

// How the record of a journal names a folder's way with case, and what it names.
journal::FolderCaseRecord RecordOf(FolderCase folderCase);
FolderCase CaseOfRecord(journal::FolderCaseRecord record);

class JournaledPass : public RunCounts {
public:
    // A pass over the listed folder, which the messages name as strShownFolder, of a run that
    // means to rename nCount files, in a folder whose way with case the plan's probe decided.
    // The host's AdvanceRun moves the progress on (0: only gives it its turn to be drawn) and
    // answers false when the user has asked to stop the run: then nothing more is renamed. It is
    // called before every rename and, while a batch is made, between the files looked at; the
    // host is also asked what to do when a rename fails, and told when Undo will not be
    // available. renameOrder: the listing's indices of the files in the order they will be
    // handed over (ListingIndicesInOrder), so that their identities are taken ahead in that
    // order; empty: the listing's order. The listing stays open while the pass lives.
    JournaledPass(const FolderListing& listing, const CString& strShownFolder, int nCount,
                  const RunStart& run, FolderCase folderCase,
                  std::vector<std::uint32_t> renameOrder, RunHost& host);
    ~JournaledPass();
    JournaledPass(const JournaledPass&) = delete;
    JournaledPass& operator=(const JournaledPass&) = delete;

    // One step of the progress bar, shown when the renames handed over before it are done.
    void Step();
    // Hands over the rename of the listing's entry nIndex to strTo, the name made with number
    // nNumber. False when the user cancelled a rename of the batch this one completed, or
    // stopped the run while it was carried out.
    bool Rename(int nIndex, const CString& strTo, int nNumber);
    // Carries out what is held back and records the end of the run. False as Rename.
    bool Finish();

    // The last rename tried when the user cancelled one in its error box (that one) or stopped
    // the run: the file's name before it and its number. Renames held back behind it were never
    // carried out. Nothing when the run went to its end, or was stopped before its first rename.
    struct CancelledRename {
        CString strName;
        int nNumber;
    };
    const std::optional<CancelledRename>& Cancelled() const { return m_cancelled; }
    // Whether the user stopped the run (advance answered false).
    bool Stopped() const { return m_bStopped; }
    // The renames tried so far, and the files among them that have their new names now.
    int Attempted() const override { return static_cast<int>(m_nAttempted); }
    int Named() const override { return static_cast<int>(m_nNamed); }
    // Once the run has ended: whether Undo can take it back, or nothing when the run left the
    // journals as they were (it renamed nothing).
    std::optional<bool> CanUndo() const;

    // The first batch and the largest. The identities of the largest are taken ahead while the
    // batch before it is renamed (IdentitiesAhead), and held meanwhile: some 64 bytes a file.
    static constexpr size_t kFirstBatch = 256;
    static constexpr size_t kGrowth = 16;
    static constexpr size_t kLargestBatch = 32768;
    // The most a batch holds back in memory, its wanted names included; long names make
    // smaller batches. 32,768 renames of names of some twenty bytes fit.
    static constexpr size_t kLargestBatchBytes = 1u << 20;
    // A batch or results record goes to disk in parts of about this size as it is made.
    static constexpr size_t kRecordPartBytes = 64u << 10;

private:
    // A rename held back: its file by its place in the listing, its wanted name by where it
    // ends in m_wanted (it begins where the one before it ends).
    struct Held {
        std::uint32_t nIndex;
        std::int32_t nNumber;
        std::uint32_t nSteps : 31;    // bar steps due before this rename
        std::uint32_t bJournaled : 1; // in the batch on disk: its result goes in the results
        std::uint32_t nWantedEnd;
    };
    std::string_view FromOf(const Held& held) const;
    std::string_view WantedOf(size_t i) const;
    bool IsBatchFull() const;
    void StartJournal(int dirFd, int nCount, const RunStart& run, FolderCase folderCase,
                      std::vector<std::uint32_t> renameOrder);
    void GiveUpJournal(const std::string& why);
    // Names a reservation the road is about to make for the file in hand in the journal.
    void WriteMarkAhead(const std::string& name);
    void WriteAhead();
    bool CarryOut();
    // Ends the run before the held rename nFirst: it and those behind it keep their names.
    void EndBefore(size_t nFirst, journal::End how);
    void ReleaseHeld();
    void RecordResult(const RenameOutcome& renamed, bool bJournaled);
    void AddResult(journal::Outcome outcome, std::string_view name);
    void WriteResults();
    void End(journal::End how);

    const FolderListing& m_listing;
    RunHost& m_host;
    std::optional<IdentitiesAhead> m_identities; // while the run is journaled
    // Whether the files come in an order of their own, and the place in it of the first held
    // rename: the identities are asked for by that place.
    bool m_bOrdered = false;
    std::size_t m_nFirstHeldPosition = 0;
    journal::Writer m_writer;
    journal::Batch m_batch;
    journal::Results m_results;
    bool m_bJournal = false;
    bool m_bWrote = false;  // the journal of this run took its name
    bool m_bGaveUp = false; // and then could not be kept, or never could be started
    bool m_bEnded = false;
    bool m_bStopped = false;
    bool m_bInHandJournaled = false; // the file being renamed is in the journal
    std::vector<Held> m_held;
    std::string m_wanted; // the wanted names of the held renames, back to back
    std::string m_stored; // room for a wanted name as the file system stores it
    size_t m_nBatch = 1;
    int m_nSteps = 0;
    unsigned m_nAttempted = 0;
    unsigned m_nChanged = 0; // files whose name the run changed, journaled or not
    unsigned m_nNamed = 0;   // files that have their new names, changed or already so
    int m_nLastNumber = 0;   // the number of the last rename tried
    RenameRoad m_road;       // the road of every rename of the pass
    FileRename m_op;
    // Many files may want one name: the run remembers which numbered names it found taken.
    CollisionMemo m_collisions;
    std::optional<CancelledRename> m_cancelled;
};

} // namespace tolvane
