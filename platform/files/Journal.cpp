#include "platform/files/Journal.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::journal {

namespace {

constexpr char kMagic[8] = {'T', 'O', 'L', 'V', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 16;
constexpr size_t kFrameSize = 9; // length, type, checksum
constexpr const char* kFileName = "last-run.journal";
constexpr const char* kTempPrefix = "last-run.journal.new-";
// A journal of a million files is some 50 MB; anything far beyond is not one of ours.
constexpr std::uint64_t kLargestJournal = 1ull << 30;

bool g_bEnabled = true;

std::uint32_t Crc(const char* p, size_t n) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GB at a time; a record is far smaller.
    return static_cast<std::uint32_t>(
        crc32(crc, reinterpret_cast<const Bytef*>(p), static_cast<uInt>(n)));
}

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
    Put<std::uint32_t>(record, Crc(record.data(), record.size()));
    return record;
}

// Reads the fields of one payload, refusing to run past its end.
class Reader {
public:
    Reader(const char* p, size_t n) : m_p(p), m_n(n) {}
    template <class T> bool Get(T* pValue) {
        if (m_n - m_i < sizeof(T)) {
            return false;
        }
        std::uint64_t value = 0;
        for (size_t i = 0; i < sizeof(T); ++i) {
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

// A name as a file may carry it: not empty, no "/" and no zero byte.
bool IsFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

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
    for (std::uint32_t i = 0; i < n; ++i) {
        Entry entry;
        if (!in.Get(&entry.inode) || !in.GetText(&entry.oldName, true) ||
            !in.GetText(&entry.wantedName, true) || !IsFileName(entry.oldName) ||
            !IsFileName(entry.wantedName)) {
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
    pRun->undone = in.Get(&time) && in.Get(&back) && in.Get(&failed) && in.AtEnd();
    return pRun->undone;
}

ReadResult Damaged(const std::string& why) {
    ReadResult result;
    result.status = Status::Damaged;
    result.why = why;
    return result;
}

bool AllZero(const std::string& bytes, size_t from) {
    return bytes.find_first_not_of('\0', from) == std::string::npos;
}

std::string Reason(int err) {
    const char* psz = ::strerrordesc_np(err);
    return psz ? std::string(psz) : "error " + std::to_string(err);
}

std::string Folder(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Whether a folder can hold the journal for this user alone: a folder of its own, which no one
// else may change.
std::string FolderProblem(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        return folder + ": " + Reason(errno);
    }
    if (!S_ISDIR(st.st_mode)) {
        return folder + " is not a folder";
    }
    if (st.st_uid != ::geteuid()) {
        return folder + " belongs to another user";
    }
    if ((st.st_mode & 022) != 0) {
        return folder + " may be changed by other users";
    }
    return {};
}

// What is wrong with an open journal file for this user, or nothing.
std::string FileProblem(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return Reason(errno);
    }
    if (!S_ISREG(st.st_mode)) {
        return "it is not a plain file";
    }
    if (st.st_uid != ::geteuid()) {
        return "it belongs to another user";
    }
    if ((st.st_mode & 077) != 0) {
        return "other users may read or change it";
    }
    if (static_cast<std::uint64_t>(st.st_size) > kLargestJournal) {
        return "it is far too large";
    }
    return {};
}

bool ReadAll(int fd, std::string* pBytes) {
    pBytes->clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return true;
        }
        pBytes->append(chunk, static_cast<size_t>(n));
        if (pBytes->size() > kLargestJournal) {
            errno = EFBIG;
            return false;
        }
    }
}

bool WriteAllAt(int fd, const std::string& bytes, std::uint64_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Whether the file holds these bytes at offset: a write the disk accepted only in part (a full
// disk, a quota) shows here if nowhere else.
bool HoldsAt(int fd, const std::string& bytes, std::uint64_t offset) {
    std::string back(bytes.size(), '\0');
    size_t done = 0;
    while (done < back.size()) {
        ssize_t n =
            ::pread(fd, back.data() + done, back.size() - done, static_cast<off_t>(offset + done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    if (back != bytes) {
        errno = EIO;
        return false;
    }
    return true;
}

// Makes the folder and those above it, each new one 0700 as the state folder's rules ask.
bool MakeFolders(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            return true;
        }
        errno = ENOTDIR;
        return false;
    }
    if (errno != ENOENT) {
        return false;
    }
    std::string parent = Folder(folder);
    if (parent != folder && !MakeFolders(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Files left beside the journal by a writer that died before its first batch was on disk.
void RemoveDeadTemporaries(const std::string& folder) {
    DIR* pDir = ::opendir(folder.c_str());
    if (!pDir) {
        return;
    }
    const size_t nPrefix = std::strlen(kTempPrefix);
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (std::strncmp(pEntry->d_name, kTempPrefix, nPrefix) != 0) {
            continue;
        }
        long pid = std::strtol(pEntry->d_name + nPrefix, nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(pDir), pEntry->d_name, 0);
        }
    }
    ::closedir(pDir);
}

// Opens the journal for adding a record and checks it as Read does. -1 with the reason set
// when it cannot be used.
int OpenChecked(const std::string& path, ReadResult* pResult) {
    std::string problem = FolderProblem(Folder(path));
    if (!problem.empty()) {
        pResult->status = Status::Foreign;
        pResult->why = problem;
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        pResult->status = errno == ENOENT ? Status::Missing : Status::Unreadable;
        pResult->why = Reason(errno);
        return -1;
    }
    problem = FileProblem(fd);
    std::string bytes;
    if (problem.empty() && !ReadAll(fd, &bytes)) {
        problem = Reason(errno);
    }
    if (!problem.empty()) {
        ::close(fd);
        pResult->status = Status::Foreign;
        pResult->why = problem;
        return -1;
    }
    *pResult = Parse(bytes);
    if (pResult->status != Status::Ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool AppendChecked(int fd, const std::string& record, std::string* pError) {
    struct stat st;
    bool bOk = ::fstat(fd, &st) == 0;
    const auto offset = static_cast<std::uint64_t>(st.st_size);
    bOk = bOk && WriteAllAt(fd, record, offset) && ::fdatasync(fd) == 0 &&
          HoldsAt(fd, record, offset);
    if (!bOk && pError) {
        *pError = Reason(errno);
    }
    ::close(fd);
    return bOk;
}

} // namespace

std::string StateFolder() {
    std::string base;
    const char* pszState = std::getenv("XDG_STATE_HOME");
    if (pszState && *pszState == '/') {
        base = pszState;
    } else {
        const char* pszHome = std::getenv("HOME");
        base = std::string(pszHome ? pszHome : "") + "/.local/state";
    }
    return base + "/tolvane";
}

std::string JournalPath() {
    return StateFolder() + "/" + kFileName;
}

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
    m_bytes.assign(kBatchHead, '\0');
    m_nFiles = 0;
    m_bFramed = false;
}

void Batch::Add(std::uint64_t inode, const std::string& oldName, const std::string& wantedName) {
    if (m_bFramed) {
        return;
    }
    const size_t at = m_bytes.size();
    const size_t nOld = std::min<size_t>(oldName.size(), 0xFFFF);
    const size_t nWanted = std::min<size_t>(wantedName.size(), 0xFFFF);
    if (m_bytes.capacity() < at + 12 + nOld + nWanted) {
        m_bytes.reserve(2 * m_bytes.capacity() + 12 + nOld + nWanted);
    }
    m_bytes.resize(at + 12 + nOld + nWanted);
    char* p = m_bytes.data() + at;
    p = PutAt(p, inode);
    p = PutAt(p, static_cast<std::uint16_t>(nOld));
    std::memcpy(p, oldName.data(), nOld);
    p = PutAt(p + nOld, static_cast<std::uint16_t>(nWanted));
    std::memcpy(p, wantedName.data(), nWanted);
    ++m_nFiles;
}

const std::string& Batch::Record() {
    if (m_bFramed) {
        return m_bytes;
    }
    m_bFramed = true;
    char* p = m_bytes.data();
    p = PutAt(p, static_cast<std::uint32_t>(m_bytes.size() - 5));
    *p++ = 'B';
    PutAt(p, m_nFiles);
    const std::uint32_t crc = Crc(m_bytes.data(), m_bytes.size());
    m_bytes.resize(m_bytes.size() + 4);
    PutAt(m_bytes.data() + m_bytes.size() - 4, crc);
    return m_bytes;
}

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
        return Damaged("it is not a journal of this program");
    }
    if (bytes.compare(0, kHeaderSize, EncodeHeader()) != 0) {
        return Damaged("it is of another version, or its header is damaged");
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
            run.tailCut = true;
            break;
        }
        const size_t nRecord = kFrameSize + nLength;
        std::uint32_t stored = 0;
        Reader(bytes.data() + pos + nRecord - 4, 4).Get(&stored);
        if (stored != Crc(bytes.data() + pos, nRecord - 4)) {
            if (pos + nRecord == bytes.size() || AllZero(bytes, pos + nRecord)) {
                run.tailCut = true;
                break;
            }
            return Damaged("a record in its middle is damaged");
        }
        const char type = bytes[pos + 4];
        Reader in(bytes.data() + pos + 5, nLength);
        bool bOk = false;
        switch (type) {
        case 'S':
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
            bOk = bStarted && !run.entries.empty() && !run.undone && DecodeUndone(in, &run);
            break;
        default:
            break;
        }
        if (!bOk) {
            return Damaged("its records do not make sense");
        }
        pos += nRecord;
    }
    if (!bStarted || run.entries.empty()) {
        // The first batch is on disk before the journal takes its name, so a journal without
        // one was never written by a run.
        return Damaged("it holds no file of a run");
    }
    result.status = Status::Ok;
    return result;
}

ReadResult Read(const std::string& path) {
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        result.status = err == ENOENT || err == ENOTDIR ? Status::Missing
                        : err == ELOOP                  ? Status::Foreign
                                                        : Status::Unreadable;
        result.why = err == ELOOP ? std::string("it is a symbolic link") : Reason(err);
        return result;
    }
    std::string problem = FolderProblem(Folder(path));
    if (problem.empty()) {
        problem = FileProblem(fd);
    }
    if (!problem.empty()) {
        ::close(fd);
        result.status = Status::Foreign;
        result.why = problem;
        return result;
    }
    std::string bytes;
    bool bRead = ReadAll(fd, &bytes);
    const int err = errno;
    ::close(fd);
    if (!bRead) {
        result.status = Status::Unreadable;
        result.why = Reason(err);
        return result;
    }
    return Parse(bytes);
}

Writer::~Writer() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void Writer::Begin(const Run& start) {
    m_path = JournalPath();
    m_pending = EncodeHeader() + EncodeStart(start);
}

bool Writer::Fail(const std::string& what, int err) {
    m_error = what + ": " + Reason(err);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        Remove(m_path);
    }
    return false;
}

bool Writer::Append(const std::string& bytes) {
    // Every count of pwrite is checked and the disk has to confirm the data; reading it back,
    // as the first batch is, would only read the page cache again.
    if (!WriteAllAt(m_fd, bytes, m_size) || ::fdatasync(m_fd) != 0) {
        return Fail("the journal " + m_path + " could not be written", errno);
    }
    m_size += bytes.size();
    return true;
}

bool Writer::WriteBatch(const std::vector<Entry>& entries) {
    Batch batch;
    for (const Entry& entry : entries) {
        batch.Add(entry.inode, entry.oldName, entry.wantedName);
    }
    return WriteBatch(batch);
}

bool Writer::WriteBatch(Batch& batch) {
    if (m_fd >= 0) {
        return Append(batch.Record());
    }
    return WriteFirst(batch.Record());
}

bool Writer::WriteFirst(const std::string& batchRecord) {
    if (m_pending.empty()) {
        return false; // a writer that failed once stays failed
    }
    const std::string folder = Folder(m_path);
    if (!MakeFolders(folder)) {
        m_pending.clear();
        return Fail("the folder " + folder + " cannot be made", errno);
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700); // ours, but open to others: made private again
    }
    std::string problem = FolderProblem(folder);
    if (!problem.empty()) {
        m_pending.clear();
        m_error = "the journal cannot be kept safe: " + problem;
        return false;
    }
    RemoveDeadTemporaries(folder);

    // The new journal is written aside and takes the journal's name only once its first batch
    // is on disk: until then the last run's journal stays whole.
    const std::string temp = folder + "/" + kTempPrefix + std::to_string(::getpid());
    ::unlink(temp.c_str());
    // From here on the renames of this run will begin whatever happens to its journal: the
    // journal of the run before no longer describes the last one, and goes when this one fails.
    int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int err = errno;
        m_pending.clear();
        Remove(m_path);
        m_error = "the journal cannot be made in " + folder + ": " + Reason(err);
        return false;
    }
    const std::string bytes = m_pending + batchRecord;
    m_pending.clear();
    bool bOk = WriteAllAt(fd, bytes, 0) && ::fdatasync(fd) == 0 && HoldsAt(fd, bytes, 0) &&
               ::rename(temp.c_str(), m_path.c_str()) == 0;
    const int err = errno;
    if (bOk) {
        // The new name is on disk too, before the first rename.
        int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dirFd >= 0) {
            ::fsync(dirFd);
            ::close(dirFd);
        }
    } else {
        ::close(fd);
        ::unlink(temp.c_str());
        Remove(m_path);
        m_error = "the journal cannot be written in " + folder + ": " + Reason(err);
        return false;
    }
    m_fd = fd;
    m_size = bytes.size();
    return true;
}

bool Writer::WriteEnd(End how, std::uint32_t attempted) {
    if (m_fd < 0) {
        return false;
    }
    // Not waited for: the end is in the file once written, whatever becomes of the program, and
    // only a power cut could lose it, after which the run asks to be taken back, which is safe.
    const std::string record = EncodeEnd(how, attempted);
    bool bOk = WriteAllAt(m_fd, record, m_size) ||
               Fail("the journal " + m_path + " could not be written", errno);
    m_size += bOk ? record.size() : 0;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return bOk;
}

bool AppendEnd(const std::string& path, End how, std::uint32_t attempted, std::string* pError) {
    ReadResult result;
    int fd = OpenChecked(path, &result);
    if (fd < 0 || result.run.end != End::None) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (pError) {
            *pError = result.why.empty() ? "the run has ended already" : result.why;
        }
        return false;
    }
    return AppendChecked(fd, EncodeEnd(how, attempted), pError);
}

bool AppendUndone(const std::string& path, std::uint32_t back, std::uint32_t failed,
                  std::string* pError) {
    ReadResult result;
    int fd = OpenChecked(path, &result);
    if (fd < 0 || result.run.undone) {
        if (fd >= 0) {
            ::close(fd);
        }
        if (pError) {
            *pError = result.why.empty() ? "the run was taken back already" : result.why;
        }
        return false;
    }
    return AppendChecked(
        fd, EncodeUndone(static_cast<std::int64_t>(std::time(nullptr)), back, failed), pError);
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

void SetEnabled(bool bEnabled) {
    g_bEnabled = bEnabled;
}

bool IsEnabled() {
    return g_bEnabled;
}

} // namespace tolvane::journal
