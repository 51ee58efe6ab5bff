/*
 * Turns a rename run's journal into bytes and parses such bytes back into a Run. The Encode
 * functions gather a payload and pass it to Frame, which adds length, type and checksum; Batch
 * builds its record in place instead, keeping room for the frame in front. Parse checks the
 * header, then walks the records, verifying each checksum before a Reader hands the payload to the
 * decoder for its type. The bytes carry no field names, so an encoder and its decoder must keep
 * the same order and widths.
 */
#include "platform/files/JournalFormat.h"

#include "platform/files/CollisionNames.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>

namespace tolvane::journal {

namespace {

constexpr char kMagic[8] = {'T', 'O', 'L', 'V', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kFrameSize = 9; // length, type, checksum

std::uint32_t Crc(const char* p, size_t n) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB at a time; a record is far smaller.
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

// Lowest byte first whatever the host's byte order: the u16 0x0102 goes out as 02 01. A negative
// number is sign-extended by the cast, and its low bytes are kept.
template <class T> void Put(std::string& out, T value) {
    for (size_t i = 0; i < sizeof(T); ++i) {
        out += static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
    }
}

void PutText(std::string& out, const std::string& text, bool bShort) {
    if (bShort) {
        Put<std::uint16_t>(out, static_cast<std::uint16_t>(text.size()));
    } else {
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    }
    out += text;
}

std::string Frame(char type, const std::string& payload) {
    std::string record;
    record.reserve(payload.size() + kFrameSize);
    Put<std::uint32_t>(record, static_cast<std::uint32_t>(payload.size()));
    record += type;
    record += payload;
    // Crc runs before Put appends anything, so the checksum does not cover itself.
    Put<std::uint32_t>(record, Crc(record.data(), record.size()));
    return record;
}

// Reads the fields of one payload, refusing to run past its end.
class Reader {
public:
    Reader(const char* p, size_t n) : m_p(p), m_n(n) {}
    template <class T> bool Get(T* pValue) {
        // m_i never passes m_n, so this subtraction cannot wrap. On failure neither the position
        // nor *pValue changes.
        if (m_n - m_i < sizeof(T)) {
            return false;
        }
        std::uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
            // Without the unsigned char step a byte of 0x80 or more could be sign-extended and set
            // all the bits above it.
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_p[m_i + i]))
                     << (8 * i);
        }
        m_i += sizeof(T);
        *pValue = static_cast<T>(value);
        return true;
    }
    bool GetText(std::string* pText, bool bShort) {
        std::uint32_t n = 0;
        if (bShort) {
            std::uint16_t n16 = 0;
            if (!Get(&n16)) {
                return false;
            }
            n = n16;
        } else if (!Get(&n)) {
            return false;
        }
        // The length is checked against what is left before the text is assigned, so a false
        // length causes no huge allocation.
        if (m_n - m_i < n) {
            return false;
        }
        pText->assign(m_p + m_i, n);
        m_i += n;
        return true;
    }
    bool AtEnd() const { return m_i == m_n; }

private:
    const char* m_p;
    size_t m_n;
    size_t m_i = 0;
};

// The chain stops at the first field that fails. The folder must be an absolute path without a
// NUL, which would cut it short as a C string.
bool DecodeStart(Reader& in, Run* pRun) {
    return in.Get(&pRun->user) && in.Get(&pRun->pid) && in.Get(&pRun->startTime) &&
           in.Get(&pRun->folderDevice) && in.Get(&pRun->folderInode) && in.Get(&pRun->total) &&
           in.GetText(&pRun->folder, false) && in.AtEnd() && !pRun->folder.empty() &&
           pRun->folder[0] == '/' && pRun->folder.find('\0') == std::string::npos;
}

bool DecodeBatch(Reader& in, Run* pRun) {
    std::uint32_t n = 0;
    if (!in.Get(&n) || n == 0) {
        return false;
    }
    // The count is not used to reserve memory: one that is too large fails at the first file the
    // payload cannot supply, one too small fails at AtEnd.
    for (std::uint32_t i = 0; i < n; ++i) {
        Entry entry;
        if (!in.Get(&entry.inode) || !in.GetText(&entry.oldName, true) ||
            !in.GetText(&entry.wantedName, true) || !IsPlainName(entry.oldName) ||
            !IsPlainName(entry.wantedName)) {
            // Files added before the bad one stay in pRun; Parse drops the whole run when a
            // decoder fails.
            return false;
        }
        pRun->entries.push_back(std::move(entry));
    }
    return in.AtEnd();
}

bool DecodeEnd(Reader& in, Run* pRun) {
    std::uint8_t how = 0;
    if (!in.Get(&how) || !in.Get(&pRun->attempted) || !in.AtEnd()) {
        return false;
    }
    // 0 is End::None, the mark of a run without an end record, so a record may not carry it.
    if (how < static_cast<std::uint8_t>(End::Complete) ||
        how > static_cast<std::uint8_t>(End::CutShort)) {
        return false;
    }
    pRun->end = static_cast<End>(how);
    return true;
}

bool DecodeUndone(Reader& in, Run* pRun) {
    std::int64_t time = 0;
    std::uint32_t back = 0;
    std::uint32_t failed = 0;
    // The three numbers are read to check the payload's shape and are not kept; the run only
    // learns that it was undone.
    pRun->undone = in.Get(&time) && in.Get(&back) && in.Get(&failed) && in.AtEnd();
    return pRun->undone;
}

// The run in this result stays empty, so records read before the damage do not reach the caller.
ReadResult Damaged(Problem problem) {
    ReadResult result;
    result.status = Status::Damaged;
    result.fault = Fault{problem};
    return result;
}

bool AllZero(const std::string& bytes, size_t from) {
    return bytes.find_first_not_of('\0', from) == std::string::npos;
}

} // namespace

std::string EncodeHeader() {
    std::string header(kMagic, sizeof kMagic);
    Put<std::uint32_t>(header, kVersion);
    Put<std::uint32_t>(header, Crc(header.data(), header.size()));
    return header;
}

std::string EncodeStart(const Run& run) {
    std::string payload;
    Put(payload, run.user);
    Put(payload, run.pid);
    Put(payload, run.startTime);
    Put(payload, run.folderDevice);
    Put(payload, run.folderInode);
    Put(payload, run.total);
    PutText(payload, run.folder, false);
    return Frame('S', payload);
}

namespace {

// Little-endian bytes of a number at p, without going through a byte at a time: a batch of a
// large run holds a few megabytes of them.
template <class T> char* PutAt(char* p, T value) {
    if constexpr (std::endian::native != std::endian::little) {
        for (size_t i = 0; i < sizeof(T); ++i) {
            p[i] = static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF);
        }
    } else {
        std::memcpy(p, &value, sizeof(T));
    }
    return p + sizeof(T);
}

// Where the batch's frame and count go, before its files.
constexpr size_t kBatchHead = 4 + 1 + 4;

} // namespace

Batch::Batch() {
    clear();
}

void Batch::clear() {
    // Nine bytes are held for length, type and count, which are known only when Record fills them
    // in.
    m_bytes.assign(kBatchHead, '\0');
    m_nFiles = 0;
    m_bFramed = false;
}

void Batch::Add(std::uint64_t inode, const std::string& oldName, const std::string& wantedName) {
    // A framed record ends in its checksum, so a file added now would land behind it.
    if (m_bFramed) {
        return;
    }
    const size_t at = m_bytes.size();
    // The length field is a u16, so a name is cut at 65535 bytes to keep length and bytes in step.
    const size_t nOld = std::min<size_t>(oldName.size(), 0xFFFF);
    const size_t nWanted = std::min<size_t>(wantedName.size(), 0xFFFF);
    // Growing to at least double keeps reallocations few over many files. The 12 is the inode's 8
    // bytes and two lengths of 2.
    if (m_bytes.capacity() < at + 12 + nOld + nWanted) {
        m_bytes.reserve(2 * m_bytes.capacity() + 12 + nOld + nWanted);
    }
    m_bytes.resize(at + 12 + nOld + nWanted);
    // Taken after the resize, which may have moved the buffer.
    char* p = m_bytes.data() + at;
    p = PutAt(p, inode);
    p = PutAt(p, static_cast<std::uint16_t>(nOld));
    std::memcpy(p, oldName.data(), nOld);
    p = PutAt(p + nOld, static_cast<std::uint16_t>(nWanted));
    std::memcpy(p, wantedName.data(), nWanted);
    ++m_nFiles;
}

const std::string& Batch::Record() {
    // Asking again returns the same bytes; framing twice would append a second checksum.
    if (m_bFramed) {
        return m_bytes;
    }
    m_bFramed = true;
    char* p = m_bytes.data();
    // The checksum is not there yet, so only length and type, 4 + 1 bytes, are taken off. One file
    // renamed from "a" to "b" makes 9 + 12 + 2 = 23 bytes and a length of 18.
    p = PutAt(p, static_cast<std::uint32_t>(m_bytes.size() - 5));
    *p++ = 'B';
    PutAt(p, m_nFiles);
    // Length, type and count must be in place by now, as the checksum covers them.
    const std::uint32_t crc = Crc(m_bytes.data(), m_bytes.size());
    m_bytes.resize(m_bytes.size() + 4);
    PutAt(m_bytes.data() + m_bytes.size() - 4, crc);
    return m_bytes;
}

// No entries give a record with a count of 0, which DecodeBatch refuses.
std::string EncodeBatch(const std::vector<Entry>& entries) {
    Batch batch;
    for (const Entry& entry : entries) {
        batch.Add(entry.inode, entry.oldName, entry.wantedName);
    }
    return batch.Record();
}

std::string EncodeEnd(End how, std::uint32_t attempted) {
    std::string payload;
    Put(payload, static_cast<std::uint8_t>(how));
    Put(payload, attempted);
    return Frame('E', payload);
}

std::string EncodeUndone(std::int64_t time, std::uint32_t back, std::uint32_t failed) {
    std::string payload;
    Put(payload, time);
    Put(payload, back);
    Put(payload, failed);
    return Frame('U', payload);
}

ReadResult Parse(const std::string& bytes) {
    if (bytes.size() < kHeaderSize || bytes.compare(0, sizeof kMagic, kMagic, sizeof kMagic) != 0) {
        return Damaged(Problem::NotOurs);
    }
    // The magic has matched already, so a difference here lies in the version or the header's
    // checksum.
    if (bytes.compare(0, kHeaderSize, EncodeHeader()) != 0) {
        return Damaged(Problem::OtherVersion);
    }
    ReadResult result;
    Run& run = result.run;
    bool bStarted = false;
    size_t pos = kHeaderSize;
    while (pos < bytes.size()) {
        const size_t nLeft = bytes.size() - pos;
        std::uint32_t nLength = 0;
        Reader frame(bytes.data() + pos, nLeft);
        // A record that runs past the end of the file, or whose checksum fails where nothing
        // but zeros follows, is the one being written when the program stopped: its renames
        // never began, and it is left out. Anywhere else a bad record means damage.
        if (nLeft < kFrameSize || !frame.Get(&nLength) || nLength > nLeft - kFrameSize) {
            // The size test comes first, so nLeft - kFrameSize cannot wrap: with 20 bytes left, a
            // payload may have 11.
            run.tailCut = true;
            break;
        }
        // A length of 18 makes a record of 27 bytes, with the payload from offset 5 and the
        // checksum from offset 23.
        const size_t nRecord = kFrameSize + nLength;
        std::uint32_t stored = 0;
        Reader(bytes.data() + pos + nRecord - 4, 4).Get(&stored);
        if (stored != Crc(bytes.data() + pos, nRecord - 4)) {
            // A tail of zeros ends here too: it reads as length 0 with a stored checksum of 0,
            // which is not the CRC-32 of five zero bytes.
            if (pos + nRecord == bytes.size() || AllZero(bytes, pos + nRecord)) {
                run.tailCut = true;
                break;
            }
            return Damaged(Problem::DamagedInside);
        }
        const char type = bytes[pos + 4];
        Reader in(bytes.data() + pos + 5, nLength);
        bool bOk = false;
        switch (type) {
        case 'S':
            // A second start record is refused before it can overwrite the first.
            bOk = !bStarted && DecodeStart(in, &run);
            bStarted = true;
            break;
        case 'B':
            bOk = bStarted && run.end == End::None && !run.undone && DecodeBatch(in, &run);
            break;
        case 'E':
            bOk = bStarted && !run.entries.empty() && run.end == End::None && !run.undone &&
                  DecodeEnd(in, &run);
            break;
        case 'U':
            // No end record is asked for, so a run that broke off can be marked undone; after
            // this, no further record is accepted.
            bOk = bStarted && !run.entries.empty() && !run.undone && DecodeUndone(in, &run);
            break;
        default:
            break;
        }
        if (!bOk) {
            return Damaged(Problem::Senseless);
        }
        pos += nRecord;
    }
    if (!bStarted || run.entries.empty()) {
        // The first batch is on disk before the journal takes its name, so a journal without
        // one was never written by a run.
        return Damaged(Problem::NoFiles);
    }
    result.status = Status::Ok;
    return result;
}

} // namespace tolvane::journal
