// The journal of the last rename run on disk, kept so that the run can be taken back
// afterwards, also after a crash: $XDG_STATE_HOME/tolvane/last-run.journal (see UserHomes.h), the
// user's alone (0600 in a 0700 folder). Its bytes are those of JournalFormat.h.
//
// A batch is on disk (fdatasync) before the first of its renames begins. The first batch is
// written to a file beside the journal, read back, and renamed over the old journal only then,
// so the journal always describes one whole run: the last one whose renames began.
#pragma once

#include "platform/files/JournalFormat.h"

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane::journal {

// Where the journal is kept, found afresh from the environment at every call.
std::string StateFolder();
std::string JournalPath();

// Reads and checks the journal at path: its owner and mode (and its folder's), then its bytes
// as Parse does.
ReadResult Read(const std::string& path);

// What a writer was doing when it failed.
enum class Step {
    None,
    MakeFolder,  // making the journal's folder (and those above it)
    CheckFolder, // the folder is not the user's alone: Error() is its Problem, or the errno
    MakeFile,    // making the new journal beside the old one
    WriteFirst,  // writing it with its first batch and giving it the journal's name
    Write,       // adding a batch or the end to it
};

// Writes the journal of a new run. Nothing reaches the journal's name until the first batch
// is on disk; until then the journal of the previous run stays as it was.
class Writer {
public:
    Writer() = default;
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Prepares the start record; writes nothing yet.
    void Begin(const Run& start);
    // Writes one batch and waits until it is on disk. On a failure, which Error() and
    // FailedStep() keep, the journal is removed, so that no part of the run is offered for
    // undoing as if it were the whole; a writer that failed once stays failed.
    std::error_code WriteBatch(const std::vector<Entry>& entries);
    std::error_code WriteBatch(Batch& batch);
    // Records the end of the run (in the file, not waited for on disk, when it succeeds).
    std::error_code WriteEnd(End how, std::uint32_t attempted);
    bool IsWriting() const { return m_fd >= 0; }

    std::error_code Error() const { return m_error; }
    Step FailedStep() const { return m_step; }
    // The journal the writer writes, and its folder.
    const std::string& Path() const { return m_path; }
    std::string Folder() const;

private:
    std::error_code Fail(Step step, std::error_code err);
    std::error_code Append(const std::string& bytes);
    std::error_code WriteFirst(const std::string& batchRecord);

    std::string m_path;
    std::string m_pending; // the start record until the first batch goes with it
    std::error_code m_error;
    Step m_step = Step::None;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Adds a record to the end of the journal at path after reading and checking it again, through
// the same open file: the end record of a run found cut short, or the undone record. A journal
// that has such a record already fails with Problem::EndedAlready or Problem::UndoneAlready.
Fault AppendEnd(const std::string& path, End how, std::uint32_t attempted);
Fault AppendUndone(const std::string& path, std::uint32_t back, std::uint32_t failed);

// Removes the journal (a run that could not be journaled leaves none behind).
void Remove(const std::string& path);

// Puts a journal that cannot be used aside, under a name beside it (*pAside), so that it is
// told of once and its bytes stay for whoever wants to look.
std::error_code PutAside(const std::string& path, std::string* pAside);

// Tests and the benchmark: with false, runs keep no journal and say nothing of it.
void SetEnabled(bool bEnabled);
bool IsEnabled();

} // namespace tolvane::journal
