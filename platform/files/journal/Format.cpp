#include "platform/files/journal/Format.h"

#include "platform/files/PathSyntax.h"
#include "platform/files/journal/Crc32.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <utility>

namespace tolvane::journal {

namespace {

constexpr char kMagic[8] = {'T', 'O', 'L', 'V', 'J', 'R', 'N', 'L'};
constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kFrameHead = 5; // length and type
constexpr std::size_t kFrameSize = 9; // length, type, checksum

// Payload bytes of the fixed fields of each record, and of one file in a batch or results
// record without its names.
constexpr std::size_t kStartFixed = 4 + 4 + 8 + 8 + 8 + 4 + kTokenBytes + 1 + 4;
constexpr std::size_t kBatchFixed = 4;
constexpr std::size_t kBatchFile = 1 + 8 + 8 + 8 + 8 + 2 + 2;
constexpr std::size_t kResultsFixed = 4 + 4;
constexpr std::size_t kResultFile = 1 + 2;
constexpr std::size_t kEndPayload = 1 + 4;
constexpr std::size_t kUndonePayload = 8 + 4 + 4;
constexpr std::size_t kMarkFixed = 4 + 1 + 8 + 2;
constexpr std::size_t kWayBackPayload = 1 + 8;

// The most one file can add to a journal: its part of a batch and of a results record, and a
// record of each of its own, as a run that hands over one file at a time writes them.
constexpr std::uint64_t kLargestPerFile =
    (kFrameSize + kBatchFixed + kBatchFile + 2 * kLongestName) +
    (kFrameSize + kResultsFixed + kResultFile + kLongestName);
constexpr std::uint64_t kSmallRecords = (kFrameSize + kEndPayload) + (kFrameSize + kUndonePayload);
// The marks written ahead for one file, by its run and by its ways back together, and the way
// back records of a journal, at most.
constexpr std::uint64_t kLargestMarksPerFile =
    std::uint64_t{kMostMarksPerFile} * (kFrameSize + kMarkFixed + kLongestName);
constexpr std::uint64_t kLargestWayBacks =
    std::uint64_t{kMostWayBacks} * (kFrameSize + kWayBackPayload);

// The plain words of what is wrong.
constexpr const char* kNotOurs = "it is not a journal of this program";
constexpr const char* kOtherVersion = "it is of another version, or its header is damaged";
constexpr const char* kBadStart = "its start record is damaged";
constexpr const char* kTooManyFiles = "it claims more files than any rename handles";
constexpr const char* kTooLarge = "it is larger than any rename could have written";
constexpr const char* kBadMiddle = "a record in its middle is damaged";
constexpr const char* kOutOfOrder = "its records are out of order";
constexpr const char* kNonsense = "its records do not make sense";
constexpr const char* kBatchTooLarge = "a batch holds more files than its run meant to rename";
constexpr const char* kResultsOfNothing = "it gives results for files no batch gave";
constexpr const char* kResultTwice = "it gives the result of a file twice";
constexpr const char* kNoFiles = "it holds no file of a run";
constexpr const char* kMarkOfNothing = "it names a mark for a file no batch gave";

std::uint32_t Crc(const char* p, std::size_t n) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB at a time; a record's length is a u32, and its frame is smaller.
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

// Little-endian bytes of a number at p, without going through a byte at a time: a batch of a
// large run holds a few megabytes of them.
template <class T> char* PutAt(char* p, T value) {
    if constexpr (std::endian::native != std::endian::little) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            p[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        }
    } else {
        std::memcpy(p, &value, sizeof(T));
    }
    return p + sizeof(T);
}

template <class T> void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    PutAt(bytes, value);
    out.append(bytes, sizeof(T));
}

char* PutNameAt(char* p, std::string_view name) {
    p = PutAt(p, static_cast<std::uint16_t>(name.size()));
    if (!name.empty()) { // an empty view may have no bytes at all to copy from
        std::memcpy(p, name.data(), name.size());
    }
    return p + name.size();
}

// Frames a record whose first kFrameHead bytes were left for its length and type.
void FrameInPlace(std::string& record, char type) {
    PutAt(record.data(), static_cast<std::uint32_t>(record.size() - kFrameHead));
    record[4] = type;
    const std::uint32_t crc = Crc(record.data(), record.size());
    Put(record, crc);
}

std::string Frame(char type, const std::string& payload) {
    std::string record(kFrameHead, '\0');
    record += payload;
    FrameInPlace(record, type);
    return record;
}

// Reads the fields of one payload, refusing to run past its end.
class Fields {
public:
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    template <class T> bool Get(T* pValue) {
        if (m_bytes.size() - m_i < sizeof(T)) {
            return false;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_i + i]))
                     << (8 * i);
        }
        m_i += sizeof(T);
        *pValue = static_cast<T>(value);
        return true;
    }
    bool GetBytes(std::size_t n, std::string_view* pBytes) {
        if (m_bytes.size() - m_i < n) {
            return false;
        }
        *pBytes = m_bytes.substr(m_i, n);
        m_i += n;
        return true;
    }
    template <class Length> bool GetText(std::string_view* pText) {
        Length n = 0;
        return Get(&n) && GetBytes(n, pText);
    }
    bool AtEnd() const { return m_i == m_bytes.size(); }

private:
    std::string_view m_bytes;
    std::size_t m_i = 0;
};

constexpr char kHex[] = "0123456789abcdef";

int HexDigit(char c) {
    const char* p = std::strchr(kHex, c);
    return c != '\0' && p ? static_cast<int>(p - kHex) : -1;
}

std::string BytesOfHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1]));
    }
    return bytes;
}

bool IsAbsoluteFolder(std::string_view folder) {
    return IsAbsolutePath(folder) && folder.size() <= kLongestFolder &&
           folder.find('\0') == std::string_view::npos;
}

bool DecodeStart(std::string_view payload, Start* pStart) {
    Fields in(payload);
    std::string_view token;
    std::string_view folder;
    std::uint8_t folderCase = 0;
    if (!in.Get(&pStart->user) || !in.Get(&pStart->pid) || !in.Get(&pStart->startNs) ||
        !in.Get(&pStart->folderDevice) || !in.Get(&pStart->folderInode) ||
        !in.Get(&pStart->total) || !in.GetBytes(kTokenBytes, &token) || !in.Get(&folderCase) ||
        !in.GetText<std::uint32_t>(&folder) || !in.AtEnd()) {
        return false;
    }
    pStart->token = TokenOfBytes(token);
    pStart->folderCase = static_cast<FolderCaseRecord>(folderCase);
    pStart->folder.assign(folder);
    // The count is left to the caller, which says why it is refused.
    Start checked = *pStart;
    checked.total = 0;
    return IsValidStart(checked);
}

// The bytes of a journal, as a string in memory or a file read through ReadAt: the frames are
// read where they lie, and a record whole only when the walk needs it.
class Source {
public:
    explicit Source(std::string_view bytes) : m_bytes(bytes), m_size(bytes.size()) {}
    Source(std::uint64_t size, const ReadAt& readAt) : m_pReadAt(&readAt), m_size(size) {}

    std::uint64_t size() const { return m_size; }

    // The n bytes at offset, valid until the next call; false when they are not all there.
    bool Get(std::uint64_t offset, std::size_t n, std::string_view* pOut) {
        if (offset > m_size || n > m_size - offset) {
            return false;
        }
        if (!m_pReadAt) {
            *pOut = m_bytes.substr(static_cast<std::size_t>(offset), n);
            return true;
        }
        m_buffer.resize(n);
        if (!(*m_pReadAt)(offset, n, m_buffer.data())) {
            return false;
        }
        *pOut = m_buffer;
        return true;
    }

    // Whether nothing but zero bytes lies from offset to the end.
    bool ZerosFrom(std::uint64_t offset) {
        constexpr std::size_t kChunk = 65536;
        std::string_view chunk;
        for (std::uint64_t at = offset; at < m_size; at += chunk.size()) {
            if (!Get(at, static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, m_size - at)),
                     &chunk) ||
                chunk.find_first_not_of('\0') != std::string_view::npos) {
                return false;
            }
        }
        return true;
    }

private:
    std::string_view m_bytes;
    const ReadAt* m_pReadAt = nullptr;
    std::uint64_t m_size;
    std::string m_buffer;
};

// Where a walk has got to: what the records so far add up to.
struct Tally {
    std::uint32_t files = 0;
    std::uint32_t results = 0;
    End end = End::None;
    std::uint32_t attempted = 0;
    bool undone = false;
    UndoneRecord undoneRecord;
    WayBackState wayBack = WayBackState::None;
    std::uint32_t wayBacks = 0;
};

// Walks the records of a journal, checking each against the ones before. With a run to fill,
// every record is read whole and checked; without, only the frames and counts are read (the
// summary).
class Walk {
public:
    Walk(Source& source, Run* pRun) : m_source(source), m_pRun(pRun) {}

    // Empty when the journal holds a run; else what is wrong.
    std::string Go();

    const Start& start() const { return m_start; }
    const Tally& tally() const { return m_tally; }
    bool tailCut() const { return m_bTailCut; }
    std::uint64_t wholeBytes() const { return m_pos; }

private:
    std::string Head();
    // Reads the record at m_pos whole and checks its checksum; false with *pWhy set when it
    // is bad, or with pWhy left empty when it is a cut tail.
    bool WholeRecord(std::size_t nLength, std::string_view* pPayload, std::string* pWhy);
    std::string Record(char type, std::size_t nLength);
    std::string Batch(std::string_view payload, std::size_t nLength);
    std::string Results(std::string_view payload, std::size_t nLength);
    std::string EndRecord(std::string_view payload);
    std::string Undone(std::string_view payload);
    std::string MarkRecord(std::string_view payload);
    std::string WayBackRecord(std::string_view payload);
    // Why a record of this type and length cannot be one a run wrote here (its kind is
    // unknown, it cannot follow the records before, or it is longer than the files left could
    // make it), or null when it can be.
    const char* TooLong(char type, std::uint64_t nLength) const;
    const char* Misplaced(char type) const;
    bool IsSummary() const { return m_pRun == nullptr; }

    Source& m_source;
    Run* m_pRun;
    Start m_start;
    Tally m_tally;
    bool m_bTailCut = false;
    std::uint64_t m_pos = 0;
};

std::string Walk::Head() {
    std::string_view header;
    if (!m_source.Get(0, kHeaderSize, &header) ||
        header.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
        return kNotOurs;
    }
    // A journal of version 2 holds no mark or way back records; it reads as one of this
    // version without them.
    if (header != EncodeHeader() && header != HeaderOfVersion(kOldestReadVersion)) {
        return kOtherVersion;
    }
    std::string_view frame;
    // A journal takes its name with its first batch on disk: a start record cut short was
    // never one of a run's.
    if (!m_source.Get(kHeaderSize, kFrameHead, &frame)) {
        return kNoFiles;
    }
    std::uint32_t nLength = 0;
    Fields(frame).Get(&nLength);
    if (frame[4] != 'S') {
        return kOutOfOrder;
    }
    if (nLength > kStartFixed + kLongestFolder) {
        return kBadStart;
    }
    std::string_view record;
    if (!m_source.Get(kHeaderSize, kFrameSize + nLength, &record)) {
        return kNoFiles;
    }
    std::uint32_t stored = 0;
    Fields(record.substr(record.size() - 4)).Get(&stored);
    if (stored != Crc(record.data(), record.size() - 4) ||
        !DecodeStart(record.substr(kFrameHead, nLength), &m_start)) {
        return kBadStart;
    }
    if (m_start.total > kMostFiles) {
        return kTooManyFiles;
    }
    if (m_source.size() > LargestJournal(m_start.total, m_start.folder.size())) {
        return kTooLarge;
    }
    m_pos = kHeaderSize + record.size();
    return {};
}

const char* Walk::Misplaced(char type) const {
    const bool bClosed = m_tally.end != End::None || m_tally.undone;
    switch (type) {
    case 'S':
        return kOutOfOrder;
    case 'B':
    case 'R':
        return bClosed ? kOutOfOrder : nullptr;
    case 'E':
        return m_tally.files == 0 || bClosed ? kOutOfOrder : nullptr;
    case 'U':
    case 'M':
    case 'W':
        return m_tally.files == 0 || m_tally.undone ? kOutOfOrder : nullptr;
    default:
        return nullptr;
    }
}

const char* Walk::TooLong(char type, std::uint64_t nLength) const {
    if (const char* pszMisplaced = Misplaced(type)) {
        return pszMisplaced;
    }
    const std::uint64_t filesLeft = m_start.total - m_tally.files;
    switch (type) {
    case 'B':
        return nLength > kBatchFixed + filesLeft * (kBatchFile + 2 * kLongestName) ? kBatchTooLarge
                                                                                   : nullptr;
    case 'R':
        return nLength > kResultsFixed + std::uint64_t{m_tally.files} * (kResultFile + kLongestName)
                   ? kResultsOfNothing
                   : nullptr;
    case 'E':
        return nLength > kEndPayload ? kNonsense : nullptr;
    case 'U':
        return nLength > kUndonePayload ? kNonsense : nullptr;
    case 'M':
        return nLength > kMarkFixed + kLongestName ? kNonsense : nullptr;
    case 'W':
        return nLength > kWayBackPayload ? kNonsense : nullptr;
    default:
        return kBadMiddle; // a kind of record this program never writes
    }
}

std::string Walk::Go() {
    std::string why = Head();
    if (!why.empty()) {
        return why;
    }
    const std::uint64_t size = m_source.size();
    while (m_pos < size && why.empty()) {
        std::string_view frame;
        // A record that runs past the end is the one being written when the program stopped:
        // its renames never began, and it is left out.
        if (size - m_pos < kFrameSize || !m_source.Get(m_pos, kFrameHead, &frame)) {
            m_bTailCut = true;
            break;
        }
        std::uint32_t nLength = 0;
        Fields(frame).Get(&nLength);
        const char type = frame[4];
        if (nLength > size - m_pos - kFrameSize) {
            m_bTailCut = true;
            break;
        }
        // A record no run could have written is damage, unless it is what a crash can leave
        // at the end of a file: the start of a frame, then zeros where its type should be and
        // to the end.
        const char* pszTooLong = TooLong(type, nLength);
        if (pszTooLong) {
            if (m_source.ZerosFrom(m_pos + 4)) {
                m_bTailCut = true;
                break;
            }
            return pszTooLong;
        }
        why = Record(type, nLength);
        if (m_bTailCut) {
            break;
        }
        if (why.empty()) {
            m_pos += kFrameSize + nLength;
        }
    }
    if (why.empty() && m_tally.files == 0) {
        why = kNoFiles;
    }
    return why;
}

bool Walk::WholeRecord(std::size_t nLength, std::string_view* pPayload, std::string* pWhy) {
    std::string_view record;
    if (!m_source.Get(m_pos, kFrameSize + nLength, &record)) {
        *pWhy = kBadMiddle;
        return false;
    }
    std::uint32_t stored = 0;
    Fields(record.substr(record.size() - 4)).Get(&stored);
    if (stored != Crc(record.data(), record.size() - 4)) {
        // Only zeros after it: the record being written when the program stopped.
        if (m_source.ZerosFrom(m_pos + record.size())) {
            m_bTailCut = true;
        } else {
            *pWhy = kBadMiddle;
        }
        return false;
    }
    *pPayload = record.substr(kFrameHead, nLength);
    return true;
}

std::string Walk::Record(char type, std::size_t nLength) {
    std::string_view payload;
    std::string why;
    if (IsSummary() && (type == 'B' || type == 'R')) {
        // Of a batch or results record the summary reads only the counts.
        const std::size_t nCounts = type == 'B' ? kBatchFixed : kResultsFixed;
        if (!m_source.Get(m_pos + kFrameHead, std::min(nCounts, nLength), &payload)) {
            return kBadMiddle;
        }
    } else if (!WholeRecord(nLength, &payload, &why)) {
        return why;
    }
    if (m_pRun && type != 'R' && type != 'W') {
        // Written after the step of the mark before it was taken (a results record only when
        // it gives that file's result). A way back record is not: a way back begins by
        // removing what the one before it left, and one the user left half way removed nothing.
        m_pRun->openMark.reset();
    }
    switch (type) {
    case 'B':
        return Batch(payload, nLength);
    case 'R':
        return Results(payload, nLength);
    case 'E':
        return EndRecord(payload);
    case 'M':
        return MarkRecord(payload);
    case 'W':
        return WayBackRecord(payload);
    default:
        return Undone(payload);
    }
}

std::string Walk::Batch(std::string_view payload, std::size_t nLength) {
    Fields in(payload);
    std::uint32_t n = 0;
    if (!in.Get(&n) || n == 0) {
        return kNonsense;
    }
    if (n > m_start.total - m_tally.files) {
        return kBatchTooLarge;
    }
    // Every file takes at least its fixed fields and two names of a byte, at most two of
    // kLongestName: a count the record's length cannot hold is refused before room is made.
    if (nLength < kBatchFixed + std::uint64_t{n} * (kBatchFile + 2)) {
        return kNonsense;
    }
    const std::uint64_t nNames = nLength - kBatchFixed - std::uint64_t{n} * kBatchFile;
    if (nNames > std::uint64_t{n} * 2 * kLongestName) {
        return kNonsense;
    }
    m_tally.files += n;
    if (IsSummary()) {
        return {};
    }
    m_pRun->Reserve(n, static_cast<std::size_t>(nNames));
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t rule = 0;
        FileIdentity identity;
        std::string_view oldName;
        std::string_view wantedName;
        if (!in.Get(&rule) || !in.Get(&identity.inode) || !in.Get(&identity.birthNs) ||
            !in.Get(&identity.size) || !in.Get(&identity.mtimeNs) ||
            !in.GetText<std::uint16_t>(&oldName) || !in.GetText<std::uint16_t>(&wantedName)) {
            return kNonsense;
        }
        identity.rule = static_cast<IdentityRule>(rule);
        if (!IsRecordable(identity) || !IsFileName(oldName) || !IsFileName(wantedName)) {
            return kNonsense;
        }
        m_pRun->AddFile(identity, oldName, wantedName);
    }
    return in.AtEnd() ? std::string() : kNonsense;
}

std::string Walk::Results(std::string_view payload, std::size_t nLength) {
    Fields in(payload);
    std::uint32_t first = 0;
    std::uint32_t n = 0;
    if (!in.Get(&first) || !in.Get(&n) || n == 0) {
        return kNonsense;
    }
    if (std::uint64_t{first} + n > m_tally.files) {
        return kResultsOfNothing;
    }
    if (nLength < kResultsFixed + std::uint64_t{n} * kResultFile ||
        nLength > kResultsFixed + std::uint64_t{n} * (kResultFile + kLongestName)) {
        return kNonsense;
    }
    m_tally.results += n;
    if (IsSummary()) {
        return {};
    }
    if (m_pRun->openMark && m_pRun->openMark->file >= first && m_pRun->openMark->file - first < n) {
        m_pRun->openMark.reset();
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint8_t outcome = 0;
        std::string_view name;
        if (!in.Get(&outcome) || !in.GetText<std::uint16_t>(&name) ||
            outcome > static_cast<std::uint8_t>(Outcome::TwoNames) ||
            !FitsOutcome(static_cast<Outcome>(outcome), name)) {
            return kNonsense;
        }
        if (!m_pRun->SetResult(first + i, static_cast<Outcome>(outcome), name)) {
            return kResultTwice;
        }
    }
    return in.AtEnd() ? std::string() : kNonsense;
}

std::string Walk::EndRecord(std::string_view payload) {
    Fields in(payload);
    std::uint8_t how = 0;
    if (!in.Get(&how) || !in.Get(&m_tally.attempted) || !in.AtEnd() ||
        how < static_cast<std::uint8_t>(End::Complete) ||
        how > static_cast<std::uint8_t>(kLastEnd)) {
        return kNonsense;
    }
    m_tally.end = static_cast<End>(how);
    return {};
}

std::string Walk::Undone(std::string_view payload) {
    Fields in(payload);
    UndoneRecord& undone = m_tally.undoneRecord;
    if (!in.Get(&undone.time) || !in.Get(&undone.back) || !in.Get(&undone.failed) || !in.AtEnd()) {
        return kNonsense;
    }
    m_tally.undone = true;
    return {};
}

std::string Walk::MarkRecord(std::string_view payload) {
    Fields in(payload);
    Mark mark;
    std::uint8_t kind = 0;
    std::string_view name;
    if (!in.Get(&mark.file) || !in.Get(&kind) || !in.Get(&mark.timeNs) ||
        !in.GetText<std::uint16_t>(&name) || !in.AtEnd() ||
        kind != static_cast<std::uint8_t>(MarkKind::Reservation) || !IsFileName(name)) {
        return kNonsense;
    }
    if (mark.file >= m_tally.files) {
        return kMarkOfNothing;
    }
    if (m_pRun) {
        mark.kind = static_cast<MarkKind>(kind);
        mark.name.assign(name);
        ++m_pRun->marks;
        m_pRun->openMark = std::move(mark);
    }
    return {};
}

std::string Walk::WayBackRecord(std::string_view payload) {
    Fields in(payload);
    std::uint8_t state = 0;
    std::int64_t time = 0;
    if (!in.Get(&state) || !in.Get(&time) || !in.AtEnd() ||
        state < static_cast<std::uint8_t>(WayBackState::Begun) ||
        state > static_cast<std::uint8_t>(WayBackState::Left)) {
        return kNonsense;
    }
    m_tally.wayBack = static_cast<WayBackState>(state);
    ++m_tally.wayBacks;
    return {};
}

// What a walk found of the run's course, as a whole run and its summary both tell it.
template <class Told> void TellCourse(const Walk& walk, Told* pTold) {
    pTold->start = walk.start();
    pTold->end = walk.tally().end;
    pTold->attempted = walk.tally().attempted;
    pTold->undone = walk.tally().undone;
    pTold->undoneRecord = walk.tally().undoneRecord;
    pTold->wayBack = walk.tally().wayBack;
    pTold->wayBacks = walk.tally().wayBacks;
    pTold->tailCut = walk.tailCut();
}

ReadResult ParseFrom(Source& source) {
    ReadResult result;
    Walk walk(source, &result.run);
    if (std::string why = walk.Go(); !why.empty()) {
        result.status = Status::Damaged;
        result.error = Error(JournalError::Damaged, std::move(why));
        result.run = Run();
        return result;
    }
    result.status = Status::Ok;
    TellCourse(walk, &result.run);
    result.wholeBytes = walk.wholeBytes();
    return result;
}

SummaryResult SummarizeFrom(Source& source) {
    SummaryResult result;
    Walk walk(source, nullptr);
    if (std::string why = walk.Go(); !why.empty()) {
        result.status = Status::Damaged;
        result.error = Error(JournalError::Damaged, std::move(why));
        return result;
    }
    result.status = Status::Ok;
    TellCourse(walk, &result.summary);
    result.summary.files = walk.tally().files;
    result.summary.results = walk.tally().results;
    return result;
}

} // namespace

bool IsRunToken(std::string_view text) {
    return text.size() == 2 * kTokenBytes &&
           std::all_of(text.begin(), text.end(), [](char c) { return HexDigit(c) >= 0; });
}

std::string TokenOfBytes(std::string_view bytes) {
    std::string hex;
    hex.reserve(2 * bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += kHex[byte >> 4];
        hex += kHex[byte & 0xF];
    }
    return hex;
}

bool IsFileName(std::string_view name) {
    return !name.empty() && name.size() <= kLongestName && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool IsRecordable(const FileIdentity& identity) {
    return (identity.rule == IdentityRule::ByInodeAndBirth && identity.birthNs != 0) ||
           identity.rule == IdentityRule::BySizeAndTime;
}

bool FitsOutcome(Outcome outcome, std::string_view name) {
    switch (outcome) {
    case Outcome::Failed:
    case Outcome::Same:
        return name.empty();
    case Outcome::Renamed:
    case Outcome::Stranded:
    case Outcome::TwoNames:
        return IsFileName(name);
    }
    return false;
}

bool IsValidStart(const Start& start) {
    return IsRunToken(start.token) && IsAbsoluteFolder(start.folder) && start.total <= kMostFiles &&
           start.startNs >= 0 && start.folderCase <= FolderCaseRecord::Insensitive;
}

FileView Run::File(std::size_t i) const {
    const Entry& entry = m_entries[i];
    const char* pNames = m_names.data() + entry.namesAt;
    return FileView{entry.identity,
                    {pNames, entry.oldLength},
                    {pNames + entry.oldLength, entry.wantedLength},
                    entry.bHasResult,
                    entry.outcome,
                    {m_names.data() + entry.resultAt, entry.resultLength}};
}

void Run::AddFile(const FileIdentity& identity, std::string_view oldName,
                  std::string_view wantedName) {
    Entry entry;
    entry.identity = identity;
    entry.namesAt = m_names.size();
    entry.oldLength = static_cast<std::uint16_t>(oldName.size());
    entry.wantedLength = static_cast<std::uint16_t>(wantedName.size());
    m_names.append(oldName);
    m_names.append(wantedName);
    m_entries.push_back(entry);
}

bool Run::SetResult(std::size_t i, Outcome outcome, std::string_view name) {
    Entry& entry = m_entries[i];
    if (entry.bHasResult) {
        return false;
    }
    entry.bHasResult = true;
    entry.outcome = outcome;
    entry.resultAt = m_names.size();
    entry.resultLength = static_cast<std::uint16_t>(name.size());
    m_names.append(name);
    ++m_nResults;
    return true;
}

void Run::Reserve(std::size_t nFiles, std::size_t nNameBytes) {
    m_entries.reserve(m_entries.size() + nFiles);
    m_names.reserve(m_names.size() + nNameBytes);
}

std::uint64_t LargestJournal(std::uint32_t total, std::size_t folderLength) {
    return kHeaderSize + kFrameSize + kStartFixed + folderLength +
           std::uint64_t{total} * (kLargestPerFile + kLargestMarksPerFile) + kSmallRecords +
           kLargestWayBacks;
}

ReadResult Parse(std::string_view bytes) {
    Source source(bytes);
    return ParseFrom(source);
}

ReadResult Parse(std::uint64_t size, const ReadAt& readAt) {
    Source source(size, readAt);
    return ParseFrom(source);
}

SummaryResult Summarize(std::string_view bytes) {
    Source source(bytes);
    return SummarizeFrom(source);
}

SummaryResult Summarize(std::uint64_t size, const ReadAt& readAt) {
    Source source(size, readAt);
    return SummarizeFrom(source);
}

std::string HeaderOfVersion(std::uint32_t version) {
    std::string header(kMagic, sizeof kMagic);
    Put<std::uint32_t>(header, version);
    Put<std::uint32_t>(header, Crc(header.data(), header.size()));
    return header;
}

std::string EncodeHeader() {
    return HeaderOfVersion(kFormatVersion);
}

std::string EncodeStart(const Start& start) {
    if (!IsValidStart(start)) {
        return {};
    }
    std::string payload;
    Put(payload, start.user);
    Put(payload, start.pid);
    Put(payload, start.startNs);
    Put(payload, start.folderDevice);
    Put(payload, start.folderInode);
    Put(payload, start.total);
    payload += BytesOfHex(start.token);
    Put(payload, static_cast<std::uint8_t>(start.folderCase));
    Put(payload, static_cast<std::uint32_t>(start.folder.size()));
    payload += start.folder;
    return Frame('S', payload);
}

std::string EncodeEnd(End how, std::uint32_t attempted) {
    std::string payload;
    Put(payload, static_cast<std::uint8_t>(how));
    Put(payload, attempted);
    return Frame('E', payload);
}

std::string EncodeUndone(const UndoneRecord& undone) {
    std::string payload;
    Put(payload, undone.time);
    Put(payload, undone.back);
    Put(payload, undone.failed);
    return Frame('U', payload);
}

std::string EncodeMark(const Mark& mark) {
    if (!IsFileName(mark.name) || mark.kind != MarkKind::Reservation) {
        return {};
    }
    std::string payload;
    Put(payload, mark.file);
    Put(payload, static_cast<std::uint8_t>(mark.kind));
    Put(payload, mark.timeNs);
    Put(payload, static_cast<std::uint16_t>(mark.name.size()));
    payload += mark.name;
    return Frame('M', payload);
}

std::string EncodeWayBack(WayBackState state, std::int64_t time) {
    if (state == WayBackState::None) {
        return {};
    }
    std::string payload;
    Put(payload, static_cast<std::uint8_t>(state));
    Put(payload, time);
    return Frame('W', payload);
}

GrowingRecord::GrowingRecord(char type, std::size_t nFixed) : m_type(type), m_nFixed(nFixed) {
    Reset();
}

void GrowingRecord::Reset() {
    m_bytes.assign(kFrameHead + m_nFixed, '\0');
    m_nFiles = 0;
    m_bFramed = false;
    m_nTaken = 0;
    m_nFileBytes = 0;
    m_filesCrc = Crc(nullptr, 0);
    m_nLength = 0;
}

char* GrowingRecord::AddFile(std::size_t n) {
    const std::size_t at = m_bytes.size();
    if (m_bytes.capacity() < at + n) {
        m_bytes.reserve(2 * m_bytes.capacity() + n);
    }
    m_bytes.resize(at + n);
    ++m_nFiles;
    return m_bytes.data() + at;
}

std::string_view GrowingRecord::Part() {
    if (m_nTaken == 0) {
        // Longer than any journal: a reader takes the record for one cut short.
        PutAt(m_bytes.data(), std::numeric_limits<std::uint32_t>::max());
        m_bytes[4] = m_type;
    }
    return m_bytes;
}

void GrowingRecord::Taken() {
    const std::size_t nHead = m_nTaken == 0 ? kFrameHead + m_nFixed : 0;
    m_filesCrc = static_cast<std::uint32_t>(
        crc32(m_filesCrc, reinterpret_cast<const Bytef*>(m_bytes.data() + nHead),
              static_cast<uInt>(m_bytes.size() - nHead)));
    m_nFileBytes += m_bytes.size() - nHead;
    m_nTaken += m_bytes.size();
    m_bytes.clear();
}

const std::string& GrowingRecord::Framed(std::string_view fixed) {
    if (m_bFramed) {
        return m_bytes;
    }
    m_bFramed = true;
    if (m_nTaken == 0) {
        std::memcpy(m_bytes.data() + kFrameHead, fixed.data(), fixed.size());
        m_nLength = static_cast<std::uint32_t>(m_bytes.size() - kFrameHead);
        FrameInPlace(m_bytes, m_type);
        return m_bytes;
    }
    // The checksum runs over the head and then the files: the files' own, taken part by part,
    // is joined to the head's.
    m_filesCrc =
        static_cast<std::uint32_t>(crc32(m_filesCrc, reinterpret_cast<const Bytef*>(m_bytes.data()),
                                         static_cast<uInt>(m_bytes.size())));
    const std::uint64_t nFileBytes = m_nFileBytes + m_bytes.size();
    m_nLength = static_cast<std::uint32_t>(m_nFixed + nFileBytes);
    const std::string head = HeadOf(fixed);
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32_combine(Crc(head.data(), head.size()), m_filesCrc, static_cast<z_off_t>(nFileBytes)));
    Put(m_bytes, crc);
    return m_bytes;
}

std::string GrowingRecord::HeadOf(std::string_view fixed) const {
    std::string head(kFrameHead, '\0');
    PutAt(head.data(), m_nLength);
    head[4] = m_type;
    head.append(fixed);
    return head;
}

Batch::Batch() : GrowingRecord('B', kBatchFixed) {}

void Batch::clear() {
    Reset();
}

bool Batch::Add(const FileIdentity& identity, std::string_view oldName,
                std::string_view wantedName) {
    if (IsFramed() || size() == kMostFiles || !IsRecordable(identity) || !IsFileName(oldName) ||
        !IsFileName(wantedName)) {
        return false;
    }
    char* p = AddFile(kBatchFile + oldName.size() + wantedName.size());
    p = PutAt(p, static_cast<std::uint8_t>(identity.rule));
    p = PutAt(p, identity.inode);
    p = PutAt(p, identity.birthNs);
    p = PutAt(p, identity.size);
    p = PutAt(p, identity.mtimeNs);
    p = PutNameAt(p, oldName);
    PutNameAt(p, wantedName);
    return true;
}

std::string Batch::Fixed() const {
    std::string fixed(kBatchFixed, '\0');
    PutAt(fixed.data(), size());
    return fixed;
}

const std::string& Batch::Record() {
    return Framed(Fixed());
}

std::string Batch::Head() const {
    return HeadOf(Fixed());
}

Results::Results(std::uint32_t first) : GrowingRecord('R', kResultsFixed), m_first(first) {}

void Results::clear(std::uint32_t first) {
    Reset();
    m_first = first;
}

bool Results::Add(Outcome outcome, std::string_view name) {
    if (IsFramed() || size() == kMostFiles || !FitsOutcome(outcome, name)) {
        return false;
    }
    PutNameAt(PutAt(AddFile(kResultFile + name.size()), static_cast<std::uint8_t>(outcome)), name);
    return true;
}

std::string Results::Fixed() const {
    std::string fixed(kResultsFixed, '\0');
    PutAt(PutAt(fixed.data(), m_first), size());
    return fixed;
}

const std::string& Results::Record() {
    return Framed(Fixed());
}

std::string Results::Head() const {
    return HeadOf(Fixed());
}

} // namespace tolvane::journal
