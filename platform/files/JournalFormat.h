// The bytes of the journal of the last rename run (see JournalStore.h for where it is kept and
// how it is written): encoded and parsed here, without a single call to the system, so that
// tests and the fuzzer can feed the parse any bytes at all.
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
// undone record, in that order.
#pragma once

#include "platform/files/JournalProblem.h"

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
    Fault fault; // for every status but Ok: what is wrong
    Run run;
};

// The bytes of a journal, for the writer and for tests that make damaged ones.
std::string EncodeHeader();
std::string EncodeStart(const Run& run);
std::string EncodeBatch(const std::vector<Entry>& entries);
std::string EncodeEnd(End how, std::uint32_t attempted);
std::string EncodeUndone(std::int64_t time, std::uint32_t back, std::uint32_t failed);

// Parses journal bytes: the header, every record's checksum and the order of the records. A
// record cut short at the end (the one being written when the program stopped) is left out
// (tailCut); damage anywhere else makes the journal Damaged.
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

} // namespace tolvane::journal
