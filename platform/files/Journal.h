// The journal of the last rename run, kept so that the run can be taken back afterwards, also
// after a crash: $XDG_STATE_HOME/tolvane/last-run.journal (~/.local/state when the variable is
// unset or not an absolute path), the user's alone (0600 in a 0700 folder).
//
// The file, all numbers little-endian:
//
//   header  "TOLVJRNL", u32 version (1), u32 CRC-32 of the twelve bytes before it
//   record  u32 length of the payload, u8 type, payload, u32 CRC-32 of length, type and payload
//
//   'S' start   u32 user id, u32 process id, i64 start (nanoseconds since 1970), u64 device and
//               u64 inode of the folder, u32 number of files the run means to rename,
//               u32 length + bytes of the folder's absolute path
//   'B' batch   u32 count, then per file: u64 inode (0: the file system gave none), u16
//               length + bytes of the old name, u16 length + bytes of the wanted name. Every
//               file of a run lies in its one folder, on the device of the start record.
//   'E' end     u8 how (1 complete, 2 aborted by the user, 3 cut short; the user was told at
//               start-up), u32 rename attempts made (3: files found renamed)
//   'U' undone  i64 time, u32 files put back, u32 files that could not be
//
// A run's journal is one start record, its batches, at most one end record and at most one
// undone record, in that order. A batch is on disk (fdatasync) before the first of its renames
// begins. The first batch is written to a file beside the journal, read back, and renamed over
// the old journal only then, so the journal always describes one whole run: the last one whose
// renames began.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane::journal {

struct Entry {
    std::uint64_t inode = 0;
    std::string oldName;
    std::string wantedName;
};

enum class End : std::uint8_t { None = 0, Complete = 1, Aborted = 2, CutShort = 3 };

// What a journal says of its run.
struct Run {
    std::uint32_t user = 0;
    std::uint32_t pid = 0;
    std::int64_t startTime = 0; // nanoseconds since 1970
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    std::uint32_t total = 0;
    std::string folder;
    std::vector<Entry> entries;
    End end = End::None;
    std::uint32_t attempted = 0;
    bool undone = false;
    // The last record was cut short (a crash while it was being written): left out.
    bool tailCut = false;
};

enum class Status {
    Missing, // there is no journal
    Ok,      // run holds what it says
    Damaged, // not a journal of ours, or broken inside: not to be trusted
    Foreign, // owned by another user, or open to others: not to be trusted
    Unreadable,
};

struct ReadResult {
    Status status = Status::Missing;
    std::string why; // for Damaged, Foreign and Unreadable: what is wrong, in plain words
    Run run;
};

// Where the journal is kept, found afresh from the environment at every call.
std::string StateFolder();
std::string JournalPath();

// Reads and checks the journal at path: its owner and mode (and its folder's), its header,
// every record's checksum and the order of the records.
ReadResult Read(const std::string& path);

// The bytes of a journal, for the writer and for tests that make damaged ones.
std::string EncodeHeader();
std::string EncodeStart(const Run& run);
std::string EncodeBatch(const std::vector<Entry>& entries);
std::string EncodeEnd(End how, std::uint32_t attempted);
std::string EncodeUndone(std::int64_t time, std::uint32_t back, std::uint32_t failed);
// Parses journal bytes as Read does after its checks of owner and mode.
ReadResult Parse(const std::string& bytes);

// A batch record built file by file, as a run hands its renames over.
class Batch {
public:
    Batch();
    void Add(std::uint64_t inode, const std::string& oldName, const std::string& wantedName);
    size_t size() const { return m_nFiles; }
    void clear();
    // The record, framed and checksummed; no file can be added after it, until clear().
    const std::string& Record();

private:
    std::string m_bytes;
    std::uint32_t m_nFiles = 0;
    bool m_bFramed = false;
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
    // Writes one batch and waits until it is on disk. False, with Error() saying why, when it
    // could not be; the journal is then removed, so that no part of the run is offered for
    // undoing as if it were the whole.
    bool WriteBatch(const std::vector<Entry>& entries);
    bool WriteBatch(Batch& batch);
    // Records the end of the run (in the file, not waited for on disk, when it returns true).
    bool WriteEnd(End how, std::uint32_t attempted);
    bool IsWriting() const { return m_fd >= 0; }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(const std::string& what, int err);
    bool Append(const std::string& bytes);
    bool WriteFirst(const std::string& batchRecord);

    std::string m_path;
    std::string m_pending; // the start record until the first batch goes with it
    std::string m_error;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

// Adds a record to the end of the journal at path after reading and checking it again, through
// the same open file: the end record of a run found cut short, or the undone record.
bool AppendEnd(const std::string& path, End how, std::uint32_t attempted, std::string* pError);
bool AppendUndone(const std::string& path, std::uint32_t back, std::uint32_t failed,
                  std::string* pError);

// Removes the journal (a run that could not be journaled leaves none behind).
void Remove(const std::string& path);

// Tests and the benchmark: with false, runs keep no journal and say nothing of it.
void SetEnabled(bool bEnabled);
bool IsEnabled();

} // namespace tolvane::journal
