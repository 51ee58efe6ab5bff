#include "platform/files/JournalStore.h"

#include "platform/files/FolderReader.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/Process.h"
#include "platform/files/UserHomes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::journal {

namespace {

constexpr const char* kFileName = "last-run.journal";
constexpr const char* kTempPrefix = "last-run.journal.new-";
constexpr const char* kAsideSuffix = ".damaged";
// A journal of a million files is some 50 MB; anything far beyond is not one of ours.
constexpr std::uint64_t kLargestJournal = 1ull << 30;

bool g_bEnabled = true;

std::error_code LastError() {
    return {errno, std::generic_category()};
}

std::error_code SystemError(int err) {
    return {err, std::generic_category()};
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// Whether a folder can hold the journal for this user alone: a folder of its own, which no one
// else may change.
std::error_code FolderProblem(const std::string& folder) {
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0) {
        return LastError();
    }
    if (!S_ISDIR(st.st_mode)) {
        return Problem::NotAFolder;
    }
    if (st.st_uid != ThisUserId()) {
        return Problem::FolderOfAnotherUser;
    }
    if ((st.st_mode & 022) != 0) {
        return Problem::FolderOpenToOthers;
    }
    return {};
}

// What is wrong with an open journal file for this user, or nothing.
std::error_code FileProblem(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        return LastError();
    }
    if (!S_ISREG(st.st_mode)) {
        return Problem::NotPlainFile;
    }
    if (st.st_uid != ThisUserId()) {
        return Problem::FileOfAnotherUser;
    }
    if ((st.st_mode & 077) != 0) {
        return Problem::FileOpenToOthers;
    }
    if (static_cast<std::uint64_t>(st.st_size) > kLargestJournal) {
        return Problem::FarTooLarge;
    }
    return {};
}

// The folder's problem, or else the open file's, for a reader that is to trust neither blindly.
Fault Untrusted(const std::string& path, int fd) {
    const std::string folder = FolderOf(path);
    if (std::error_code err = FolderProblem(folder)) {
        return Fault{err, folder};
    }
    return Fault{FileProblem(fd)};
}

std::error_code ReadAll(int fd, std::string* pBytes) {
    pBytes->clear();
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (n == 0) {
            return {};
        }
        pBytes->append(chunk, static_cast<size_t>(n));
        if (pBytes->size() > kLargestJournal) {
            return SystemError(EFBIG);
        }
    }
}

std::error_code WriteAllAt(int fd, const std::string& bytes, std::uint64_t offset) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return LastError();
        }
        if (n == 0) {
            return SystemError(ENOSPC);
        }
        done += static_cast<size_t>(n);
    }
    return {};
}

std::error_code DataSync(int fd) {
    return ::fdatasync(fd) == 0 ? std::error_code() : LastError();
}

// Whether the file holds these bytes at offset: a write the disk accepted only in part (a full
// disk, a quota) shows here if nowhere else.
std::error_code HoldsAt(int fd, const std::string& bytes, std::uint64_t offset) {
    std::string back(bytes.size(), '\0');
    size_t done = 0;
    while (done < back.size()) {
        ssize_t n =
            ::pread(fd, back.data() + done, back.size() - done, static_cast<off_t>(offset + done));
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return SystemError(EIO);
        }
        done += static_cast<size_t>(n);
    }
    return back == bytes ? std::error_code() : SystemError(EIO);
}

// Writes the bytes at offset, waits for the disk and reads them back.
std::error_code WriteVerified(int fd, const std::string& bytes, std::uint64_t offset) {
    std::error_code err = WriteAllAt(fd, bytes, offset);
    if (!err) {
        err = DataSync(fd);
    }
    if (!err) {
        err = HoldsAt(fd, bytes, offset);
    }
    return err;
}

// Makes the folder and those above it, each new one 0700 as the state folder's rules ask.
std::error_code MakeFolders(const std::string& folder) {
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) {
        return S_ISDIR(st.st_mode) ? std::error_code() : SystemError(ENOTDIR);
    }
    if (errno != ENOENT) {
        return LastError();
    }
    std::string parent = FolderOf(folder);
    if (parent != folder) {
        if (std::error_code err = MakeFolders(parent)) {
            return err;
        }
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST ? std::error_code() : LastError();
}

// Files left beside the journal by a writer that died before its first batch was on disk.
void RemoveDeadTemporaries(const std::string& folder) {
    OpenedFolder opened(folder);
    if (opened.fd() < 0) {
        return;
    }
    const size_t nPrefix = std::strlen(kTempPrefix);
    FolderReader reader(opened.fd());
    while (const char* pszName = reader.Next()) {
        if (std::strncmp(pszName, kTempPrefix, nPrefix) != 0) {
            continue;
        }
        long pid = std::strtol(pszName + nPrefix, nullptr, 10);
        if (pid > 0 && !IsProcessAlive(pid)) {
            RemoveEntry(opened.fd(), pszName);
        }
    }
}

// Opens the journal for adding a record and checks it as Read does. -1 with the fault set when
// it cannot be used.
int OpenChecked(const std::string& path, ReadResult* pResult) {
    const std::string folder = FolderOf(path);
    if (std::error_code err = FolderProblem(folder)) {
        pResult->status = Status::Foreign;
        pResult->fault = Fault{err, folder};
        return -1;
    }
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        pResult->status = errno == ENOENT ? Status::Missing : Status::Unreadable;
        pResult->fault = Fault{LastError()};
        return -1;
    }
    std::error_code err = FileProblem(fd);
    std::string bytes;
    if (!err) {
        err = ReadAll(fd, &bytes);
    }
    if (err) {
        ::close(fd);
        pResult->status = Status::Foreign;
        pResult->fault = Fault{err};
        return -1;
    }
    *pResult = Parse(bytes);
    if (pResult->status != Status::Ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

Fault AppendChecked(int fd, const std::string& record) {
    struct stat st;
    std::error_code err = ::fstat(fd, &st) == 0 ? std::error_code() : LastError();
    if (!err) {
        err = WriteVerified(fd, record, static_cast<std::uint64_t>(st.st_size));
    }
    ::close(fd);
    return Fault{err};
}

// Adds the record to the journal at path unless Refused says why not for the run it holds.
template <class Refused>
Fault AppendUnless(const std::string& path, Refused refused, const std::string& record) {
    ReadResult result;
    int fd = OpenChecked(path, &result);
    if (fd < 0) {
        return result.fault;
    }
    if (std::error_code err = refused(result.run)) {
        ::close(fd);
        return Fault{err};
    }
    return AppendChecked(fd, record);
}

} // namespace

std::string StateFolder() {
    return StateHome() + "/tolvane";
}

std::string JournalPath() {
    return StateFolder() + "/" + kFileName;
}

ReadResult Read(const std::string& path) {
    ReadResult result;
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        result.status = err == ENOENT || err == ENOTDIR ? Status::Missing
                        : err == ELOOP                  ? Status::Foreign
                                                        : Status::Unreadable;
        result.fault = err == ELOOP ? Fault{Problem::SymbolicLink} : Fault{SystemError(err)};
        return result;
    }
    if (Fault fault = Untrusted(path, fd)) {
        ::close(fd);
        result.status = Status::Foreign;
        result.fault = fault;
        return result;
    }
    std::string bytes;
    std::error_code err = ReadAll(fd, &bytes);
    ::close(fd);
    if (err) {
        result.status = Status::Unreadable;
        result.fault = Fault{err};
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

std::string Writer::Folder() const {
    return FolderOf(m_path);
}

std::error_code Writer::Fail(Step step, std::error_code err) {
    m_step = step;
    m_error = err;
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        Remove(m_path);
    }
    return err;
}

std::error_code Writer::Append(const std::string& bytes) {
    // Every count of pwrite is checked and the disk has to confirm the data; reading it back,
    // as the first batch is, would only read the page cache again.
    std::error_code err = WriteAllAt(m_fd, bytes, m_size);
    if (!err) {
        err = DataSync(m_fd);
    }
    if (err) {
        return Fail(Step::Write, err);
    }
    m_size += bytes.size();
    return {};
}

std::error_code Writer::WriteBatch(const std::vector<Entry>& entries) {
    Batch batch;
    for (const Entry& entry : entries) {
        batch.Add(entry.inode, entry.oldName, entry.wantedName);
    }
    return WriteBatch(batch);
}

std::error_code Writer::WriteBatch(Batch& batch) {
    if (m_fd >= 0) {
        return Append(batch.Record());
    }
    return WriteFirst(batch.Record());
}

std::error_code Writer::WriteFirst(const std::string& batchRecord) {
    if (m_pending.empty()) {
        // A writer that failed once stays failed; one never begun has no file to write.
        return m_error ? m_error : SystemError(EBADF);
    }
    const std::string folder = Folder();
    if (std::error_code err = MakeFolders(folder)) {
        m_pending.clear();
        return Fail(Step::MakeFolder, err);
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ThisUserId() &&
        (st.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700); // ours, but open to others: made private again
    }
    if (std::error_code err = FolderProblem(folder)) {
        m_pending.clear();
        return Fail(Step::CheckFolder, err);
    }
    RemoveDeadTemporaries(folder);

    // The new journal is written aside and takes the journal's name only once its first batch
    // is on disk: until then the last run's journal stays whole.
    const std::string temp = folder + "/" + kTempPrefix + std::to_string(ThisProcessId());
    ::unlink(temp.c_str());
    // From here on the renames of this run will begin whatever happens to its journal: the
    // journal of the run before no longer describes the last one, and goes when this one fails.
    int fd = ::open(temp.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::error_code err = LastError();
        m_pending.clear();
        Remove(m_path);
        return Fail(Step::MakeFile, err);
    }
    const std::string bytes = m_pending + batchRecord;
    m_pending.clear();
    std::error_code err = WriteVerified(fd, bytes, 0);
    if (!err && ::rename(temp.c_str(), m_path.c_str()) != 0) {
        err = LastError();
    }
    if (err) {
        ::close(fd);
        ::unlink(temp.c_str());
        Remove(m_path);
        return Fail(Step::WriteFirst, err);
    }
    // The new name is on disk too, before the first rename.
    OpenedFolder opened(folder);
    if (opened.fd() >= 0) {
        ::fsync(opened.fd());
    }
    m_fd = fd;
    m_size = bytes.size();
    return {};
}

std::error_code Writer::WriteEnd(End how, std::uint32_t attempted) {
    if (m_fd < 0) {
        return SystemError(EBADF);
    }
    // Not waited for: the end is in the file once written, whatever becomes of the program, and
    // only a power cut could lose it, after which the run asks to be taken back, which is safe.
    const std::string record = EncodeEnd(how, attempted);
    std::error_code err = WriteAllAt(m_fd, record, m_size);
    if (err) {
        return Fail(Step::Write, err);
    }
    m_size += record.size();
    ::close(m_fd);
    m_fd = -1;
    return {};
}

Fault AppendEnd(const std::string& path, End how, std::uint32_t attempted) {
    return AppendUnless(
        path,
        [](const Run& run) {
            return run.end != End::None ? make_error_code(Problem::EndedAlready)
                                        : std::error_code();
        },
        EncodeEnd(how, attempted));
}

Fault AppendUndone(const std::string& path, std::uint32_t back, std::uint32_t failed) {
    return AppendUnless(
        path,
        [](const Run& run) {
            return run.undone ? make_error_code(Problem::UndoneAlready) : std::error_code();
        },
        EncodeUndone(static_cast<std::int64_t>(std::time(nullptr)), back, failed));
}

void Remove(const std::string& path) {
    ::unlink(path.c_str());
}

std::error_code PutAside(const std::string& path, std::string* pAside) {
    *pAside = path + kAsideSuffix;
    return ::rename(path.c_str(), pAside->c_str()) == 0 ? std::error_code() : LastError();
}

void SetEnabled(bool bEnabled) {
    g_bEnabled = bEnabled;
}

bool IsEnabled() {
    return g_bEnabled;
}

} // namespace tolvane::journal
