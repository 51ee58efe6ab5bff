#include "platform/files/journal/Store.h"

#include "platform/files/FolderReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::journal {

namespace {

constexpr const char* kLockName = "lock";
constexpr const char* kBeside = ".new";
constexpr const char* kAside = ".damaged";
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kRunSuffix = ".journal";
constexpr std::size_t kStartDigits = 20;
constexpr std::string_view kUnjournaledPrefix = "unjournaled-";

std::error_code Errno(int err) {
    return std::error_code(err, std::generic_category());
}

std::string Reason(int err) {
    const char* psz = ::strerrordesc_np(err);
    return psz ? std::string(psz) : "error " + std::to_string(err);
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether a folder can hold the journals for this user alone: a folder of its own, which no
// one else may change.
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
    return {};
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
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAllAt(int fd, std::string_view bytes, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done,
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
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAllAt(int fd, char* p, std::size_t n, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            if (got == 0) {
                errno = EIO; // shorter than it was a moment ago
            }
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Whether the file holds these bytes at offset: a write the disk accepted only in part (a full
// disk, a quota) shows here if nowhere else.
bool HoldsAt(int fd, const std::string& bytes, std::uint64_t offset) {
    std::string back(bytes.size(), '\0');
    if (!ReadAllAt(fd, back.data(), back.size(), offset)) {
        return false;
    }
    if (back != bytes) {
        errno = EIO;
        return false;
    }
    return true;
}

// Gives the file at from the name to, never over anything: the kernel's rename that refuses to
// replace, or a second link and the first one gone where the file system lacks that rename.
bool MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    ::unlink(from.c_str());
    return true;
}

void SyncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) {
        ::fsync(fd.get());
    }
}

bool IsBeside(std::string_view name) {
    return name.size() > kRunPrefix.size() + kRunSuffix.size() + std::strlen(kBeside) &&
           name.substr(0, kRunPrefix.size()) == kRunPrefix &&
           name.ends_with(std::string(kRunSuffix) + kBeside);
}

// The digits of a time as names carry it; false unless they are kStartDigits digits of a time
// that is not negative.
bool ParseTime(std::string_view digits, std::int64_t* pNs) {
    if (digits.size() != kStartDigits) {
        return false;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || value > (UINT64_MAX - 9) / 10) {
            return false;
        }
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > static_cast<std::uint64_t>(INT64_MAX)) {
        return false;
    }
    *pNs = static_cast<std::int64_t>(value);
    return true;
}

std::string TimeDigits(std::int64_t ns) {
    char digits[kStartDigits + 1];
    std::snprintf(digits, sizeof digits, "%020lld", static_cast<long long>(ns));
    return digits;
}

// The time in a name MarkUnjournaled makes; false for any other name.
bool ParseUnjournaledName(std::string_view name, std::int64_t* pNs) {
    return name.starts_with(kUnjournaledPrefix) &&
           ParseTime(name.substr(kUnjournaledPrefix.size()), pNs);
}

// The start time and token in a name RunFileName makes; false for any other name.
bool ParseRunFileName(std::string_view name, std::int64_t* pStartNs, std::string* pToken) {
    const std::size_t nLength =
        kRunPrefix.size() + kStartDigits + 1 + 2 * kTokenBytes + kRunSuffix.size();
    if (name.size() != nLength || !name.starts_with(kRunPrefix) || !name.ends_with(kRunSuffix) ||
        name[kRunPrefix.size() + kStartDigits] != '-') {
        return false;
    }
    const std::string_view digits = name.substr(kRunPrefix.size(), kStartDigits);
    const std::string_view token =
        name.substr(kRunPrefix.size() + kStartDigits + 1, 2 * kTokenBytes);
    if (!ParseTime(digits, pStartNs) || !IsRunToken(token)) {
        return false;
    }
    pToken->assign(token);
    return true;
}

// Calls visit with every name in the state folder, through the one folder reader, and the
// folder open for calls relative to it. An error when the folder is there but cannot be read.
template <class Visit> std::error_code ForEachName(const std::string& folder, Visit visit) {
    const Expected<UniqueFd> fd = OpenFolder(folder.c_str());
    if (!fd) {
        const std::error_code opened = fd.error().code;
        return opened == std::errc::no_such_file_or_directory ? std::error_code() : opened;
    }
    FolderReader reader(fd->get());
    while (const char* pszName = reader.Next()) {
        visit(fd->get(), pszName);
    }
    return reader.Error();
}

// What a journal that could not be opened and trusted is to its reader: missing, not the
// user's alone, or refused by the system.
Status StatusOf(const Error& error) {
    if (error.code == JournalError::Foreign) {
        return Status::Foreign;
    }
    return error.code == std::errc::no_such_file_or_directory ||
                   error.code == std::errc::not_a_directory
               ? Status::Missing
               : Status::Unreadable;
}

// Opens a journal for reading (and for adding to, with O_RDWR) after the checks of its folder
// and of the file itself; the error (StatusOf tells its status) when it cannot be trusted or
// opened.
Expected<UniqueFd> OpenChecked(const std::string& path, int flags) {
    UniqueFd fd(::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        const int err = errno;
        return err == ELOOP ? Error(JournalError::Foreign, "it is a symbolic link")
                            : Error(Errno(err), Reason(err));
    }
    std::string problem = FolderProblem(FolderOf(path));
    if (problem.empty()) {
        problem = FileProblem(fd.get());
    }
    if (!problem.empty()) {
        return Error(JournalError::Foreign, problem);
    }
    return fd;
}

// A result of a journal that could not be opened and trusted.
template <class Result> Result Unopened(Error error) {
    Result result;
    result.status = StatusOf(error);
    result.error = std::move(error);
    return result;
}

// A journal read through an open file, a record at a time: what Parse and Summarize need, and
// the error of a read that failed, which makes the journal Unreadable, not Damaged.
class FileBytes {
public:
    explicit FileBytes(int fd) : m_fd(fd) {
        struct stat st;
        if (::fstat(fd, &st) != 0) {
            m_err = errno;
        } else {
            m_size = static_cast<std::uint64_t>(st.st_size);
        }
    }
    std::uint64_t size() const { return m_size; }
    ReadAt reader() {
        return [this](std::uint64_t offset, std::size_t n, char* pOut) {
            if (!ReadAllAt(m_fd, pOut, n, offset)) {
                m_err = errno;
                return false;
            }
            return true;
        };
    }
    // Checks a status Parse or Summarize gave against the reads: Unreadable when one failed.
    template <class Result> Result Checked(Result result) const {
        if (m_err != 0) {
            result = Result();
            result.status = Status::Unreadable;
            result.error = Error(Errno(m_err), Reason(m_err));
        }
        return result;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
    int m_err = 0;
};

template <class Result, class Read> Result ReadChecked(const std::string& path, Read read) {
    const Expected<UniqueFd> fd = OpenChecked(path, O_RDONLY);
    if (!fd) {
        return Unopened<Result>(fd.error());
    }
    FileBytes bytes(fd->get());
    return bytes.Checked(read(bytes.size(), bytes.reader()));
}

bool g_bEnabled = true;

} // namespace

void SetEnabled(bool bEnabled) {
    g_bEnabled = bEnabled;
}

bool IsEnabled() {
    return g_bEnabled;
}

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

tolvane::Status MakeStateFolder() {
    const std::string folder = StateFolder();
    if (!MakeFolders(folder)) {
        const int err = errno;
        return Error(Errno(err), "the folder " + folder + " cannot be made: " + Reason(err));
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0) {
        ::chmod(folder.c_str(), 0700); // ours, but open to others: made private again
    }
    const std::string problem = FolderProblem(folder);
    if (!problem.empty()) {
        return Error(JournalError::Foreign, "the journal cannot be kept safe: " + problem);
    }
    return {};
}

std::string RunFileName(std::int64_t startNs, std::string_view token) {
    return std::string(kRunPrefix) + TimeDigits(startNs) + "-" + std::string(token) +
           std::string(kRunSuffix);
}

tolvane::Status MarkUnjournaled(std::int64_t timeNs) {
    if (const tolvane::Status made = MakeStateFolder()) {
        return made;
    }
    const std::string folder = StateFolder();
    const std::string name = std::string(kUnjournaledPrefix) + TimeDigits(timeNs);
    const std::string path = folder + "/" + name;
    // Empty: a new name in the folder and an inode, no data block to find on a full disk.
    const UniqueFd fd(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) {
        const int err = errno;
        return Error(Errno(err), "the mark " + path + " cannot be made: " + Reason(err));
    }
    SyncFolder(folder);
    // Only the newest mark says anything; the others go once this one is on disk.
    std::vector<std::pair<std::int64_t, std::string>> marks;
    ForEachName(folder, [&](int, const char* pszName) {
        std::int64_t ns = 0;
        if (ParseUnjournaledName(pszName, &ns)) {
            marks.emplace_back(ns, pszName);
        }
    });
    std::sort(marks.begin(), marks.end());
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        ::unlink((folder + "/" + marks[i].second).c_str());
    }
    return {};
}

std::optional<std::int64_t> UnjournaledSince() {
    std::optional<std::int64_t> newest;
    ForEachName(StateFolder(), [&](int, const char* pszName) {
        std::int64_t ns = 0;
        if (ParseUnjournaledName(pszName, &ns) && (!newest || ns > *newest)) {
            newest = ns;
        }
    });
    return newest;
}

std::vector<JournalEntry> ListJournals(std::error_code* pError) {
    const std::string folder = StateFolder();
    std::vector<JournalEntry> journals;
    const std::error_code error = ForEachName(folder, [&](int dirFd, const char* pszName) {
        JournalEntry entry;
        if (!ParseRunFileName(pszName, &entry.startNs, &entry.token)) {
            return;
        }
        struct stat st;
        entry.size = ::fstatat(dirFd, pszName, &st, AT_SYMLINK_NOFOLLOW) == 0
                         ? static_cast<std::uint64_t>(st.st_size)
                         : 0;
        entry.name = pszName;
        entry.path = folder + "/" + entry.name;
        journals.push_back(std::move(entry));
    });
    if (pError) {
        *pError = error;
    }
    // The names sort as their start times and tokens do.
    std::sort(journals.begin(), journals.end(),
              [](const JournalEntry& a, const JournalEntry& b) { return a.name > b.name; });
    return journals;
}

std::error_code PruneJournals(std::string_view keepName, const KeepLimits& limits) {
    std::error_code error;
    const std::vector<JournalEntry> journals = ListJournals(&error);
    // The newest are kept for as long as they fit both limits; from the first that does not,
    // all older ones go.
    std::uint64_t nBytes = 0;
    bool bFull = false;
    for (std::size_t i = 0; i < journals.size(); ++i) {
        const JournalEntry& journal = journals[i];
        nBytes += journal.size;
        bFull = bFull || (i > 0 && (i >= limits.journals || nBytes > limits.bytes));
        if (!bFull || journal.name == keepName) {
            continue;
        }
        if (::unlink(journal.path.c_str()) != 0 && errno != ENOENT && !error) {
            error = Errno(errno);
        }
    }
    return error;
}

ReadResult ReadJournal(const std::string& path) {
    return ReadChecked<ReadResult>(
        path, [](std::uint64_t size, const ReadAt& readAt) { return Parse(size, readAt); });
}

SummaryResult ReadSummary(const std::string& path) {
    return ReadChecked<SummaryResult>(
        path, [](std::uint64_t size, const ReadAt& readAt) { return Summarize(size, readAt); });
}

std::error_code PutAside(const std::string& path, std::string* pNewPath) {
    constexpr int kTries = 100;
    for (int i = 1; i <= kTries; ++i) {
        const std::string aside = path + kAside + (i == 1 ? "" : "-" + std::to_string(i));
        if (MoveNoReplace(path, aside)) {
            if (pNewPath) {
                *pNewPath = aside;
            }
            return {};
        }
        if (errno != EEXIST) {
            return Errno(errno);
        }
    }
    return Errno(EEXIST);
}

RunLock::RunLock() {
    m_error = MakeStateFolder();
    if (m_error) {
        return;
    }
    const std::string path = StateFolder() + "/" + kLockName;
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        const int err = errno;
        m_error = Error(Errno(err), "the lock " + path + " cannot be opened: " + Reason(err));
        return;
    }
    const std::string problem = FileProblem(fd.get());
    if (!problem.empty()) {
        m_error =
            Error(JournalError::Foreign, "the lock " + path + " cannot be trusted: " + problem);
        return;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        m_error = err == EWOULDBLOCK
                      ? Error(JournalError::Busy, "another window is renaming or undoing right now")
                      : Error(Errno(err), "the lock " + path + " cannot be taken: " + Reason(err));
        return;
    }
    m_fd = std::move(fd);
}

RunLock::~RunLock() {
    Release();
}

RunLock::RunLock(RunLock&& other) noexcept {
    *this = std::move(other);
}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        m_fd = std::move(other.m_fd); // the lock held before goes with its descriptor
        m_error = std::move(other.m_error);
    }
    return *this;
}

void RunLock::Release() {
    m_fd.reset(); // the lock goes with the last descriptor of its open file
}

bool IsLockTakenNow() {
    const std::string path = StateFolder() + "/" + kLockName;
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        return false; // no lock file: nobody has ever held it here
    }
    return ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

Writer::~Writer() = default;

tolvane::Status Writer::Said(Error error) {
    m_error = std::move(error);
    return m_error;
}

tolvane::Status Writer::FailedBefore() const {
    return Error(JournalError::Failed, m_error.words);
}

tolvane::Status Writer::Begin(const Start& start, const RunLock& lock) {
    if (!m_path.empty()) {
        return Said(
            Error(std::make_error_code(std::errc::invalid_argument), "a writer journals one run"));
    }
    if (!IsValidStart(start)) {
        return Said(Error(std::make_error_code(std::errc::invalid_argument),
                          "the run's start cannot be journaled"));
    }
    if (!lock.IsHeld()) {
        return Said(Error(JournalError::NotLocked, "the run does not hold the lock of the runs"));
    }
    m_path = StateFolder() + "/" + RunFileName(start.startNs, start.token);
    m_pending = EncodeHeader() + EncodeStart(start);
    m_total = start.total;
    m_largest = LargestJournal(start.total, start.folder.size());
    return {};
}

tolvane::Status Writer::Fail(const std::string& what, int err) {
    m_bFailed = true;
    m_pending.clear();
    m_fd.reset();
    RemoveOwn();
    return Said(Error(Errno(err), what + ": " + Reason(err)));
}

tolvane::Status Writer::Append(const std::string& record, bool bSync) {
    // Every count of pwrite is checked and the disk has to confirm the data; reading it back,
    // as the first batch is, would only read the page cache again.
    if (!WriteAllAt(m_fd.get(), record, m_size) || (bSync && ::fdatasync(m_fd.get()) != 0)) {
        return Fail("the journal " + m_path + " could not be written", errno);
    }
    m_size += record.size();
    return {};
}

template <class Record> tolvane::Status Writer::AppendGrown(Record& record, bool bSync) {
    if (!record.IsInParts()) {
        return Append(record.Record(), bSync);
    }
    // The rest first, then the real head over the first part's: the record reads whole only
    // once all of it is there.
    const std::uint64_t rest = m_size + record.TakenBytes();
    const std::string& last = record.Record();
    if (!WriteAllAt(m_fd.get(), last, rest) || !WriteAllAt(m_fd.get(), record.Head(), m_size) ||
        (bSync && ::fdatasync(m_fd.get()) != 0)) {
        return Fail("the journal " + m_path + " could not be written", errno);
    }
    m_size = rest + last.size();
    m_bPartsOut = false;
    return {};
}

tolvane::Status Writer::PartsLeft(const GrowingRecord& record) {
    // The parts on disk would be taken for a record cut short, and the next record would be
    // written over them: the journal cannot go on.
    if (record.IsInParts()) {
        return Fail("the journal " + m_path + " was given a record it cannot hold", EINVAL);
    }
    return std::make_error_code(std::errc::invalid_argument);
}

tolvane::Status Writer::WritePart(GrowingRecord& record) {
    if (m_bFailed) {
        return FailedBefore();
    }
    if (!m_fd) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (!WriteAllAt(m_fd.get(), record.Part(), m_size + record.TakenBytes())) {
        return Fail("the journal " + m_path + " could not be written", errno);
    }
    record.Taken();
    m_bPartsOut = true;
    return {};
}

tolvane::Status Writer::WriteBatchPart(Batch& batch) {
    if (!m_bFailed && batch.size() > m_total - m_nFiles) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return WritePart(batch);
}

tolvane::Status Writer::WriteResultsPart(Results& results) {
    if (!m_bFailed && (results.First() < m_nResultsFrom ||
                       results.size() > m_nFiles - std::min(m_nFiles, results.First()))) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return WritePart(results);
}

tolvane::Status Writer::WriteBatch(Batch& batch) {
    if (m_bFailed) {
        return FailedBefore();
    }
    if (m_path.empty() || batch.empty() || batch.size() > m_total - m_nFiles) {
        return PartsLeft(batch);
    }
    tolvane::Status error = m_fd ? AppendGrown(batch, true) : WriteFirst(batch.Record());
    if (!error) {
        m_nFiles += batch.size();
    }
    return error;
}

tolvane::Status Writer::WriteFirst(const std::string& batchRecord) {
    const std::string folder = FolderOf(m_path);
    if (Error error = MakeStateFolder()) {
        m_bFailed = true;
        return Said(std::move(error));
    }
    // Whatever a writer that died before its first batch left beside its journal: under the
    // lock, no other writer is at work.
    ForEachName(folder, [](int dirFd, const char* pszName) {
        if (IsBeside(pszName)) {
            ::unlinkat(dirFd, pszName, 0);
        }
    });
    const std::string beside = m_path + kBeside;
    UniqueFd fd(::open(beside.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
        return Fail("the journal cannot be made in " + folder, errno);
    }
    const std::string bytes = m_pending + batchRecord;
    m_pending.clear();
    if (!WriteAllAt(fd.get(), bytes, 0) || ::fdatasync(fd.get()) != 0 ||
        !HoldsAt(fd.get(), bytes, 0) || !MoveNoReplace(beside, m_path)) {
        const int err = errno;
        fd.reset();
        ::unlink(beside.c_str());
        return Fail("the journal cannot be written in " + folder, err);
    }
    // The new name is on disk too, before the first rename.
    SyncFolder(folder);
    m_bNamed = true;
    m_fd = std::move(fd);
    m_size = bytes.size();
    return {};
}

tolvane::Status Writer::WriteResults(Results& results) {
    if (m_bFailed) {
        return FailedBefore();
    }
    if (!m_fd || results.empty() || results.First() < m_nResultsFrom ||
        results.size() > m_nFiles - std::min(m_nFiles, results.First())) {
        return PartsLeft(results);
    }
    tolvane::Status error = AppendGrown(results, false);
    if (!error) {
        m_nResultsFrom = results.First() + results.size();
    }
    return error;
}

tolvane::Status Writer::WriteEnd(End how, std::uint32_t attempted) {
    if (m_bFailed) {
        return FailedBefore();
    }
    if (!m_fd || how == End::None) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    tolvane::Status error = Append(EncodeEnd(how, attempted), true);
    if (error) {
        return error;
    }
    m_fd.reset();
    PruneJournals(NameOf(m_path));
    return {};
}

tolvane::Status Writer::WriteMark(const Mark& mark) {
    if (m_bFailed) {
        return FailedBefore();
    }
    const std::string record = EncodeMark(mark);
    if (!m_fd || m_bPartsOut || record.empty() || mark.file >= m_nFiles) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (m_size + record.size() > m_largest) {
        return std::make_error_code(std::errc::file_too_large);
    }
    // Not waited for: it is in the system's hands before the mark is made, which is what a kill
    // of the program needs; the next batch or the end carries it to disk.
    return Append(record, false);
}

tolvane::Status Writer::Discard() {
    m_pending.clear();
    m_fd.reset();
    return RemoveOwn();
}

std::error_code Writer::RemoveOwn() {
    // The file under the journal's name is this writer's only once the writer has given it.
    if (!m_bNamed) {
        return {};
    }
    m_bNamed = false;
    if (::unlink(m_path.c_str()) != 0 && errno != ENOENT) {
        return Errno(errno);
    }
    SyncFolder(FolderOf(m_path));
    return {};
}

JournalFile::~JournalFile() = default;

void JournalFile::Close() {
    m_fd.reset();
}

ReadResult JournalFile::Open(const std::string& path) {
    Close();
    m_path = path;
    Expected<UniqueFd> fd = OpenChecked(path, O_RDWR);
    if (!fd) {
        return Unopened<ReadResult>(fd.error());
    }
    FileBytes bytes(fd->get());
    ReadResult result = bytes.Checked(Parse(bytes.size(), bytes.reader()));
    struct stat st;
    if (result.status != Status::Ok || ::fstat(fd->get(), &st) != 0) {
        return result;
    }
    m_fd = std::move(*fd);
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_start = result.run.start;
    m_nFiles = static_cast<std::uint32_t>(result.run.size());
    m_end = 0;
    return result;
}

tolvane::Status JournalFile::Refuse(std::error_code code, const std::string& why) {
    m_error = Error(code, "nothing was recorded in the journal " + m_path + ": " + why);
    return m_error;
}

tolvane::Status JournalFile::AppendEnd(End how, std::uint32_t attempted) {
    if (how == End::None) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return Append(EncodeEnd(how, attempted), true);
}

tolvane::Status JournalFile::AppendUndone(std::uint32_t back, std::uint32_t failed) {
    const UndoneRecord undone{static_cast<std::int64_t>(std::time(nullptr)), back, failed};
    return Append(EncodeUndone(undone), false);
}

tolvane::Status JournalFile::AppendWayBack(WayBackState state) {
    const std::string record = EncodeWayBack(state, static_cast<std::int64_t>(std::time(nullptr)));
    if (record.empty()) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    return Append(record, false);
}

tolvane::Status JournalFile::AppendMark(const Mark& mark) {
    const std::string record = EncodeMark(mark);
    if (record.empty() || mark.file >= m_nFiles) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    if (m_end == 0) {
        return Append(record, false); // checked whole once, then added to as it was found
    }
    if (m_end + record.size() > LargestJournal(m_start.total, m_start.folder.size())) {
        return std::make_error_code(std::errc::file_too_large);
    }
    // A way back writes one before each mark it makes: the journal is not read again for each,
    // only its name is seen to hold the very file. Not waited for, as the run's marks are.
    struct stat named;
    if (!m_fd || ::lstat(m_path.c_str(), &named) != 0 || named.st_dev != m_device ||
        named.st_ino != m_inode) {
        return Refuse(JournalError::Replaced, "another file has taken its name since it was read");
    }
    if (!WriteAllAt(m_fd.get(), record, m_end)) {
        const int err = errno;
        return Refuse(Errno(err), Reason(err));
    }
    m_end += record.size();
    return {};
}

tolvane::Status JournalFile::Append(const std::string& record, bool bEnd) {
    if (!m_fd) {
        return Refuse(Errno(EBADF), "it is not open");
    }
    struct stat named;
    if (::lstat(m_path.c_str(), &named) != 0 || named.st_dev != m_device ||
        named.st_ino != m_inode) {
        return Refuse(JournalError::Replaced, "another file has taken its name since it was read");
    }
    std::string problem = FolderProblem(FolderOf(m_path));
    if (problem.empty()) {
        problem = FileProblem(m_fd.get());
    }
    if (!problem.empty()) {
        return Refuse(JournalError::Foreign, problem);
    }
    // Read again through the same open file: whatever was added since counts.
    FileBytes bytes(m_fd.get());
    ReadResult now = bytes.Checked(Parse(bytes.size(), bytes.reader()));
    if (now.status == Status::Unreadable) {
        return Refuse(Errno(EIO), now.error.words);
    }
    if (now.status != Status::Ok) {
        return Refuse(JournalError::Damaged, now.error.words);
    }
    if (now.run.start != m_start) {
        return Refuse(JournalError::Replaced, "it holds another run than the one read");
    }
    if (bEnd && now.run.end != End::None) {
        return Refuse(JournalError::Ended, "the run has ended already");
    }
    if (now.run.undone) {
        return Refuse(JournalError::Undone, "the run was taken back already");
    }
    // After the last whole record: a record cut short at the end was never trusted, and
    // would make the new one look damaged.
    const std::uint64_t at = now.wholeBytes;
    if (at + record.size() > LargestJournal(m_start.total, m_start.folder.size())) {
        return Refuse(std::make_error_code(std::errc::file_too_large),
                      "it holds as many records as a journal may");
    }
    if (!WriteAllAt(m_fd.get(), record, at) ||
        (bytes.size() > at + record.size() &&
         ::ftruncate(m_fd.get(), static_cast<off_t>(at + record.size())) != 0) ||
        ::fdatasync(m_fd.get()) != 0 || !HoldsAt(m_fd.get(), record, at)) {
        const int err = errno;
        return Refuse(Errno(err), Reason(err));
    }
    m_end = at + record.size();
    m_nFiles = static_cast<std::uint32_t>(now.run.size());
    m_error = {};
    return {};
}

} // namespace tolvane::journal
