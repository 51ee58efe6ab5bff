// Where the journals of the runs are kept, and how they are written, read, added to, kept and
// let go: storage for the records of Format.h, over the system calls of StoreFiles.h.
//
// The state folder is ProgramStateFolder() (UserHomes.h): $XDG_STATE_HOME/tolvane
// (~/.local/state/tolvane when the variable is unset or not an absolute path), the user's
// alone: 0700, every file in it 0600; %LOCALAPPDATA%\Tolvane on Windows, private to the user
// as the profile it is in. Each run that
// renamed something has a journal of its own there, run-<start ns, 20 digits>-<token>.journal;
// the ten newest are kept, and fewer when together they pass 256 MiB. A last-run.journal of
// the earlier format is no journal of this kind: it is neither listed nor removed here.
//
// A lock file, "lock" in the state folder, keeps one run, Undo or recovery at a time, across
// processes and within one (each RunLock opens the file on its own, so two windows of one
// process exclude each other too).
//
// Errors come as a tolvane::Error (platform/Expected.h): its code in the generic category for
// what the system said, in JournalError for what the journal itself refused; where the user
// has to be told, its words say what went wrong, naming the file or folder. Nothing here shows
// anything.
#pragma once

#include "platform/Expected.h"
#include "platform/files/FileLock.h"
#include "platform/files/UniqueFd.h"
#include "platform/files/journal/Format.h"
#include "platform/files/journal/StoreFiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace tolvane::journal {

// Tests and the benchmark: with false, runs keep no journal and say nothing of it.
void SetEnabled(bool bEnabled);
bool IsEnabled();

// The state folder, found afresh from the environment at every call.
std::string StateFolder();

// Makes the state folder where it is missing (each new folder on the way 0700), makes it
// private again when it is the user's but open to others, and refuses one that is not a
// folder, belongs to another user or may be changed by others (the error's words say which and
// why). On Windows, where the profile's access list keeps others out, only the kind is checked
// (StoreFiles.h).
tolvane::Status MakeStateFolder();

// The file name of a run's journal: run-<startNs as 20 digits>-<token>.journal. startNs must
// not be negative and token must be IsRunToken.
std::string RunFileName(std::int64_t startNs, std::string_view token);

// A journal found in the state folder.
struct JournalEntry {
    std::string name;
    std::string path;
    std::int64_t startNs = 0;
    std::string token;
    std::uint64_t size = 0; // bytes, as the folder says
};

// The journals in the state folder, newest first (by start time, then by token), read through
// the one folder reader. Only names that RunFileName can make are listed, whatever they hold.
// A state folder that is not there holds none; one that cannot be read sets *pError.
std::vector<JournalEntry> ListJournals(std::error_code* pError = nullptr);

struct KeepLimits {
    std::size_t journals = 10;
    std::uint64_t bytes = 256ull << 20;
};

// Removes the oldest journals beyond limits.journals, then the oldest for as long as those
// left pass limits.bytes together; never the newest, and never the one named keepName (the
// journal of the run in hand). Called by Writer::WriteEnd; the caller must hold the lock.
std::error_code PruneJournals(std::string_view keepName = {}, const KeepLimits& limits = {});

// Reads and checks the journal at path: its owner and mode and its folder's (Foreign when
// others could have touched it, or it is a symbolic link), then the records, one at a time
// (Damaged, with its words, as Parse says; a journal larger than its start record allows is refused
// before the rest is read). Missing when there is none; Unreadable when the system refuses.
ReadResult ReadJournal(const std::string& path);

// Summarize (Format.h) of the journal at path, after the same checks as ReadJournal: reads its
// head and its records' frames, not its names.
SummaryResult ReadSummary(const std::string& path);

// Renames a journal that cannot be trusted out of the way, to <name>.damaged (or .damaged-2,
// ... when that is taken; never over anything), so that it is listed no more but kept for the
// user to look at. *pNewPath, when given, receives where it went.
std::error_code PutAside(const std::string& path, std::string* pNewPath = nullptr);

// A run that renamed files without a journal leaves a mark of it in the state folder for every
// later process, unjournaled-<time ns, 20 digits>: an empty file, whose name is all it says, so
// that it can still be made where the disk is too full for a journal. The runs journaled before
// that time may have had their files renamed again by that run, and are offered no more. The
// caller holds the lock; the newest mark replaces those before it.
tolvane::Status MarkUnjournaled(std::int64_t timeNs);

// The time of the newest such mark; nullopt when there is none.
std::optional<std::int64_t> UnjournaledSince();

// The lock of the runs: taken at once or not at all, never waited for, and held until the
// object goes (or Release). A run holds it from its counting pass to its end, an Undo from its
// survey to its last record, the recovery likewise.
class RunLock {
public:
    // Tries to take the lock, making the state folder and the lock file where they are missing.
    RunLock();
    ~RunLock();
    RunLock(RunLock&& other) noexcept;
    RunLock& operator=(RunLock&& other) noexcept;
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

    bool IsHeld() const { return m_lock.IsHeld(); }
    // Why it is not held: JournalError::Busy when another holds it, else what the system said;
    // its words for the user either way.
    const Error& LastError() const { return m_error; }
    void Release();

private:
    FileLock m_lock;
    Error m_error;
};

// Whether someone holds the lock right now: a journal without an end record is of a run still
// going only while its lock is held. A RunLock of this very process counts too, as another
// window's would. Asking takes a shared lock for an instant, which a RunLock tried in that
// instant would find busy.
bool IsLockTakenNow();

// Writes the journal of a new run. Nothing reaches the state folder until the first batch:
// the start record and the first batch go into <journal>.new, which is synced, read back and
// only then given the journal's name (and the name synced), so that a journal under its name
// always holds a run whose renames may have begun. The journals of earlier runs stay as they
// are. When a write fails the journal is removed, so that no part of the run is offered for
// undoing as if it were the whole, and the writer stays failed (JournalError::Failed).
class Writer {
public:
    Writer() = default;
    // A writer still writing leaves its journal as a run cut short leaves it: without an end.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Prepares the start record; writes nothing yet. std::errc::invalid_argument for a start
    // that !IsValidStart (or a second Begin: a writer journals one run),
    // JournalError::NotLocked unless lock is held: the writer relies on it when it clears away
    // what writers that died before their first batch left beside.
    tolvane::Status Begin(const Start& start, const RunLock& lock);
    // Writes one batch (at least one file, no more than the start record's count allows:
    // std::errc::invalid_argument otherwise) and waits until it is on disk.
    tolvane::Status WriteBatch(Batch& batch);
    // Writes the results of the renames of files that batches gave, each file's once
    // (std::errc::invalid_argument otherwise); not waited for: the next batch or the end
    // carries them to disk.
    tolvane::Status WriteResults(Results& results);
    // Writes what a batch or results record has gathered so far as a part of it, once the
    // journal has its name (std::errc::invalid_argument before), so that a large record need
    // not be held whole: WriteBatch or WriteResults writes the rest and its head. Until then
    // the record reads as one cut short, and no other record may be written.
    tolvane::Status WriteBatchPart(Batch& batch);
    tolvane::Status WriteResultsPart(Results& results);
    // Writes the end record, waits until it is on disk, closes the journal and prunes the
    // journals beyond the ten newest (PruneJournals; its failure is not the run's).
    tolvane::Status WriteEnd(End how, std::uint32_t attempted);
    // Writes a mark record ahead of making the mark, for a file a batch gave, between records
    // (std::errc::invalid_argument while a record is in parts, or before the first batch;
    // std::errc::file_too_large when the journal holds as many marks as it may, which fails
    // nothing). Not waited for: a kill of the program finds it in the journal all the same.
    tolvane::Status WriteMark(const Mark& mark);
    // For a run that renamed nothing, in place of WriteEnd: removes its journal (the file this
    // writer named, nothing else), so that it displaces no other.
    tolvane::Status Discard();

    bool IsWriting() const { return m_fd.valid(); }
    const std::string& Path() const { return m_path; } // set by Begin
    // The last failure that had words for the user (a refused argument has none and leaves it
    // as it was); once the writer failed, the failure that stopped it.
    const Error& LastError() const { return m_error; }
    std::uint32_t FilesWritten() const { return m_nFiles; }

private:
    // Keeps error as the last one, words and all, and gives it.
    tolvane::Status Said(Error error);
    // Failed afterwards: the failure that stopped the writer, under JournalError::Failed.
    tolvane::Status FailedBefore() const;
    tolvane::Status Fail(const std::string& what, std::error_code error);
    tolvane::Status WriteFirst(const std::string& batchRecord);
    tolvane::Status Append(const std::string& record, bool bSync);
    // A batch or results record, whole or the rest of one in parts.
    template <class Record> tolvane::Status AppendGrown(Record& record, bool bSync);
    tolvane::Status WritePart(GrowingRecord& record);
    // A record that cannot be written: invalid_argument, and for one in parts the writer fails.
    tolvane::Status PartsLeft(const GrowingRecord& record);
    std::error_code RemoveOwn();

    std::string m_path;
    std::string m_pending; // the header and start record, until the first batch goes with them
    Error m_error;
    UniqueFd m_fd;
    bool m_bFailed = false;
    bool m_bNamed = false; // the journal has its name, given by this writer
    std::uint64_t m_size = 0;
    std::uint32_t m_total = 0;
    std::uint32_t m_nFiles = 0;
    std::uint32_t m_nResultsFrom = 0; // results may be given from this file on
    std::uint64_t m_largest = 0;      // the largest the journal may grow
    bool m_bPartsOut = false;         // a record is on disk in parts: nothing else may go
};

// One journal, opened once, read, and later added to: the end record of a run the recovery
// settles, or the undone record of a run taken back. Before adding, it checks that the journal's
// name still holds the very file opened, and that the file holds the same start record (and so
// the same token) as when it was read.
class JournalFile {
public:
    JournalFile() = default;
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    // Opens the journal at path and reads it as ReadJournal does; the file stays open for the
    // records to add only when the status is Ok.
    ReadResult Open(const std::string& path);
    bool IsOpen() const { return m_fd.valid(); }

    // Adds the end record (JournalError::Ended when it has one) or the undone record
    // (JournalError::Undone when it has one; the time is now), after the checks above
    // (JournalError::Replaced, Foreign, Damaged). The record goes after the last whole record
    // (a record cut short at the end goes), waits until it is on disk and is read back.
    tolvane::Status AppendEnd(End how, std::uint32_t attempted);
    tolvane::Status AppendUndone(std::uint32_t back, std::uint32_t failed);
    // Adds a way back record (now), after the same checks, waiting until it is on disk.
    tolvane::Status AppendWayBack(WayBackState state);
    // Adds a mark record ahead of the mark a way back makes. The first after opening goes
    // through the checks above; the next ones, many in a way back over a large folder, only
    // through the look that the name still holds the file, and are not waited for (a kill of
    // the program finds them all the same). std::errc::file_too_large when the journal holds
    // as many as it may.
    tolvane::Status AppendMark(const Mark& mark);

    // What the last record refused said (a refused argument has none and leaves it as it was);
    // empty once a record was added.
    const Error& LastError() const { return m_error; }
    void Close();

private:
    tolvane::Status Append(const std::string& record, bool bEnd);
    tolvane::Status Refuse(std::error_code code, const std::string& why);
    // Whether the journal's name still holds the very file opened.
    bool IsStillNamed() const;

    std::string m_path;
    UniqueFd m_fd;
    FileKey m_key;
    Start m_start;
    Error m_error;
    std::uint32_t m_nFiles = 0; // files the batches give
    std::uint64_t m_end = 0;    // after the last record this object added; 0: none yet
};

} // namespace tolvane::journal
