// The bytes of a run's journal, format version 3: encoding its records and reading them back,
// bounded, with nothing but standard C++ and zlib's CRC-32 (no system call: the storage beside
// it, Store.h, does the reading and writing).
//
// All numbers little-endian.
//
//   header  "TOLVJRNL", u32 version (3), u32 CRC-32 of the twelve bytes before it
//   record  u32 length of the payload, u8 type, payload, u32 CRC-32 of length, type and payload
//
//   'S' start    u32 user id, u32 process id, i64 start (ns since 1970), u64 device and u64
//                inode of the folder, u32 files the run means to rename, 16 bytes of the run's
//                token, u8 the folder's case as the plan decided it (0 unknown, 1 sensitive,
//                2 insensitive), u32 length + bytes of the folder's absolute path
//   'B' batch    u32 count, then per file: u8 identity rule, u64 inode, i64 birth ns, u64 size,
//                i64 mtime ns (see Identity.h), u16 length + bytes of the old name, u16 length
//                + bytes of the wanted name
//   'R' results  u32 index of the first file (counting through the batches in order), u32
//                count, then per file: u8 outcome (see Outcome), u16 length + bytes of the name
//                the file has now (empty for Failed and Same)
//   'E' end      u8 how (see End), u32 rename attempts made
//   'U' undone   i64 time (seconds since 1970), u32 files put back, u32 files that could not be
//   'M' mark     u32 index of the file (as in 'R'), u8 kind (see MarkKind), i64 time (ns since
//                1970) when it was written, u16 length + bytes of the name: written right
//                before the mark is tried under that name, by the run or by a way back, so that
//                what a kill leaves there is known for the run's own even where the mark never
//                got its line (the name may have been taken: a file older than the record is
//                not the mark)
//   'W' way back u8 state (see WayBackState), i64 time (seconds since 1970): Begun before a way
//                back (Undo, the recovery's Yes) touches the folder, Left when it stopped
//                before its end and the user keeps what it did so far
//
// A journal is the header, one start record, then batches each followed by the results of its
// renames, then at most one end record and at most one undone record, in that order (an undone
// record may come without an end, for a run that was cut short and taken back). Mark and way
// back records may come anywhere after the first batch and before the undone record; a mark
// names a file a batch before it gave. Only the last mark of a journal can be one a kill cut
// short, and only while no record after it says its step was done (Run::openMark). A journal
// holds at most kMostMarksPerFile marks per file
// of its start record's count and kMostWayBacks way back records, as its largest size says; a
// writer that would pass them makes its mark without writing it ahead.
//
// Version 2 is version 3 without mark and way back records: a journal of version 2 is read as
// one of version 3, and a way back adds its records to it as to any. Every batch of
// a journal holds at least one file, and a journal holds at least one batch: the storage gives
// a journal its name only with its first batch.
//
// Reading is bounded by what the start record says. A journal larger than its count of files
// could give, a count over kMostFiles, a batch that would hold more files than the start record
// means, a result for a file no batch gave: each is refused as damaged before anything of that
// size is kept in memory. The names of a read journal are kept in one block, not one string
// each.
//
// A record that runs past the end of the bytes, or whose checksum fails where only zeros follow
// it, is the one being written when the program stopped: it is left out and the run is marked
// tailCut. A bad record anywhere else makes the whole journal Damaged.
#pragma once

#include "platform/Expected.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/journal/JournalError.h"
#include "platform/files/journal/Token.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::journal {

constexpr std::uint32_t kFormatVersion = 3;
// The oldest version read: a journal of it is read as one of kFormatVersion.
constexpr std::uint32_t kOldestReadVersion = 2;
constexpr std::uint32_t kMostMarksPerFile = 16;
constexpr std::uint32_t kMostWayBacks = 64;
constexpr std::uint32_t kMostFiles = 16777216;
constexpr std::size_t kLongestName = 255;
constexpr std::size_t kLongestFolder = 65535;

// The token of kTokenBytes bytes, as a start record holds them.
std::string TokenOfBytes(std::string_view bytes);

// Whether a name is one a file can carry in a folder: 1 to kLongestName bytes, not "." or
// "..", no "/" and no zero byte.
bool IsFileName(std::string_view name);

// Whether an identity can be recorded: one of the two rules, and a birth time under
// ByInodeAndBirth (IdentityReader gives nothing else).
bool IsRecordable(const FileIdentity& identity);

enum class FolderCaseRecord : std::uint8_t { Unknown = 0, Sensitive = 1, Insensitive = 2 };

// How a file came out of its rename, as the run knows it.
enum class Outcome : std::uint8_t {
    Failed = 0,   // still under its old name, as far as the run knows
    Renamed = 1,  // under the name recorded with it (the wanted name or a numbered one)
    Same = 2,     // its new name was its old name: nothing changed
    Stranded = 3, // left under the temporary name recorded with it
    TwoNames = 4, // under two names, its old one and the one recorded with it
};

// Whether a result's name fits its outcome: empty for Failed and Same, a file name otherwise.
bool FitsOutcome(Outcome outcome, std::string_view name);

// How a run ended: Aborted when the user cancelled it in a rename's error box, Stopped when the
// user stopped it with Esc or the close box; either way the files after it kept their names.
enum class End : std::uint8_t { None = 0, Complete = 1, Aborted = 2, CutShort = 3, Stopped = 4 };
// The last value of End that a journal may hold.
constexpr End kLastEnd = End::Stopped;

// What a mark record says is made under its name.
enum class MarkKind : std::uint8_t {
    Reservation = 1, // a file of the run's own, made O_EXCL, to hold a name for a rename
};

// A mark record: the mark of the run's file (its index through the batches) under name.
struct Mark {
    std::uint32_t file = 0;
    MarkKind kind = MarkKind::Reservation;
    std::string name;
    std::int64_t timeNs = 0; // when the record was written, before the mark was tried

    bool operator==(const Mark&) const = default;
};

// The last way back record of a journal.
enum class WayBackState : std::uint8_t {
    None = 0,  // no way back began
    Begun = 1, // a way back began and did not finish: a kill, unless an undone record follows
    Left = 2,  // a way back stopped half way, and what it did is kept as it is
};

// The start record.
struct Start {
    std::uint32_t user = 0;
    std::uint32_t pid = 0;
    std::int64_t startNs = 0; // nanoseconds since 1970, not negative
    std::uint64_t folderDevice = 0;
    std::uint64_t folderInode = 0;
    std::uint32_t total = 0; // files the run means to rename, at most kMostFiles
    std::string token;       // as IsRunToken
    FolderCaseRecord folderCase = FolderCaseRecord::Unknown;
    std::string folder; // absolute, at most kLongestFolder bytes, no zero byte

    bool operator==(const Start&) const = default;
};

// Whether a start record can be written as it stands: a token, a folder as described, a count
// within kMostFiles and a start time that is not negative.
bool IsValidStart(const Start& start);

struct UndoneRecord {
    std::int64_t time = 0;
    std::uint32_t back = 0;
    std::uint32_t failed = 0;
};

// One file of a read journal, as its batch and its result give it. The names are views into
// the Run they came from, valid while it lives and is not changed.
struct FileView {
    const FileIdentity& identity;
    std::string_view oldName;
    std::string_view wantedName;
    bool bHasResult;
    Outcome outcome;             // Failed unless bHasResult
    std::string_view resultName; // the name it has now, as in Outcome; empty without a result
};

// What a journal says of its run.
class Run {
public:
    Start start;
    End end = End::None;
    std::uint32_t attempted = 0;
    bool undone = false;
    UndoneRecord undoneRecord; // when undone
    // The last record was cut short (a crash while it was being written): left out.
    bool tailCut = false;
    std::uint32_t marks = 0; // mark records
    // The last mark record, where no record after it says that its step was taken: a batch, an
    // end or undone record, another mark, or the result of its file. The one mark a
    // kill may have cut short; every other was made and renamed over or removed (or never made,
    // its name being taken) while the program went on.
    std::optional<Mark> openMark;
    WayBackState wayBack = WayBackState::None;
    std::uint32_t wayBacks = 0; // way back records

    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    FileView File(std::size_t i) const;
    // Files whose result is recorded.
    std::uint32_t ResultCount() const { return m_nResults; }

    // Adds a file as a batch gives it (names as IsFileName; the caller checks).
    void AddFile(const FileIdentity& identity, std::string_view oldName,
                 std::string_view wantedName);
    // Records the result of file i; false when it has one already.
    bool SetResult(std::size_t i, Outcome outcome, std::string_view name);
    // Room for this many more files and name bytes, ahead of adding them.
    void Reserve(std::size_t nFiles, std::size_t nNameBytes);

private:
    struct Entry {
        FileIdentity identity;
        std::uint64_t namesAt = 0; // the old name, then the wanted name, in m_names
        std::uint64_t resultAt = 0;
        std::uint16_t oldLength = 0;
        std::uint16_t wantedLength = 0;
        std::uint16_t resultLength = 0;
        Outcome outcome = Outcome::Failed;
        bool bHasResult = false;
    };
    std::vector<Entry> m_entries;
    std::string m_names; // every name of the run, back to back
    std::uint32_t m_nResults = 0;
};

enum class Status {
    Missing,    // there is no journal
    Ok,         // run holds what it says
    Damaged,    // not a journal of ours, or broken inside: not to be trusted
    Foreign,    // owned by another user, or open to others: not to be trusted
    Unreadable, // the system would not let it be read
};

struct ReadResult {
    Status status = Status::Missing;
    // For every status but Ok: its code (JournalError::Damaged or Foreign, or what the system
    // said) and, for every status but Ok and Missing, what is wrong in plain words.
    Error error;
    Run run;
    // Bytes of the journal up to the end of its last whole record: where a record is added.
    std::uint64_t wholeBytes = 0;
};

// What a journal's head and frames say, without its files: enough to know whether a run can
// be taken back (it has files, no undone record) and whether it ended. It reads the header and
// the start record whole, of a batch or results record only its count (never a name), and the
// end and undone records whole; only the records read whole have their checksums checked, so a
// journal that summarises well may still read as Damaged whole (Parse is the final word).
struct Summary {
    Start start;
    std::uint32_t files = 0;   // files the batches give
    std::uint32_t results = 0; // files the results records count
    End end = End::None;
    std::uint32_t attempted = 0;
    bool undone = false;
    UndoneRecord undoneRecord;
    bool tailCut = false; // the frames stop short of the end (a record cut, or zeros)
    WayBackState wayBack = WayBackState::None;
    std::uint32_t wayBacks = 0;
};

struct SummaryResult {
    Status status = Status::Missing; // Ok or Damaged here
    Error error;                     // as ReadResult's
    Summary summary;
};

// Reads n bytes at offset into pOut; false when they are not all there (or could not be read).
using ReadAt = std::function<bool(std::uint64_t offset, std::size_t n, char* pOut)>;

// Parses a whole journal: status Ok or Damaged.
ReadResult Parse(std::string_view bytes);
// The same, reading through readAt a journal of size bytes, one record at a time: only the
// records themselves are ever held, never the whole.
ReadResult Parse(std::uint64_t size, const ReadAt& readAt);
SummaryResult Summarize(std::string_view bytes);
SummaryResult Summarize(std::uint64_t size, const ReadAt& readAt);

// The largest journal a start record of this many files and this folder could head.
std::uint64_t LargestJournal(std::uint32_t total, std::size_t folderLength);

// The bytes of the records, for the writer and for tests that make journals by hand.
std::string EncodeHeader();
// The header of another version, for tests.
std::string HeaderOfVersion(std::uint32_t version);
// Empty when !IsValidStart(start).
std::string EncodeStart(const Start& start);
std::string EncodeEnd(End how, std::uint32_t attempted);
std::string EncodeUndone(const UndoneRecord& undone);
// Empty for a name that is not IsFileName.
std::string EncodeMark(const Mark& mark);
// Empty for WayBackState::None.
std::string EncodeWayBack(WayBackState state, std::int64_t time);

// A batch or results record built file by file, which a writer may put on disk in parts while
// it grows: the record of a large batch need not be held whole. Its bytes are the same either
// way.
class GrowingRecord {
public:
    std::uint32_t size() const { return m_nFiles; }
    bool empty() const { return m_nFiles == 0; }

    // The bytes gathered and not yet taken as a part.
    std::size_t GatheredBytes() const { return m_bytes.size(); }
    // Whether a part of it was taken.
    bool IsInParts() const { return m_nTaken != 0; }
    // The bytes of the record taken as parts so far, from its start: where the next part goes.
    std::uint64_t TakenBytes() const { return m_nTaken; }
    // The bytes gathered since the last part, which go at TakenBytes() from the record's start,
    // valid until Taken(). The first part opens with a head whose length runs past any end, so
    // that until its real head (Head) is written over it, the record reads as one cut short.
    std::string_view Part();
    // The part was written: its bytes are let go.
    void Taken();

protected:
    GrowingRecord(char type, std::size_t nFixed);
    ~GrowingRecord() = default;
    GrowingRecord(const GrowingRecord&) = default;
    GrowingRecord& operator=(const GrowingRecord&) = default;

    void Reset();
    // Room for n more bytes at the end of the files; counts one file more.
    char* AddFile(std::size_t n);
    bool IsFramed() const { return m_bFramed; }
    // Frames the record with its fixed fields (their bytes as they follow the type) and gives
    // what is left of it: the whole record, or for one in parts the last part with the checksum.
    const std::string& Framed(std::string_view fixed);
    // Of a record in parts, once framed: its head, its length, type and fixed fields, which go
    // at the record's start in place of the first part's.
    std::string HeadOf(std::string_view fixed) const;

private:
    char m_type;
    std::size_t m_nFixed;
    std::string m_bytes;
    std::uint32_t m_nFiles = 0;
    bool m_bFramed = false;
    std::uint64_t m_nTaken = 0;     // bytes of the record taken as parts, head included
    std::uint64_t m_nFileBytes = 0; // bytes of its files taken as parts
    std::uint32_t m_filesCrc = 0;   // their CRC-32
    std::uint32_t m_nLength = 0;    // the payload's length, once framed
};

// A batch record built file by file, as a run hands its renames over.
class Batch : public GrowingRecord {
public:
    Batch();
    // False, and nothing added, for a name that is not IsFileName, an identity that is not
    // IsRecordable, or once the record is made.
    bool Add(const FileIdentity& identity, std::string_view oldName, std::string_view wantedName);
    void clear();
    // The record, framed and checksummed (for a record in parts, what is left of it); no file
    // can be added after it, until clear().
    const std::string& Record();
    // Of a record in parts, once Record() was taken: the head that goes at its start.
    std::string Head() const;

private:
    std::string Fixed() const;
};

// A results record built file by file, for files first, first + 1, ... of the run.
class Results : public GrowingRecord {
public:
    explicit Results(std::uint32_t first = 0);
    // False, and nothing added, when the name does not fit the outcome, or once the record is
    // made.
    bool Add(Outcome outcome, std::string_view name);
    std::uint32_t First() const { return m_first; }
    // Empties it, for the results of the files from first on.
    void clear(std::uint32_t first);
    const std::string& Record();
    std::string Head() const;

private:
    std::string Fixed() const;
    std::uint32_t m_first = 0;
};

} // namespace tolvane::journal
