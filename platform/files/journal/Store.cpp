#include "platform/files/journal/Store.h"

#include "platform/files/ErrorText.h"
#include "platform/files/UserHomes.h"
#include "platform/files/journal/StoreFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace tolvane::journal {

namespace {

constexpr const char* kLockName = "lock";
constexpr const char* kBeside = ".new";
constexpr const char* kAside = ".damaged";
constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kRunSuffix = ".journal";
constexpr std::size_t kStartDigits = 20;
constexpr std::string_view kUnjournaledPrefix = "unjournaled-";

std::string InFolder(const std::string& folder, std::string_view name) {
    return folder + PathSeparator() + std::string(name);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of(PathSeparators());
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes the folder and those above it, each new one the user's alone as the state folder's
// rules ask.
std::error_code MakeFolders(const std::string& folder) {
    const std::error_code there = FolderAt(folder);
    if (!there || there != std::errc::no_such_file_or_directory) {
        return there;
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder) {
        if (const std::error_code above = MakeFolders(parent)) {
            return above;
        }
    }
    const std::error_code made = MakeOneFolder(folder);
    return made == std::errc::file_exists ? std::error_code() : made;
}

// Whether the file holds these bytes at offset: a write the disk accepted only in part (a full
// disk, a quota) shows here if nowhere else.
std::error_code HoldsAt(int fd, const std::string& bytes, std::uint64_t offset) {
    std::string back(bytes.size(), '\0');
    if (const std::error_code read = ReadAllAt(fd, back.data(), back.size(), offset)) {
        return read;
    }
    return back == bytes ? std::error_code() : std::make_error_code(std::errc::io_error);
}

// The first of the steps that failed, or nothing: each step runs only after those before it
// went well.
template <class... Steps> std::error_code InTurn(Steps... steps) {
    std::error_code error;
    ((error = error ? error : steps()), ...);
    return error;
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

// Calls visit with every name in the state folder, and the folder open for calls on its
// entries. An error when the folder is there but cannot be read.
template <class Visit> std::error_code ForEachStateName(const std::string& folder, Visit visit) {
    const std::error_code error = ForEachName(folder, visit);
    return error == std::errc::no_such_file_or_directory ? std::error_code() : error;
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

// Opens a journal for reading (and for adding to, with OpenAs::ReadWrite) after the checks of
// its folder and of the file itself; the error (StatusOf tells its status) when it cannot be
// trusted or opened.
Expected<UniqueFd> OpenChecked(const std::string& path, OpenAs how) {
    UniqueFd fd;
    if (const std::error_code opened = OpenFile(path, how, &fd)) {
        return opened == std::errc::too_many_symbolic_link_levels
                   ? Error(JournalError::Foreign, "it is a symbolic link")
                   : Error(opened, ReasonText(opened));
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
    explicit FileBytes(int fd) : m_fd(fd) { m_error = SizeOf(fd, &m_size); }
    std::uint64_t size() const { return m_size; }
    ReadAt reader() {
        return [this](std::uint64_t offset, std::size_t n, char* pOut) {
            m_error = ReadAllAt(m_fd, pOut, n, offset);
            return !m_error;
        };
    }
    // Checks a status Parse or Summarize gave against the reads: Unreadable when one failed.
    template <class Result> Result Checked(Result result) const {
        if (m_error) {
            result = Result();
            result.status = Status::Unreadable;
            result.error = Error(m_error, ReasonText(m_error));
        }
        return result;
    }

private:
    int m_fd;
    std::uint64_t m_size = 0;
    std::error_code m_error;
};

template <class Result, class Read> Result ReadChecked(const std::string& path, Read read) {
    const Expected<UniqueFd> fd = OpenChecked(path, OpenAs::Read);
    if (!fd) {
        return Unopened<Result>(fd.error());
    }
    FileBytes bytes(fd->get());
    return bytes.Checked(read(bytes.size(), bytes.reader()));
}

// The lock file of the runs.
std::string LockPath() {
    return InFolder(ProgramStateFolder(), kLockName);
}

// What keeps the lock file at path from being trusted (FileProblem), or nothing.
std::string LockFileProblem(const std::string& path) {
    UniqueFd fd;
    if (const std::error_code opened = OpenFile(path, OpenAs::Read, &fd)) {
        return ReasonText(opened);
    }
    return FileProblem(fd.get());
}

// One switch for the whole process, set and asked through the two functions below. The functions
// here that write do not look at it, so a caller has to ask IsEnabled first.
bool g_bEnabled = true;

} // namespace

void SetEnabled(bool bEnabled) {
    g_bEnabled = bEnabled;
}

bool IsEnabled() {
    return g_bEnabled;
}

std::string StateFolder() {
    return ProgramStateFolder();
}

tolvane::Status MakeStateFolder() {
    const std::string folder = StateFolder();
    if (const std::error_code error = MakeFolders(folder)) {
        return Error(error, "the folder " + folder + " cannot be made: " + ReasonText(error));
    }
    MakePrivate(folder); // ours, but open to others: made private again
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
    const std::string path = InFolder(folder, name);
    // Empty: a new name in the folder and an inode, no data block to find on a full disk.
    UniqueFd fd;
    const std::error_code made = OpenFile(path, OpenAs::CreateEmpty, &fd);
    if (made && made != std::errc::file_exists) {
        return Error(made, "the mark " + path + " cannot be made: " + ReasonText(made));
    }
    SyncFolder(folder);
    // Only the newest mark says anything; the others go once this one is on disk.
    std::vector<std::pair<std::int64_t, std::string>> marks;
    ForEachStateName(folder, [&](int, const char* pszName) {
        std::int64_t ns = 0;
        if (ParseUnjournaledName(pszName, &ns)) {
            marks.emplace_back(ns, pszName);
        }
    });
    std::sort(marks.begin(), marks.end());
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        RemoveFile(InFolder(folder, marks[i].second));
    }
    return {};
}

std::optional<std::int64_t> UnjournaledSince() {
    std::optional<std::int64_t> newest;
    ForEachStateName(StateFolder(), [&](int, const char* pszName) {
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
    const std::error_code error = ForEachStateName(folder, [&](int dirFd, const char* pszName) {
        JournalEntry entry;
        if (!ParseRunFileName(pszName, &entry.startNs, &entry.token)) {
            return;
        }
        entry.size = SizeAt(dirFd, pszName);
        entry.name = pszName;
        entry.path = InFolder(folder, entry.name);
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
        const std::error_code removed = RemoveFile(journal.path);
        if (removed && removed != std::errc::no_such_file_or_directory && !error) {
            error = removed;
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
        const std::error_code moved = MoveNoReplace(path, aside);
        if (!moved) {
            if (pNewPath) {
                *pNewPath = aside;
            }
            return {};
        }
        if (moved != std::errc::file_exists) {
            return moved;
        }
    }
    return std::make_error_code(std::errc::file_exists);
}

RunLock::RunLock() {
    m_error = MakeStateFolder();
    if (m_error) {
        return;
    }
    const std::string path = LockPath();
    Expected<FileLock> lock = FileLock::Take(path);
    const bool bBusy = !lock && lock.error().code == std::errc::resource_unavailable_try_again;
    if (!lock && !bBusy) {
        m_error = lock.error();
        return;
    }
    // A lock file that is not the user's own plain file is not used, held by another or not.
    const std::string problem = LockFileProblem(path);
    if (!problem.empty()) {
        m_error =
            Error(JournalError::Foreign, "the lock " + path + " cannot be trusted: " + problem);
        return;
    }
    if (bBusy) {
        m_error = Error(JournalError::Busy, "another window is renaming or undoing right now");
        return;
    }
    m_lock = std::move(*lock);
}

RunLock::~RunLock() {
    Release();
}

RunLock::RunLock(RunLock&& other) noexcept {
    *this = std::move(other);
}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
    if (this != &other) {
        m_lock = std::move(other.m_lock); // the lock held before goes with its file
        m_error = std::move(other.m_error);
    }
    return *this;
}

void RunLock::Release() {
    m_lock.Release();
}

bool IsLockTakenNow() {
    return FileLock::IsTaken(LockPath()); // no lock file: nobody has ever held it here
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
    m_path = InFolder(StateFolder(), RunFileName(start.startNs, start.token));
    m_pending = EncodeHeader() + EncodeStart(start);
    m_total = start.total;
    m_largest = LargestJournal(start.total, start.folder.size());
    return {};
}

tolvane::Status Writer::Fail(const std::string& what, std::error_code error) {
    m_bFailed = true;
    m_pending.clear();
    m_fd.reset();
    RemoveOwn();
    return Said(Error(error, what + ": " + ReasonText(error)));
}

tolvane::Status Writer::Append(const std::string& record, bool bSync) {
    // Every count of a write is checked and the disk has to confirm the data; reading it back,
    // as the first batch is, would only read the page cache again.
    const std::error_code error =
        InTurn([&] { return WriteAllAt(m_fd.get(), record, m_size); },
               [&] { return bSync ? SyncData(m_fd.get()) : std::error_code(); });
    if (error) {
        return Fail("the journal " + m_path + " could not be written", error);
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
    const std::error_code error =
        InTurn([&] { return WriteAllAt(m_fd.get(), last, rest); },
               [&] { return WriteAllAt(m_fd.get(), record.Head(), m_size); },
               [&] { return bSync ? SyncData(m_fd.get()) : std::error_code(); });
    if (error) {
        return Fail("the journal " + m_path + " could not be written", error);
    }
    m_size = rest + last.size();
    m_bPartsOut = false;
    return {};
}

tolvane::Status Writer::PartsLeft(const GrowingRecord& record) {
    // The parts on disk would be taken for a record cut short, and the next record would be
    // written over them: the journal cannot go on.
    if (record.IsInParts()) {
        return Fail("the journal " + m_path + " was given a record it cannot hold",
                    std::make_error_code(std::errc::invalid_argument));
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
    if (const std::error_code error =
            WriteAllAt(m_fd.get(), record.Part(), m_size + record.TakenBytes())) {
        return Fail("the journal " + m_path + " could not be written", error);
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
    ForEachStateName(folder, [](int dirFd, const char* pszName) {
        if (IsBeside(pszName)) {
            RemoveAt(dirFd, pszName);
        }
    });
    const std::string beside = m_path + kBeside;
    UniqueFd fd;
    if (const std::error_code made = OpenFile(beside, OpenAs::CreateNew, &fd)) {
        return Fail("the journal cannot be made in " + folder, made);
    }
    const std::string bytes = m_pending + batchRecord;
    m_pending.clear();
    const std::error_code error = InTurn(
        [&] { return WriteAllAt(fd.get(), bytes, 0); }, [&] { return SyncData(fd.get()); },
        [&] { return HoldsAt(fd.get(), bytes, 0); }, [&] { return MoveNoReplace(beside, m_path); });
    if (error) {
        fd.reset();
        RemoveFile(beside);
        return Fail("the journal cannot be written in " + folder, error);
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
    const std::error_code removed = RemoveFile(m_path);
    if (removed && removed != std::errc::no_such_file_or_directory) {
        return removed;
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
    Expected<UniqueFd> fd = OpenChecked(path, OpenAs::ReadWrite);
    if (!fd) {
        return Unopened<ReadResult>(fd.error());
    }
    FileBytes bytes(fd->get());
    ReadResult result = bytes.Checked(Parse(bytes.size(), bytes.reader()));
    FileKey key;
    if (result.status != Status::Ok || KeyOf(fd->get(), &key)) {
        return result;
    }
    m_fd = std::move(*fd);
    m_key = key;
    m_start = result.run.start;
    m_nFiles = static_cast<std::uint32_t>(result.run.size());
    m_end = 0;
    return result;
}

bool JournalFile::IsStillNamed() const {
    FileKey named;
    return !KeyAt(m_path, &named) && named == m_key;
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
    if (!m_fd || !IsStillNamed()) {
        return Refuse(JournalError::Replaced, "another file has taken its name since it was read");
    }
    if (const std::error_code error = WriteAllAt(m_fd.get(), record, m_end)) {
        return Refuse(error, ReasonText(error));
    }
    m_end += record.size();
    return {};
}

tolvane::Status JournalFile::Append(const std::string& record, bool bEnd) {
    if (!m_fd) {
        return Refuse(std::make_error_code(std::errc::bad_file_descriptor), "it is not open");
    }
    if (!IsStillNamed()) {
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
        return Refuse(std::make_error_code(std::errc::io_error), now.error.words);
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
    const std::uint64_t after = at + record.size();
    const std::error_code error = InTurn(
        [&] { return WriteAllAt(m_fd.get(), record, at); },
        [&] { return bytes.size() > after ? Truncate(m_fd.get(), after) : std::error_code(); },
        [&] { return SyncData(m_fd.get()); }, [&] { return HoldsAt(m_fd.get(), record, at); });
    if (error) {
        return Refuse(error, ReasonText(error));
    }
    m_end = at + record.size();
    m_nFiles = static_cast<std::uint32_t>(now.run.size());
    m_error = {};
    return {};
}

} // namespace tolvane::journal
