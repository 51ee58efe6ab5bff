// The journals on disk: where they live, what a writer leaves, how a new run takes its place
// beside the others, which are kept, how a journal that is cut short, damaged, of another user,
// open to others or far too large is told apart from a good one and never trusted, and how a
// record is added only to the very journal that was read.
#include "JournalSupport.h"

#include "platform/files/journal/Store.h"
#include "support/Files.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::journal;
using namespace tolvane::journal::test;
using tolvane::FileIdentity;
using tolvane::IdentityRule;
using tolvane::test::NamesIn;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedImmutable;
using tolvane::test::TempFolder;

namespace {

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteWhole(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

// The most memory the process has held so far, in kilobytes.
long PeakKilobytes() {
    struct rusage usage;
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The token of run n: runs of these tests differ in it and in their start.
std::string TokenOf(int n) {
    char token[33];
    std::snprintf(token, sizeof token, "%032x", n);
    return token;
}

class JournalStoreTest : public ::testing::Test {
protected:
    ScopedConfigHome home;
    std::string folder = home.stateHome() + "/tolvane";

    // Journals made by hand go where the writer puts its own.
    void makeFolder() {
        ::mkdir(home.stateHome().c_str(), 0700);
        ::mkdir(folder.c_str(), 0700);
    }
    std::string pathOf(const Start& start) const {
        return folder + "/" + RunFileName(start.startNs, start.token);
    }
    // A whole run of n files written as a run writes it, in batches of at most 100 with their
    // results, ended. Its path.
    std::string writeRun(int nRun, int nFiles, End end = End::Complete) {
        const Start start =
            StartOf("/photos/" + std::to_string(nRun), static_cast<std::uint32_t>(nFiles),
                    TokenOf(nRun), 1700000000000000000 + nRun);
        RunLock lock;
        EXPECT_TRUE(lock.IsHeld()) << lock.LastError().words;
        Writer writer;
        EXPECT_FALSE(writer.Begin(start, lock));
        for (int from = 0; from < nFiles; from += 100) {
            const int n = std::min(100, nFiles - from);
            Batch batch = BatchOf(FilesOf(from, n));
            EXPECT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
            Results results = ResultsOf(static_cast<std::uint32_t>(from), RenamedOf(from, n));
            EXPECT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
        }
        if (end != End::None) {
            EXPECT_FALSE(writer.WriteEnd(end, static_cast<std::uint32_t>(nFiles)))
                << writer.LastError().words;
        }
        return writer.Path();
    }
    std::vector<std::string> listed() const {
        std::vector<std::string> names;
        for (const JournalEntry& journal : ListJournals()) {
            names.push_back(journal.name);
        }
        return names;
    }
};

TEST_F(JournalStoreTest, LivesInTheStateHomeOfTheUser) {
    EXPECT_EQ(StateFolder(), folder);
    const char* pszHome = getenv("HOME");
    const std::string fallback = std::string(pszHome ? pszHome : "") + "/.local/state/tolvane";
    {
        tolvane::test::ScopedEnv unset("XDG_STATE_HOME", "");
        ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(StateFolder(), fallback);
    }
    {
        tolvane::test::ScopedEnv relative("XDG_STATE_HOME", "relative/is/not/used");
        EXPECT_EQ(StateFolder(), fallback);
    }
    EXPECT_EQ(RunFileName(1700000000123456789, kToken),
              "run-01700000000123456789-" + kToken + ".journal");
    EXPECT_EQ(RunFileName(0, kToken), "run-00000000000000000000-" + kToken + ".journal");
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 1, kToken, 5), lock));
    EXPECT_EQ(writer.Path(), folder + "/" + RunFileName(5, kToken));
}

TEST_F(JournalStoreTest, WriterLeavesARunThatReadsBackWhole) {
    const std::string path = writeRun(1, 300);
    ReadResult result = ReadJournal(path);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.start.folder, "/photos/1");
    EXPECT_EQ(result.run.start.token, TokenOf(1));
    EXPECT_EQ(result.run.start.total, 300u);
    EXPECT_EQ(result.run.start.folderCase, FolderCaseRecord::Insensitive);
    EXPECT_EQ(result.run.end, End::Complete);
    EXPECT_EQ(result.run.attempted, 300u);
    EXPECT_FALSE(result.run.undone);
    EXPECT_FALSE(result.run.tailCut);
    ExpectFiles(result.run, FilesOf(0, 300));
    ASSERT_EQ(result.run.ResultCount(), 300u);
    EXPECT_EQ(result.run.File(299).resultName, "Trip_299.JPG");
    SummaryResult summary = ReadSummary(path);
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.files, 300u);
    EXPECT_EQ(summary.summary.end, End::Complete);
    // The user's alone.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_FALSE(journal.AppendUndone(290, 10)) << journal.LastError().words;
    result = ReadJournal(path);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_TRUE(result.run.undone);
    EXPECT_EQ(result.run.undoneRecord.back, 290u);
    EXPECT_EQ(result.run.undoneRecord.failed, 10u);
    // Undone once only, and ended once only.
    EXPECT_EQ(journal.AppendUndone(290, 10).code, JournalError::Undone);
    EXPECT_FALSE(journal.LastError().words.empty());
    EXPECT_EQ(journal.AppendEnd(End::CutShort, 1).code, JournalError::Ended);
}

TEST_F(JournalStoreTest, NamesWithAnyByteButTheSeparatorAndZeroComeBack) {
    const std::vector<File> files = {{IdentityOf(1), "line\nfeed.jpg", "tab\there.jpg"},
                                     {IdentityOf(2), "\xff\xfe not utf-8", "caf\xc3\xa9.jpg"},
                                     {IdentityOf(3), std::string(255, 'a'), std::string(255, 'b')}};
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/x", 3), lock));
    Batch batch = BatchOf(files);
    ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
    ReadResult result = ReadJournal(writer.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    ExpectFiles(result.run, files);
    EXPECT_EQ(result.run.end, End::None);
}

TEST_F(JournalStoreTest, ANewRunTakesItsNameOnlyWithItsFirstBatchAndLeavesTheOthers) {
    const std::string first = writeRun(1, 1);
    const std::string before = ReadWhole(first);

    RunLock lock;
    Writer second;
    const Start start = StartOf("/second", 5, TokenOf(2), 1700000000000000002);
    ASSERT_FALSE(second.Begin(start, lock));
    EXPECT_EQ(listed(), std::vector<std::string>{RunFileName(1700000000000000001, TokenOf(1))})
        << "begun, nothing written yet";
    Batch batch = BatchOf(FilesOf(0, 5));
    ASSERT_FALSE(second.WriteBatch(batch)) << second.LastError().words;
    EXPECT_EQ(listed(), (std::vector<std::string>{RunFileName(start.startNs, start.token),
                                                  RunFileName(1700000000000000001, TokenOf(1))}));
    ReadResult result = ReadJournal(second.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.start.folder, "/second");
    EXPECT_EQ(result.run.end, End::None);
    EXPECT_EQ(ReadWhole(first), before);
}

TEST_F(JournalStoreTest, NothingIsLeftBesideTheJournals) {
    writeRun(1, 2);
    // A writer killed before its first batch was on disk left its file beside; the next writer
    // clears it away. Files of other kinds stay.
    WriteWhole(folder + "/" + RunFileName(1700000000000000009, TokenOf(9)) + ".new", "half");
    WriteWhole(folder + "/last-run.journal", "a journal of the earlier version");
    writeRun(2, 2);
    EXPECT_EQ(NamesIn(folder),
              (std::vector<std::string>{"last-run.journal", "lock",
                                        RunFileName(1700000000000000001, TokenOf(1)),
                                        RunFileName(1700000000000000002, TokenOf(2))}));
}

// A journal cut at every byte of its last record, read from its file.
TEST_F(JournalStoreTest, CutAtEveryByteOfItsLastRecord) {
    makeFolder();
    const Start start = StartOf("/photos", 6);
    const std::string path = pathOf(start);
    const std::string before = EncodeHeader() + EncodeStart(start) + BatchRecord(FilesOf(0, 3)) +
                               ResultsRecord(0, RenamedOf(0, 3)) + BatchRecord(FilesOf(3, 3));
    const std::string last = ResultsRecord(3, RenamedOf(3, 3));
    for (size_t cut = 0; cut < last.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        WriteWhole(path, before + last.substr(0, cut));
        ReadResult result = ReadJournal(path);
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_EQ(result.run.size(), 6u);
        EXPECT_EQ(result.run.ResultCount(), 3u);
        EXPECT_EQ(result.run.tailCut, cut != 0);
    }
}

TEST_F(JournalStoreTest, GarbageIsReportedAsDamagedAndCanBePutAside) {
    makeFolder();
    const std::string path = pathOf(StartOf("/p", 1));
    for (const std::string& bytes :
         {std::string(), std::string("This is not a journal\n"), EncodeHeader()}) {
        WriteWhole(path, bytes);
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_FALSE(result.error.words.empty());
        EXPECT_EQ(ReadSummary(path).status, Status::Damaged);
    }
    // Put aside twice under the same name: neither is lost, and neither is listed.
    std::string aside;
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged");
    WriteWhole(path, "again");
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged-2");
    EXPECT_EQ(ReadWhole(path + ".damaged"), EncodeHeader());
    EXPECT_EQ(ReadWhole(path + ".damaged-2"), "again");
    const ReadResult missing = ReadJournal(path);
    EXPECT_EQ(missing.status, Status::Missing);
    EXPECT_EQ(missing.error.code, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(listed().empty());
}

// Of a batch the summary reads its count, never its names: a name damaged inside a batch makes
// the journal Damaged when it is read whole, and leaves its summary as it was.
TEST_F(JournalStoreTest, TheSummaryOfAFileReadsNoName) {
    const std::string path = writeRun(1, 10);
    std::string bytes = ReadWhole(path);
    const size_t at = bytes.find("IMG_5.JPG");
    ASSERT_NE(at, std::string::npos);
    bytes[at] = 'X';
    WriteWhole(path, bytes);
    EXPECT_EQ(ReadJournal(path).status, Status::Damaged);
    SummaryResult summary = ReadSummary(path);
    ASSERT_EQ(summary.status, Status::Ok) << summary.error.words;
    EXPECT_EQ(summary.summary.files, 10u);
    EXPECT_EQ(summary.summary.end, End::Complete);
}

TEST_F(JournalStoreTest, AJournalOthersCouldTouchIsNotTrusted) {
    const std::string path = writeRun(1, 1);
    const std::string good = ReadWhole(path);
    struct Case {
        const char* what;
        std::function<bool()> make; // false: the machine cannot make the case
        std::function<void()> undo;
        JournalError onAppend; // what a journal opened before says when a record is added
    } cases[] = {
        {"readable by others", [&] { return chmod(path.c_str(), 0644) == 0; },
         [&] { chmod(path.c_str(), 0600); }, JournalError::Foreign},
        {"writable by its group", [&] { return chmod(path.c_str(), 0620) == 0; },
         [&] { chmod(path.c_str(), 0600); }, JournalError::Foreign},
        {"of another user", [&] { return chown(path.c_str(), 4321, 4321) == 0; },
         [&] { chown(path.c_str(), geteuid(), getegid()); }, JournalError::Foreign},
        {"in a folder others may change", [&] { return chmod(folder.c_str(), 0777) == 0; },
         [&] { chmod(folder.c_str(), 0700); }, JournalError::Foreign},
        {"in a folder of another user", [&] { return chown(folder.c_str(), 4321, 4321) == 0; },
         [&] { chown(folder.c_str(), geteuid(), getegid()); }, JournalError::Foreign},
        {"a symbolic link to a good journal",
         [&] {
             return rename(path.c_str(), (folder + "/real").c_str()) == 0 &&
                    symlink("real", path.c_str()) == 0;
         },
         [&] {
             unlink(path.c_str());
             rename((folder + "/real").c_str(), path.c_str());
         },
         JournalError::Replaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(ReadJournal(path).status, Status::Ok);
        JournalFile openedBefore;
        ASSERT_EQ(openedBefore.Open(path).status, Status::Ok);
        if (!c.make()) {
            ADD_FAILURE() << "could not set up (needs root for another user)";
            continue;
        }
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Foreign) << result.error.words;
        EXPECT_EQ(result.error.code, JournalError::Foreign);
        EXPECT_FALSE(result.error.words.empty());
        EXPECT_EQ(ReadSummary(path).status, Status::Foreign);
        JournalFile openedAfter;
        EXPECT_EQ(openedAfter.Open(path).status, Status::Foreign);
        EXPECT_FALSE(openedAfter.IsOpen());
        EXPECT_TRUE(openedAfter.AppendUndone(1, 0)) << "an undo recorded in it";
        EXPECT_EQ(openedBefore.AppendUndone(1, 0).code, c.onAppend)
            << openedBefore.LastError().words;
        EXPECT_FALSE(openedBefore.LastError().words.empty());
        c.undo();
        EXPECT_EQ(ReadWhole(path), good);
    }
}

TEST_F(JournalStoreTest, AStateHomeThatCannotBeMadeLeavesNoLockAndNoJournal) {
    // A file where the state home should be: no folder can be made there.
    TempFolder scratch;
    scratch.write("file");
    tolvane::test::ScopedEnv state("XDG_STATE_HOME", scratch.file("file/state"));
    const tolvane::Status made = MakeStateFolder();
    EXPECT_EQ(made.code, std::errc::not_a_directory);
    EXPECT_FALSE(made.words.empty());
    RunLock lock;
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.LastError().code, std::errc::not_a_directory);
    EXPECT_FALSE(lock.LastError().words.empty());
    Writer writer;
    EXPECT_EQ(writer.Begin(StartOf("/p", 1), lock).code, JournalError::NotLocked);
    EXPECT_FALSE(writer.LastError().words.empty());
    std::error_code error;
    EXPECT_TRUE(ListJournals(&error).empty());
    EXPECT_TRUE(error);
    EXPECT_EQ(scratch.read("file"), "content of file");
}

TEST_F(JournalStoreTest, AStateFolderThatCannotBeWrittenFailsTheWriterAndLeavesNothing) {
    writeRun(1, 1);
    const std::vector<std::string> before = NamesIn(folder);
    RunLock lock;
    ScopedImmutable frozen(folder);
    if (!frozen.set()) {
        GTEST_SKIP() << "the file system here has no immutable flag";
    }
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 1, TokenOf(2), 1700000000000000002), lock));
    Batch batch = BatchOf(FilesOf(0, 1));
    EXPECT_TRUE(writer.WriteBatch(batch));
    EXPECT_FALSE(writer.LastError().words.empty());
    EXPECT_FALSE(writer.IsWriting());
    // Failed once, it stays failed.
    Batch again = BatchOf(FilesOf(0, 1));
    EXPECT_EQ(writer.WriteBatch(again).code, JournalError::Failed);
    EXPECT_EQ(NamesIn(folder), before) << "nothing beside the journal before either";
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
}

TEST_F(JournalStoreTest, AFolderOfOursOpenToOthersIsMadePrivate) {
    ASSERT_EQ(mkdir(home.stateHome().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = writeRun(1, 1);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadJournal(path).status, Status::Ok);
}

TEST_F(JournalStoreTest, TheWriterTakesOnlyWhatTheStartAllows) {
    RunLock lock;
    Writer writer;
    EXPECT_EQ(writer.Begin(StartOf("relative", 1), lock).code, std::errc::invalid_argument);
    ASSERT_FALSE(writer.Begin(StartOf("/p", 3), lock));
    Batch empty;
    EXPECT_EQ(writer.WriteBatch(empty).code, std::errc::invalid_argument);
    Results early = ResultsOf(0, RenamedOf(0, 1));
    EXPECT_EQ(writer.WriteResults(early).code, std::errc::invalid_argument) << "no batch yet";
    Batch tooMany = BatchOf(FilesOf(0, 4));
    EXPECT_EQ(writer.WriteBatch(tooMany).code, std::errc::invalid_argument);
    Batch two = BatchOf(FilesOf(0, 2));
    ASSERT_FALSE(writer.WriteBatch(two)) << writer.LastError().words;
    Results beyond = ResultsOf(1, RenamedOf(1, 2));
    EXPECT_EQ(writer.WriteResults(beyond).code, std::errc::invalid_argument);
    Results first = ResultsOf(0, RenamedOf(0, 2));
    ASSERT_FALSE(writer.WriteResults(first));
    Results twice = ResultsOf(1, RenamedOf(1, 1));
    EXPECT_EQ(writer.WriteResults(twice).code, std::errc::invalid_argument);
    Batch two2 = BatchOf(FilesOf(2, 2));
    EXPECT_EQ(writer.WriteBatch(two2).code, std::errc::invalid_argument);
    // None of the refusals failed the journal.
    ASSERT_FALSE(writer.WriteEnd(End::Complete, 2));
    ReadResult result = ReadJournal(writer.Path());
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.size(), 2u);
    EXPECT_EQ(result.run.ResultCount(), 2u);
}

// A journal of a few files made a few hundred megabytes long with ftruncate (sparse: it takes no
// room on disk), and one that claims every file the limit allows, with a batch that claims them
// all in a few bytes: both refused, without their size in memory.
TEST_F(JournalStoreTest, AJournalFarLargerThanItsCountIsRefusedWithoutItsSizeInMemory) {
    makeFolder();
    const Start start = StartOf("/p", 10);
    const struct {
        const char* what;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"ten files", EncodeHeader() + EncodeStart(start) + BatchRecord(FilesOf(0, 1)),
         "it is larger than any rename could have written"},
        // As many files as a batch of a few bytes claims could never be there; no room is made
        // for them.
        {"every file the limit allows",
         EncodeHeader() + EncodeStart(StartOf("/p", kMostFiles)) +
             Framed('B', Le(kMostFiles) + RawFile(2, IdentityOf(1), "a", "b")),
         "its records do not make sense"},
        {"more files than the limit",
         EncodeHeader() + RawStart(StartOf("/p", kMostFiles + 1), 1) + BatchRecord(FilesOf(0, 1)),
         "it claims more files than any rename handles"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string& bytes = c.bytes;
        const std::string path = pathOf(start);
        WriteWhole(path, bytes);
        ASSERT_EQ(::truncate(path.c_str(), 300 << 20), 0);
        const long before = PeakKilobytes();
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_EQ(result.error.words, c.why);
        EXPECT_EQ(ReadSummary(path).status, Status::Damaged);
        JournalFile journal;
        EXPECT_EQ(journal.Open(path).status, Status::Damaged);
        EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes more at the peak";
        ::unlink(path.c_str());
    }
}

TEST_F(JournalStoreTest, OnlyTheTenNewestAreKept) {
    makeFolder();
    WriteWhole(folder + "/last-run.journal", "a journal of the earlier version");
    WriteWhole(folder + "/run-1.journal.damaged", "put aside");
    std::vector<std::string> written;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        written.insert(written.begin(), RunFileName(1700000000000000000 + n, TokenOf(n)));
        writeRun(n, 3);
        std::vector<std::string> expected(written.begin(),
                                          written.begin() + std::min<size_t>(written.size(), 10));
        EXPECT_EQ(listed(), expected);
    }
    EXPECT_EQ(ReadWhole(folder + "/last-run.journal"), "a journal of the earlier version");
    EXPECT_EQ(ReadWhole(folder + "/run-1.journal.damaged"), "put aside");
}

// Journals of 100 MiB each (sparse), older than the run that ends: the newest that fit in 256 MiB
// stay, from the first that does not fit all older go. The newest stays whatever its size.
TEST_F(JournalStoreTest, TogetherTheyKeepWithin256MiB) {
    makeFolder();
    std::vector<std::string> big;
    for (int n = 1; n <= 4; ++n) {
        big.insert(big.begin(), RunFileName(1700000000000000000 + n, TokenOf(n)));
        WriteWhole(folder + "/" + big.front(), "big");
        ASSERT_EQ(::truncate((folder + "/" + big.front()).c_str(), 100 << 20), 0);
    }
    const std::string small = RunFileName(1700000000000000009, TokenOf(9));
    writeRun(9, 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{small, big[0], big[1]}));

    const std::string huge = RunFileName(1700000000000000010, TokenOf(10));
    WriteWhole(folder + "/" + huge, "huge");
    ASSERT_EQ(::truncate((folder + "/" + huge).c_str(), 300 << 20), 0);
    ASSERT_FALSE(PruneJournals());
    EXPECT_EQ(listed(), std::vector<std::string>{huge});
}

TEST_F(JournalStoreTest, ARunThatRenamedNothingLeavesTheOthersAsTheyWere) {
    std::map<std::string, std::string> before;
    for (int n = 1; n <= 10; ++n) {
        const std::string path = writeRun(n, 2);
        before[path] = ReadWhole(path);
    }
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 2, TokenOf(11), 1700000000000000011), lock));
    Batch batch = BatchOf(FilesOf(0, 2));
    ASSERT_FALSE(writer.WriteBatch(batch));
    Results results = ResultsOf(0, {{Outcome::Failed, ""}, {Outcome::Same, ""}});
    ASSERT_FALSE(writer.WriteResults(results));
    ASSERT_FALSE(writer.Discard());
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
    std::map<std::string, std::string> after;
    for (const JournalEntry& journal : ListJournals()) {
        after[journal.path] = ReadWhole(journal.path);
    }
    EXPECT_EQ(after, before);
}

TEST_F(JournalStoreTest, OnlyNamesOfRunsAreListedNewestFirst) {
    makeFolder();
    const std::vector<std::string> runs = {RunFileName(20, TokenOf(1)), RunFileName(10, TokenOf(3)),
                                           RunFileName(10, TokenOf(2))};
    for (const std::string& name : runs) {
        WriteWhole(folder + "/" + name, "x");
    }
    for (const char* other :
         {"last-run.journal", "lock", "run-10.journal", "notes",
          "run-0000000000000000001x-0123456789abcdef0123456789abcdef.journal",
          "run-00000000000000000010-0123456789ABCDEF0123456789ABCDEF.journal",
          "run-99999999999999999999-0123456789abcdef0123456789abcdef.journal"}) {
        WriteWhole(folder + "/" + other, "x");
    }
    WriteWhole(folder + "/" + runs[0] + ".new", "x");
    std::vector<JournalEntry> journals = ListJournals();
    ASSERT_EQ(journals.size(), runs.size());
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i]);
        EXPECT_EQ(journals[i].name, runs[i]);
        EXPECT_EQ(journals[i].path, folder + "/" + runs[i]);
        EXPECT_EQ(journals[i].size, 1u);
    }
    EXPECT_EQ(journals[0].startNs, 20);
    EXPECT_EQ(journals[0].token, TokenOf(1));
}

// A record is added only to the very file that was read: not to another under its name, not
// to one that holds another run now, and not twice.
TEST_F(JournalStoreTest, ARecordGoesOnlyToTheJournalThatWasRead) {
    const std::string path = writeRun(1, 3, End::None);
    const std::string good = ReadWhole(path);
    const std::string other = ReadWhole(writeRun(2, 3, End::None));
    struct Case {
        const char* what;
        std::function<void()> change;
        JournalError error;
    } cases[] = {
        {"a copy of it put in its place",
         [&] {
             WriteWhole(path + ".copy", good);
             rename((path + ".copy").c_str(), path.c_str());
         },
         JournalError::Replaced},
        {"another run's journal put in its place",
         [&] {
             WriteWhole(path + ".copy", other);
             rename((path + ".copy").c_str(), path.c_str());
         },
         JournalError::Replaced},
        {"another run written into the same file",
         [&] {
             int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(write(fd, other.data(), other.size()), static_cast<ssize_t>(other.size()));
             close(fd);
         },
         JournalError::Replaced},
        {"its end added by another since",
         [&] {
             JournalFile another;
             ASSERT_EQ(another.Open(path).status, Status::Ok);
             ASSERT_FALSE(another.AppendEnd(End::CutShort, 3));
         },
         JournalError::Ended},
        {"damaged since",
         [&] {
             int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(pwrite(fd, "x", 1, 30), 1);
             close(fd);
         },
         JournalError::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteWhole(path, good);
        JournalFile journal;
        ASSERT_EQ(journal.Open(path).status, Status::Ok);
        c.change();
        const std::string changed = ReadWhole(path);
        EXPECT_EQ(journal.AppendEnd(End::CutShort, 3).code, c.error);
        EXPECT_FALSE(journal.LastError().words.empty());
        EXPECT_EQ(ReadWhole(path), changed) << "nothing added";
    }
    WriteWhole(path, good);
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
    EXPECT_EQ(ReadJournal(path).run.end, End::CutShort);
}

// The recovery's end record after a record cut short: the cut one goes, the journal reads whole.
// A large batch or results record goes to disk in parts as it is made: the journal holds the
// very bytes of the record written whole, and until its last part a run cut short there reads
// as one whose last record was cut, which the recovery's end record replaces.
TEST_F(JournalStoreTest, ARecordWrittenInPartsIsTheRecordWrittenWhole) {
    struct Case {
        const char* title;
        int nFilesPerPart; // 0: no part is written before the record's end
        bool bStopInBatch; // the run is cut while its second batch is written, else its results
    };
    const Case cases[] = {
        {"whole", 0, false},
        {"a part of one file", 1, false},
        {"parts of seven files", 7, false},
        {"cut in the batch's parts", 7, true},
        {"cut in the results' parts", 7, false},
    };
    const int nFirst = 3;
    const int nSecond = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const bool bCut = std::string(c.title).starts_with("cut");
        const Start start = StartOf("/photos", nFirst + nSecond, kToken, 1700000000000000000);
        RunLock lock;
        ASSERT_TRUE(lock.IsHeld()) << lock.LastError().words;
        Writer writer;
        ASSERT_FALSE(writer.Begin(start, lock));
        Batch first = BatchOf(FilesOf(0, nFirst));
        ASSERT_FALSE(writer.WriteBatch(first)) << writer.LastError().words;
        Results firstResults = ResultsOf(0, RenamedOf(0, nFirst));
        ASSERT_FALSE(writer.WriteResults(firstResults)) << writer.LastError().words;
        const std::string whole = ReadWhole(writer.Path());

        // Each part is written once it holds nFilesPerPart files.
        auto addInParts = [&](auto& record, auto add, auto writePart) {
            for (int i = 0; i < nSecond; ++i) {
                add(record, i);
                if (c.nFilesPerPart != 0 && (i + 1) % c.nFilesPerPart == 0) {
                    ASSERT_FALSE(writePart(record)) << writer.LastError().words;
                    EXPECT_EQ(record.GatheredBytes(), 0u);
                }
            }
        };
        const std::vector<File> files = FilesOf(nFirst, nSecond);
        const std::vector<Result> renamed = RenamedOf(nFirst, nSecond);
        Batch batch;
        addInParts(
            batch,
            [&](Batch& b, int i) {
                b.Add(files[i].identity, files[i].oldName, files[i].wantedName);
            },
            [&](Batch& b) { return writer.WriteBatchPart(b); });
        EXPECT_EQ(batch.IsInParts(), c.nFilesPerPart != 0);
        if (bCut && c.bStopInBatch) {
            ReadResult cut = ReadJournal(writer.Path());
            ASSERT_EQ(cut.status, Status::Ok) << cut.error.words;
            EXPECT_TRUE(cut.run.tailCut);
            EXPECT_EQ(cut.run.size(), static_cast<size_t>(nFirst));
            JournalFile journal;
            ASSERT_EQ(journal.Open(writer.Path()).status, Status::Ok);
            ASSERT_FALSE(journal.AppendEnd(End::CutShort, 0)) << journal.LastError().words;
            EXPECT_EQ(ReadWhole(writer.Path()), whole + EncodeEnd(End::CutShort, 0));
            writer.Discard();
            continue;
        }
        ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
        const std::string withBatch = ReadWhole(writer.Path());
        EXPECT_EQ(withBatch, whole + BatchRecord(files));
        Results results(static_cast<std::uint32_t>(nFirst));
        addInParts(
            results, [&](Results& r, int i) { r.Add(renamed[i].first, renamed[i].second); },
            [&](Results& r) { return writer.WriteResultsPart(r); });
        if (bCut) {
            ReadResult cut = ReadJournal(writer.Path());
            ASSERT_EQ(cut.status, Status::Ok) << cut.error.words;
            EXPECT_TRUE(cut.run.tailCut);
            EXPECT_EQ(cut.run.size(), static_cast<size_t>(nFirst + nSecond));
            EXPECT_EQ(cut.run.ResultCount(), static_cast<std::uint32_t>(nFirst));
            writer.Discard();
            continue;
        }
        ASSERT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
        ASSERT_FALSE(writer.WriteEnd(End::Complete, nFirst + nSecond)) << writer.LastError().words;
        EXPECT_EQ(ReadWhole(writer.Path()), withBatch + ResultsRecord(nFirst, renamed) +
                                                EncodeEnd(End::Complete, nFirst + nSecond));
        ReadResult result = ReadJournal(writer.Path());
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_FALSE(result.run.tailCut);
        EXPECT_EQ(result.run.ResultCount(), static_cast<std::uint32_t>(nFirst + nSecond));
        ::unlink(writer.Path().c_str());
    }
}

// A part is written only into a journal that has its name, and a record in parts that the
// writer must refuse fails the writer rather than leave its parts to be written over.
TEST_F(JournalStoreTest, APartGoesOnlyWhereARecordCanFollow) {
    const Start start = StartOf("/photos", 4, kToken, 1700000000000000000);
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(start, lock));
    Batch early = BatchOf(FilesOf(0, 1));
    EXPECT_EQ(writer.WriteBatchPart(early).code, std::errc::invalid_argument);
    EXPECT_FALSE(early.IsInParts());
    ASSERT_FALSE(writer.WriteBatch(early)) << writer.LastError().words;
    Results beyond(1); // results of files no batch gave yet
    ASSERT_TRUE(beyond.Add(Outcome::Same, {}));
    EXPECT_EQ(writer.WriteResultsPart(beyond).code, std::errc::invalid_argument);
    Results results(0);
    ASSERT_TRUE(results.Add(Outcome::Same, {}));
    ASSERT_FALSE(writer.WriteResultsPart(results)) << writer.LastError().words;
    ASSERT_TRUE(results.Add(Outcome::Same, {})); // file 1: no batch gave it
    EXPECT_EQ(writer.WriteResults(results).code, std::errc::invalid_argument);
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
    Batch more = BatchOf(FilesOf(1, 1));
    EXPECT_EQ(writer.WriteBatch(more).code, JournalError::Failed);
}

// The run writes a mark between its whole records, never into a record in parts, and only for a
// file a batch gave; a journal full of marks refuses more without failing the writer.
TEST_F(JournalStoreTest, TheWriterWritesAMarkBetweenWholeRecordsOnly) {
    const Start start = StartOf("/photos", 2, kToken, 1700000000000000000);
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(start, lock));
    const Mark first{0, MarkKind::Reservation, "Trip_0.JPG"};
    EXPECT_EQ(writer.WriteMark(first).code, std::errc::invalid_argument) << "before any batch";
    Batch batch = BatchOf(FilesOf(0, 1));
    ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
    EXPECT_EQ(writer.WriteMark({1, MarkKind::Reservation, "x"}).code, std::errc::invalid_argument)
        << "a file no batch gave";
    EXPECT_EQ(writer.WriteMark({0, MarkKind::Reservation, "a/b"}).code, std::errc::invalid_argument)
        << "no file name";
    ASSERT_FALSE(writer.WriteMark(first)) << writer.LastError().words;
    Results results(0);
    ASSERT_TRUE(results.Add(Outcome::Renamed, "Trip_0.JPG"));
    ASSERT_FALSE(writer.WriteResultsPart(results)) << writer.LastError().words;
    EXPECT_EQ(writer.WriteMark(first).code, std::errc::invalid_argument) << "a record in parts";
    EXPECT_TRUE(writer.IsWriting()) << "and the writer goes on";
    ASSERT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
    std::uint32_t nWritten = 1;
    tolvane::Status full;
    while (!(full = writer.WriteMark({0, MarkKind::Reservation, std::string(255, 'm')}))) {
        ++nWritten;
    }
    EXPECT_EQ(full.code, std::errc::file_too_large);
    EXPECT_GE(nWritten, 2 * kMostMarksPerFile) << "the room of both files the start counts";
    ASSERT_FALSE(writer.WriteEnd(End::Complete, 1)) << writer.LastError().words;
    const ReadResult read = ReadJournal(writer.Path());
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.marks, nWritten);
    EXPECT_FALSE(read.run.openMark) << "the end came after the last";
    EXPECT_EQ(read.run.File(0).resultName, "Trip_0.JPG");
}

// A way back's records go after the run's end: way back begun, marks, way back left, then the
// undone record, after which nothing more is added.
TEST_F(JournalStoreTest, AWayBackAddsItsRecordsBeforeItsUndoneRecord) {
    const std::string path = writeRun(1, 3);
    const std::string ended = ReadWhole(path);
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_EQ(journal.AppendMark({3, MarkKind::Reservation, "a"}).code,
              std::errc::invalid_argument);
    ASSERT_FALSE(journal.AppendWayBack(WayBackState::Begun)) << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({0, MarkKind::Reservation, "IMG_0.JPG"}))
        << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({2, MarkKind::Reservation, "IMG_2.JPG"}))
        << journal.LastError().words;
    ReadResult read = ReadJournal(path);
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.wayBack, WayBackState::Begun);
    EXPECT_EQ(read.run.marks, 2u);
    ASSERT_TRUE(read.run.openMark);
    EXPECT_EQ(read.run.openMark->name, "IMG_2.JPG");
    EXPECT_EQ(read.run.openMark->file, 2u);
    EXPECT_EQ(ReadSummary(path).summary.wayBack, WayBackState::Begun);
    // Another opening of it, as the next Undo makes, adds after them.
    JournalFile next;
    ASSERT_EQ(next.Open(path).status, Status::Ok);
    ASSERT_FALSE(next.AppendWayBack(WayBackState::Left)) << next.LastError().words;
    ASSERT_FALSE(next.AppendUndone(3, 0)) << next.LastError().words;
    read = ReadJournal(path);
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.wayBack, WayBackState::Left);
    EXPECT_EQ(read.run.wayBacks, 2u);
    EXPECT_TRUE(read.run.undone);
    EXPECT_EQ(next.AppendWayBack(WayBackState::Begun).code, JournalError::Undone);
    const std::string undone = ReadWhole(path);
    EXPECT_EQ(undone.substr(0, ended.size()), ended) << "the run's records stay as they were";
    // A mark is added only while the journal's name holds the file opened.
    JournalFile moved;
    ASSERT_EQ(moved.Open(writeRun(2, 3)).status, Status::Ok);
    ASSERT_FALSE(moved.AppendWayBack(WayBackState::Begun));
    const std::string other = writeRun(3, 3);
    ASSERT_EQ(rename(other.c_str(),
                     pathOf(StartOf("/photos/2", 3, TokenOf(2), 1700000000000000000 + 2)).c_str()),
              0);
    EXPECT_EQ(moved.AppendMark({0, MarkKind::Reservation, "a"}).code, JournalError::Replaced);
}

TEST_F(JournalStoreTest, ARecordAddedAfterACutTailLeavesAWholeJournal) {
    const std::string path = writeRun(1, 3, End::None);
    const std::string good = ReadWhole(path);
    const std::string cut = BatchRecord(FilesOf(3, 1));
    for (size_t n : {size_t{1}, size_t{8}, cut.size() - 1}) {
        SCOPED_TRACE(n);
        WriteWhole(path, good + cut.substr(0, n));
        JournalFile journal;
        ReadResult before = journal.Open(path);
        ASSERT_EQ(before.status, Status::Ok) << before.error.words;
        EXPECT_TRUE(before.run.tailCut);
        ASSERT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
        ReadResult after = ReadJournal(path);
        ASSERT_EQ(after.status, Status::Ok) << after.error.words;
        EXPECT_FALSE(after.run.tailCut);
        EXPECT_EQ(after.run.end, End::CutShort);
        EXPECT_EQ(after.run.size(), 3u);
        EXPECT_EQ(ReadWhole(path), good + EncodeEnd(End::CutShort, 3));
    }
}

} // namespace

namespace {

// What is wrong with a journal or its folder, said in plain words that name the folder.
TEST_F(JournalStoreTest, WhatIsWrongWithAJournalIsSaidInPlainWords) {
    const std::string path = writeRun(1, 1);
    const std::string good = ReadWhole(path);
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<void()> undo;
        std::string words; // "{folder}" stands for the state folder
    } cases[] = {
        {"open to others", [&] { chmod(path.c_str(), 0644); }, [&] { chmod(path.c_str(), 0600); },
         "other users may read or change it"},
        {"a symbolic link",
         [&] {
             rename(path.c_str(), (folder + "/real").c_str());
             symlink("real", path.c_str());
         },
         [&] {
             unlink(path.c_str());
             rename((folder + "/real").c_str(), path.c_str());
         },
         "it is a symbolic link"},
        {"not a journal at all", [&] { WriteWhole(path, "not a journal at all"); },
         [&] { WriteWhole(path, good); }, "it is not a journal of this program"},
        {"a folder under its name",
         [&] {
             unlink(path.c_str());
             mkdir(path.c_str(), 0700);
         },
         [&] {
             rmdir(path.c_str());
             WriteWhole(path, good);
         },
         "it is not a plain file"},
        {"another user's", [&] { chown(path.c_str(), 4321, 4321); },
         [&] { chown(path.c_str(), geteuid(), getegid()); }, "it belongs to another user"},
        {"in a folder others may change", [&] { chmod(folder.c_str(), 0777); },
         [&] { chmod(folder.c_str(), 0700); }, "{folder} may be changed by other users"},
        {"in a folder of another user", [&] { chown(folder.c_str(), 4321, 4321); },
         [&] { chown(folder.c_str(), geteuid(), getegid()); }, "{folder} belongs to another user"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        std::string words = c.words;
        if (words.find("{folder}") != std::string::npos) {
            words.replace(words.find("{folder}"), 8, folder);
        }
        EXPECT_EQ(ReadJournal(path).error.words, words);
        c.undo();
        ASSERT_EQ(ReadJournal(path).status, Status::Ok);
    }
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    ASSERT_FALSE(journal.AppendUndone(1, 0)) << journal.LastError().words;
    EXPECT_EQ(journal.AppendUndone(1, 0).code, JournalError::Undone);
    EXPECT_EQ(journal.LastError().words,
              "nothing was recorded in the journal " + path + ": the run was taken back already");
}

// Makes the state home under root unusable for one step of the writer; the state home.
using Spoil = std::function<std::string(TempFolder& root)>;

std::string StateFolderIn(TempFolder& root) {
    root.mkdir("state");
    root.mkdir("state/tolvane");
    return root.file("state");
}

// A writer that gives up says where and why, in the words that follow "Undo will not be
// available for this rename: ": from the lock when the folder cannot be had at all, from the
// writer when its first batch cannot be written.
TEST(JournalWordsTest, AWriterThatGaveUpSaysWhereAndWhy) {
    const Start start = StartOf("/p", 1, kToken, 1700000000000000007);
    const std::string name = RunFileName(start.startNs, start.token);
    struct Case {
        const char* what;
        Spoil spoil;
        bool bLockFails;
        std::string words; // "{folder}" stands for the state folder
    } cases[] = {
        {"a file where the state home should be",
         [](TempFolder& root) {
             root.write("file");
             return root.file("file/state");
         },
         true, "the folder {folder} cannot be made: Not a directory"},
        {"the state folder a link to a folder",
         [](TempFolder& root) {
             root.mkdir("state");
             root.mkdir("elsewhere");
             root.symlink(root.file("elsewhere"), "state/tolvane");
             return root.file("state");
         },
         true, "the journal cannot be kept safe: {folder} is not a folder"},
        {"a folder under the name of the new journal",
         [&](TempFolder& root) {
             const std::string stateHome = StateFolderIn(root);
             root.mkdir("state/tolvane/" + name + ".new");
             return stateHome;
         },
         false, "the journal cannot be made in {folder}: File exists"},
        {"a folder that is not empty under the journal's name",
         [&](TempFolder& root) {
             const std::string stateHome = StateFolderIn(root);
             root.mkdir("state/tolvane/" + name);
             root.write("state/tolvane/" + name + "/in");
             return stateHome;
         },
         false, "the journal cannot be written in {folder}: File exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder root;
        const std::string stateHome = c.spoil(root);
        tolvane::test::ScopedEnv state("XDG_STATE_HOME", stateHome);
        std::string words = c.words;
        words.replace(words.find("{folder}"), 8, stateHome + "/tolvane");
        RunLock lock;
        ASSERT_EQ(lock.IsHeld(), !c.bLockFails);
        if (c.bLockFails) {
            EXPECT_EQ(lock.LastError().words, words);
            continue;
        }
        Writer writer;
        ASSERT_FALSE(writer.Begin(start, lock));
        Batch batch = BatchOf(FilesOf(0, 1));
        EXPECT_TRUE(writer.WriteBatch(batch));
        EXPECT_EQ(writer.LastError().words, words);
    }
}

} // namespace

// The mark of a run that could not be journaled: its time, and only the newest one's, comes back
// to a later look; names that only look like a mark say nothing, and the journals are no marks.
TEST_F(JournalStoreTest, TheMarkOfAnUnjournaledRunKeepsItsTimeForLaterLooks) {
    EXPECT_EQ(UnjournaledSince(), std::nullopt);
    writeRun(1, 3);
    EXPECT_EQ(UnjournaledSince(), std::nullopt);
    const struct {
        const char* name;
        const char* made; // a name made by hand beside the marks, or null
        std::int64_t mark;
        std::optional<std::int64_t> since;
    } rows[] = {
        {"the first mark", nullptr, 1700000000000000005, 1700000000000000005},
        {"a newer one replaces it", nullptr, 1700000000000000009, 1700000000000000009},
        {"an older one made later tells nothing newer", nullptr, 1700000000000000007,
         1700000000000000009},
        {"a name too short for a time", "unjournaled-123", 1700000000000000009,
         1700000000000000009},
        {"a name with a letter in its time", "unjournaled-9999999999999999999x",
         1700000000000000009, 1700000000000000009},
        {"a name with more digits", "unjournaled-000017000000000000000099", 1700000000000000009,
         1700000000000000009},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.made) {
            ASSERT_TRUE(tolvane::test::WriteFile(folder + "/" + row.made, ""));
        }
        RunLock lock;
        ASSERT_TRUE(lock.IsHeld());
        EXPECT_FALSE(MarkUnjournaled(row.mark));
        EXPECT_EQ(UnjournaledSince(), row.since);
    }
    // One mark is left, the newest, empty and the user's alone; the journal is as it was.
    std::vector<std::string> marks;
    for (const std::string& name : tolvane::test::NamesIn(folder)) {
        if (name.rfind("unjournaled-", 0) == 0 && name.size() == 32 &&
            name.find_first_not_of("0123456789", 12) == std::string::npos) {
            marks.push_back(name);
        }
    }
    EXPECT_EQ(marks, std::vector<std::string>{"unjournaled-01700000000000000009"});
    struct stat st;
    ASSERT_EQ(::stat((folder + "/" + marks[0]).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(listed().size(), 1u);
}
