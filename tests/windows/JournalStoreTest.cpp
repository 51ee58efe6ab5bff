// The journals' store on Windows, in a %LOCALAPPDATA% of each test's own on drive C:: the same
// rules as on Linux over Win32's files. A run's journal written, read back, listed, pruned and
// put aside; a torn last record read as the format says; a record added only to the very file
// that was read; the mark of a run without a journal; and the lock of the runs, within one
// process and against a child that holds it until it ends or is killed. Every check of what is
// on disk reads it with Win32 calls of the test's own, never through the store. The runs'
// folders are written as the journal's format takes a folder today, "/" first: the store only
// carries them.
#include "platform/files/journal/Store.h"

#include "ChildProcess.h"
#include "ScratchFolder.h"
#include "platform/files/journal/JournalSupport.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace tolvane::journal;
using namespace tolvane::journal::test;
using tolvane::test::ChildProcess;
using tolvane::test::Extended;
using tolvane::test::LockHolderCommand;
using tolvane::test::ScratchFolder;

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Sets an environment variable for the test's time, and puts it back.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* pszName, const std::string& value) : m_pszName(pszName) {
        wchar_t old[32768];
        const DWORD nLength = ::GetEnvironmentVariableW(pszName, old, 32768);
        if (nLength > 0 && nLength < 32768) {
            m_old = std::wstring(old, nLength);
        }
        ::SetEnvironmentVariableW(pszName, tolvane::Wtf8ToWide(value).value_or(L"").c_str());
    }
    ~ScopedVariable() { ::SetEnvironmentVariableW(m_pszName, m_old ? m_old->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const wchar_t* m_pszName;
    std::optional<std::wstring> m_old;
};

// What the file holds, read with every sharing allowed (the store keeps its journals open for
// writing while the test looks); nothing when it cannot be opened.
std::optional<std::string> ReadWhole(const std::string& path) {
    HANDLE file = ::CreateFileW(Extended(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string bytes;
    char buffer[4096];
    DWORD nRead = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &nRead, nullptr) && nRead > 0) {
        bytes.append(buffer, nRead);
    }
    ::CloseHandle(file);
    return bytes;
}

// Makes the file hold bytes, in place when it is there (its identity stays), padded with zeros
// to size when size is larger.
bool WriteWhole(const std::string& path, const std::string& bytes, std::uint64_t size = 0) {
    HANDLE file = ::CreateFileW(Extended(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD nWritten = 0;
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(std::max<std::uint64_t>(size, bytes.size()));
    const bool bOk =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
        nWritten == bytes.size() && ::SetFilePointerEx(file, end, nullptr, FILE_BEGIN) &&
        ::SetEndOfFile(file);
    return ::CloseHandle(file) && bOk;
}

// Puts the file at from under the name to, the file there before moved aside to <to>.old: while
// the store holds a journal open, Windows lets it be renamed but not replaced.
bool PutInPlaceOf(const std::string& from, const std::string& to) {
    const std::wstring aside = Extended(to + ".old");
    ::DeleteFileW(aside.c_str());
    return ::MoveFileExW(Extended(to).c_str(), aside.c_str(), 0) != 0 &&
           ::MoveFileExW(Extended(from).c_str(), Extended(to).c_str(), 0) != 0;
}

std::string TokenOf(int n) {
    char token[33];
    std::snprintf(token, sizeof token, "%032x", n);
    return token;
}

// The name of run n's journal, as writeRun makes it.
std::string NameOfRun(int n) {
    return RunFileName(1700000000000000000 + n, TokenOf(n));
}

class JournalStoreTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    ScopedVariable local{L"LOCALAPPDATA", scratch.Path()};
    std::string folder = scratch / "Tolvane";

    std::string pathOf(const Start& start) const {
        return folder + "\\" + RunFileName(start.startNs, start.token);
    }
    // A whole run of n files written as a run writes it, in batches of at most 100 with their
    // results, ended unless told otherwise. Its path.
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
    std::vector<std::string> namesInFolder() const { return scratch.Names("Tolvane"); }
};

TEST_F(JournalStoreTest, LivesInTheLocalApplicationDataOfTheUser) {
    EXPECT_EQ(StateFolder(), folder);
    EXPECT_FALSE(MakeStateFolder());
    EXPECT_EQ(scratch.Names(), std::vector<std::string>{"Tolvane"});
    RunLock lock;
    ASSERT_TRUE(lock.IsHeld()) << lock.LastError().words;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 1, kToken, 5), lock));
    EXPECT_EQ(writer.Path(), folder + "\\" + RunFileName(5, kToken));
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"lock"}) << "begun, nothing written yet";
}

TEST_F(JournalStoreTest, WriterLeavesARunThatReadsBackWhole) {
    const std::string path = writeRun(1, 300);
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"lock", NameOfRun(1)}));
    ReadResult result = ReadJournal(path);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.start.folder, "/photos/1");
    EXPECT_EQ(result.run.start.token, TokenOf(1));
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
    // The bytes on disk are the records, one after another, as the format writes them.
    std::string expected =
        EncodeHeader() + EncodeStart(StartOf("/photos/1", 300, TokenOf(1), 1700000000000000001));
    for (int from = 0; from < 300; from += 100) {
        expected += BatchRecord(FilesOf(from, 100)) +
                    ResultsRecord(static_cast<std::uint32_t>(from), RenamedOf(from, 100));
    }
    expected += EncodeEnd(End::Complete, 300);
    EXPECT_EQ(ReadWhole(path), expected);

    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_FALSE(journal.AppendUndone(290, 10)) << journal.LastError().words;
    result = ReadJournal(path);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_TRUE(result.run.undone);
    EXPECT_EQ(result.run.undoneRecord.back, 290u);
    EXPECT_EQ(result.run.undoneRecord.failed, 10u);
    EXPECT_EQ(journal.AppendUndone(290, 10).code, JournalError::Undone);
    EXPECT_FALSE(journal.LastError().words.empty());
    EXPECT_EQ(journal.AppendEnd(End::CutShort, 1).code, JournalError::Ended);
}

TEST_F(JournalStoreTest, ANewRunTakesItsNameOnlyWithItsFirstBatchAndLeavesTheOthers) {
    const std::string first = writeRun(1, 1);
    const std::optional<std::string> before = ReadWhole(first);
    ASSERT_TRUE(before);

    RunLock lock;
    Writer second;
    const Start start = StartOf("/second", 5, TokenOf(2), 1700000000000000002);
    ASSERT_FALSE(second.Begin(start, lock));
    EXPECT_EQ(listed(), std::vector<std::string>{NameOfRun(1)}) << "begun, nothing written yet";
    Batch batch = BatchOf(FilesOf(0, 5));
    ASSERT_FALSE(second.WriteBatch(batch)) << second.LastError().words;
    EXPECT_EQ(listed(), (std::vector<std::string>{NameOfRun(2), NameOfRun(1)}));
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"lock", NameOfRun(1), NameOfRun(2)}))
        << "nothing beside";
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
    ASSERT_TRUE(WriteWhole(folder + "\\" + NameOfRun(9) + ".new", "half"));
    ASSERT_TRUE(WriteWhole(folder + "\\last-run.journal", "a journal of the earlier version"));
    writeRun(2, 2);
    EXPECT_EQ(namesInFolder(),
              (std::vector<std::string>{"last-run.journal", "lock", NameOfRun(1), NameOfRun(2)}));
    EXPECT_EQ(ReadWhole(folder + "\\last-run.journal"), "a journal of the earlier version");
}

// A journal torn at every byte of its last record: the records before it are the run, the torn
// one is only said to be there.
TEST_F(JournalStoreTest, TornAtEveryByteOfItsLastRecord) {
    ASSERT_FALSE(MakeStateFolder());
    const Start start = StartOf("/photos", 6);
    const std::string path = pathOf(start);
    const std::string before = EncodeHeader() + EncodeStart(start) + BatchRecord(FilesOf(0, 3)) +
                               ResultsRecord(0, RenamedOf(0, 3)) + BatchRecord(FilesOf(3, 3));
    const std::string last = ResultsRecord(3, RenamedOf(3, 3));
    for (size_t cut = 0; cut < last.size(); ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
        ::DeleteFileW(Extended(path).c_str());
        ASSERT_TRUE(WriteWhole(path, before + last.substr(0, cut)));
        ReadResult result = ReadJournal(path);
        ASSERT_EQ(result.status, Status::Ok) << result.error.words;
        EXPECT_EQ(result.run.size(), 6u);
        EXPECT_EQ(result.run.ResultCount(), 3u);
        EXPECT_EQ(result.run.tailCut, cut != 0);
    }
}

TEST_F(JournalStoreTest, ARecordAddedAfterATornTailLeavesAWholeJournal) {
    const std::string path = writeRun(1, 3, End::None);
    const std::optional<std::string> good = ReadWhole(path);
    ASSERT_TRUE(good);
    const std::string cut = BatchRecord(FilesOf(3, 1));
    for (size_t n : {size_t{1}, size_t{8}, cut.size() - 1}) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(WriteWhole(path, *good + cut.substr(0, n)));
        JournalFile journal;
        ReadResult before = journal.Open(path);
        ASSERT_EQ(before.status, Status::Ok) << before.error.words;
        EXPECT_TRUE(before.run.tailCut);
        ASSERT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
        ReadResult after = ReadJournal(path);
        ASSERT_EQ(after.status, Status::Ok) << after.error.words;
        EXPECT_FALSE(after.run.tailCut);
        EXPECT_EQ(after.run.end, End::CutShort);
        EXPECT_EQ(ReadWhole(path), *good + EncodeEnd(End::CutShort, 3)) << "the torn bytes went";
    }
}

TEST_F(JournalStoreTest, GarbageIsReportedAsDamagedAndCanBePutAside) {
    ASSERT_FALSE(MakeStateFolder());
    const std::string path = pathOf(StartOf("/p", 1));
    for (const std::string& bytes :
         {std::string(), std::string("This is not a journal\n"), EncodeHeader()}) {
        ::DeleteFileW(Extended(path).c_str());
        ASSERT_TRUE(WriteWhole(path, bytes));
        ReadResult result = ReadJournal(path);
        EXPECT_EQ(result.status, Status::Damaged);
        EXPECT_FALSE(result.error.words.empty());
        EXPECT_EQ(ReadSummary(path).status, Status::Damaged);
    }
    // Put aside twice under the same name: neither is lost, and neither is listed.
    std::string aside;
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged");
    ASSERT_TRUE(WriteWhole(path, "again"));
    ASSERT_FALSE(PutAside(path, &aside));
    EXPECT_EQ(aside, path + ".damaged-2");
    EXPECT_EQ(ReadWhole(path + ".damaged"), EncodeHeader());
    EXPECT_EQ(ReadWhole(path + ".damaged-2"), "again");
    const std::string name = RunFileName(1700000000, kToken);
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{name + ".damaged", name + ".damaged-2"}));
    const ReadResult missing = ReadJournal(path);
    EXPECT_EQ(missing.status, Status::Missing);
    EXPECT_EQ(missing.error.code, std::errc::no_such_file_or_directory);
    EXPECT_TRUE(listed().empty());
}

TEST_F(JournalStoreTest, OnlyTheTenNewestAreKept) {
    ASSERT_FALSE(MakeStateFolder());
    ASSERT_TRUE(WriteWhole(folder + "\\last-run.journal", "a journal of the earlier version"));
    ASSERT_TRUE(WriteWhole(folder + "\\run-1.journal.damaged", "put aside"));
    std::vector<std::string> written;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        written.insert(written.begin(), NameOfRun(n));
        writeRun(n, 3);
        const std::vector<std::string> expected(
            written.begin(), written.begin() + std::min<size_t>(written.size(), 10));
        EXPECT_EQ(listed(), expected);
    }
    EXPECT_EQ(ReadWhole(folder + "\\last-run.journal"), "a journal of the earlier version");
    EXPECT_EQ(ReadWhole(folder + "\\run-1.journal.damaged"), "put aside");
    EXPECT_EQ(namesInFolder().size(), 13u) << "ten journals, the lock and the two others";
}

// Journals of 100 MiB each, older than the run that ends: the newest that fit in 256 MiB stay,
// from the first that does not fit all older go; the newest stays whatever its size.
TEST_F(JournalStoreTest, TogetherTheyKeepWithin256MiB) {
    ASSERT_FALSE(MakeStateFolder());
    std::vector<std::string> big;
    for (int n = 1; n <= 4; ++n) {
        big.insert(big.begin(), NameOfRun(n));
        ASSERT_TRUE(WriteWhole(folder + "\\" + big.front(), "big", 100 << 20));
    }
    writeRun(9, 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{NameOfRun(9), big[0], big[1]}));
    const std::vector<JournalEntry> journals = ListJournals();
    ASSERT_EQ(journals.size(), 3u);
    EXPECT_EQ(journals[1].size, 100u << 20) << "the size the folder gives";

    ASSERT_TRUE(WriteWhole(folder + "\\" + NameOfRun(10), "huge", 300 << 20));
    ASSERT_FALSE(PruneJournals());
    EXPECT_EQ(listed(), std::vector<std::string>{NameOfRun(10)});
}

TEST_F(JournalStoreTest, ARunThatRenamedNothingLeavesTheOthersAsTheyWere) {
    std::map<std::string, std::optional<std::string>> before;
    for (int n = 1; n <= 10; ++n) {
        const std::string path = writeRun(n, 2);
        before[path] = ReadWhole(path);
    }
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 2, TokenOf(11), 1700000000000000011), lock));
    Batch batch = BatchOf(FilesOf(0, 2));
    ASSERT_FALSE(writer.WriteBatch(batch));
    ASSERT_FALSE(writer.Discard());
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(ReadJournal(writer.Path()).status, Status::Missing);
    std::map<std::string, std::optional<std::string>> after;
    for (const JournalEntry& journal : ListJournals()) {
        after[journal.path] = ReadWhole(journal.path);
    }
    EXPECT_EQ(after, before);
}

// A record is added only to the very file that was read: not to another under its name, not
// to one that holds another run now, and not twice.
TEST_F(JournalStoreTest, ARecordGoesOnlyToTheJournalThatWasRead) {
    const std::string path = writeRun(1, 3, End::None);
    const std::string good = ReadWhole(path).value_or("");
    const std::string other = ReadWhole(writeRun(2, 3, End::None)).value_or("");
    ASSERT_FALSE(good.empty());
    ASSERT_FALSE(other.empty());
    struct Case {
        const char* what;
        std::function<void()> change;
        JournalError error;
    } cases[] = {
        {"a copy of it put in its place",
         [&] {
             ASSERT_TRUE(WriteWhole(path + ".copy", good));
             ASSERT_TRUE(PutInPlaceOf(path + ".copy", path));
         },
         JournalError::Replaced},
        {"another run's journal put in its place",
         [&] {
             ASSERT_TRUE(WriteWhole(path + ".copy", other));
             ASSERT_TRUE(PutInPlaceOf(path + ".copy", path));
         },
         JournalError::Replaced},
        {"another run written into the same file", [&] { ASSERT_TRUE(WriteWhole(path, other)); },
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
             std::string damaged = good;
             damaged[30] = static_cast<char>(damaged[30] ^ 0x55);
             ASSERT_TRUE(WriteWhole(path, damaged));
         },
         JournalError::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::DeleteFileW(Extended(path).c_str());
        ASSERT_TRUE(WriteWhole(path, good));
        JournalFile journal;
        ASSERT_EQ(journal.Open(path).status, Status::Ok);
        c.change();
        const std::optional<std::string> changed = ReadWhole(path);
        EXPECT_EQ(journal.AppendEnd(End::CutShort, 3).code, c.error);
        EXPECT_FALSE(journal.LastError().words.empty());
        EXPECT_EQ(ReadWhole(path), changed) << "nothing added";
    }
    ::DeleteFileW(Extended(path).c_str());
    ASSERT_TRUE(WriteWhole(path, good));
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    EXPECT_FALSE(journal.AppendEnd(End::CutShort, 3)) << journal.LastError().words;
    EXPECT_EQ(ReadWhole(path), good + EncodeEnd(End::CutShort, 3));
}

// A way back's records go after the run's end; a mark is added only while the journal's name
// holds the file opened.
TEST_F(JournalStoreTest, AWayBackAddsItsRecordsBeforeItsUndoneRecord) {
    const std::string path = writeRun(1, 3);
    JournalFile journal;
    ASSERT_EQ(journal.Open(path).status, Status::Ok);
    ASSERT_FALSE(journal.AppendWayBack(WayBackState::Begun)) << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({0, MarkKind::Reservation, "IMG_0.JPG"}))
        << journal.LastError().words;
    ASSERT_FALSE(journal.AppendMark({2, MarkKind::Reservation, "IMG_2.JPG"}))
        << journal.LastError().words;
    JournalFile next;
    ASSERT_EQ(next.Open(path).status, Status::Ok);
    ASSERT_FALSE(next.AppendWayBack(WayBackState::Left)) << next.LastError().words;
    ASSERT_FALSE(next.AppendUndone(3, 0)) << next.LastError().words;
    const ReadResult read = ReadJournal(path);
    ASSERT_EQ(read.status, Status::Ok) << read.error.words;
    EXPECT_EQ(read.run.wayBack, WayBackState::Left);
    EXPECT_EQ(read.run.marks, 2u);
    EXPECT_TRUE(read.run.undone);

    JournalFile moved;
    const std::string second = writeRun(2, 3);
    ASSERT_EQ(moved.Open(second).status, Status::Ok);
    ASSERT_FALSE(moved.AppendWayBack(WayBackState::Begun));
    ASSERT_TRUE(PutInPlaceOf(writeRun(3, 3), second));
    EXPECT_EQ(moved.AppendMark({0, MarkKind::Reservation, "a"}).code, JournalError::Replaced);
}

// What is not a plain file under a journal's name is not trusted: a folder, and a link where
// the system lets the test make one.
TEST_F(JournalStoreTest, WhatIsNotAPlainFileIsNotTrusted) {
    ASSERT_FALSE(MakeStateFolder());
    const std::string path = pathOf(StartOf("/p", 1));
    ASSERT_TRUE(::CreateDirectoryW(Extended(path).c_str(), nullptr));
    ReadResult result = ReadJournal(path);
    EXPECT_EQ(result.status, Status::Foreign);
    EXPECT_EQ(result.error.words, "it is not a plain file");
    ASSERT_TRUE(::RemoveDirectoryW(Extended(path).c_str()));

    const std::string real = writeRun(1, 1);
    // Relative, as a link beside its target is made.
    const std::wstring target = tolvane::Wtf8ToWide(NameOfRun(1)).value_or(L"");
    if (!::CreateSymbolicLinkW(Extended(path).c_str(), target.c_str(), 0)) {
        GTEST_SKIP() << "no symbolic link can be made here (error " << ::GetLastError() << ")";
    }
    // Wine makes the link on the Unix side, and may not open it as itself.
    HANDLE link = ::CreateFileW(Extended(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (link == INVALID_HANDLE_VALUE) {
        GTEST_SKIP() << "the link made cannot be opened as itself here (error " << ::GetLastError()
                     << ", attributes " << ::GetFileAttributesW(Extended(path).c_str()) << ")";
    }
    ::CloseHandle(link);
    result = ReadJournal(path);
    EXPECT_EQ(result.status, Status::Foreign) << result.error.words;
    EXPECT_EQ(result.error.words, "it is a symbolic link");
}

TEST_F(JournalStoreTest, AStateHomeThatCannotBeMadeLeavesNoLockAndNoJournal) {
    ASSERT_TRUE(scratch.Write("file", "content of file"));
    const ScopedVariable state(L"LOCALAPPDATA", scratch / "file\\state");
    const tolvane::Status made = MakeStateFolder();
    EXPECT_EQ(made.code, std::errc::not_a_directory) << made.words;
    EXPECT_EQ(made.words.rfind(
                  "the folder " + (scratch / "file\\state\\Tolvane") + " cannot be made: ", 0),
              0u)
        << made.words;
    RunLock lock;
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_EQ(lock.LastError().code, std::errc::not_a_directory);
    Writer writer;
    EXPECT_EQ(writer.Begin(StartOf("/p", 1), lock).code, JournalError::NotLocked);
    // Windows calls a path through a file one that is not found: the listing holds no journals,
    // as for a state folder not made yet (Linux says "Not a directory" here).
    EXPECT_TRUE(ListJournals().empty());
    EXPECT_EQ(scratch.Read("file"), "content of file");
}

TEST_F(JournalStoreTest, TheMarkOfAnUnjournaledRunKeepsOnlyTheNewest) {
    EXPECT_EQ(UnjournaledSince(), std::nullopt);
    writeRun(1, 3);
    EXPECT_EQ(UnjournaledSince(), std::nullopt);
    const struct {
        const char* name;
        std::int64_t mark;
        std::int64_t since;
    } rows[] = {
        {"the first mark", 1700000000000000005, 1700000000000000005},
        {"a newer one replaces it", 1700000000000000009, 1700000000000000009},
        {"an older one made later tells nothing newer", 1700000000000000007, 1700000000000000009},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RunLock lock;
        ASSERT_TRUE(lock.IsHeld()) << lock.LastError().words;
        EXPECT_FALSE(MarkUnjournaled(row.mark));
        EXPECT_EQ(UnjournaledSince(), row.since);
    }
    EXPECT_EQ(namesInFolder(),
              (std::vector<std::string>{"lock", NameOfRun(1), "unjournaled-01700000000000000009"}));
    EXPECT_EQ(ReadWhole(folder + "\\unjournaled-01700000000000000009"), "") << "empty";
    EXPECT_EQ(listed().size(), 1u);
}

TEST_F(JournalStoreTest, ASecondHolderInTheSameProcessIsRefused) {
    EXPECT_FALSE(IsLockTakenNow());
    RunLock first;
    ASSERT_TRUE(first.IsHeld()) << first.LastError().words;
    EXPECT_TRUE(IsLockTakenNow());
    {
        RunLock second;
        EXPECT_FALSE(second.IsHeld());
        EXPECT_EQ(second.LastError().code, JournalError::Busy);
        EXPECT_FALSE(second.LastError().words.empty());
        Writer writer;
        EXPECT_EQ(writer.Begin(StartOf("/p", 1), second).code, JournalError::NotLocked);
    }
    RunLock moved = std::move(first);
    EXPECT_TRUE(moved.IsHeld());
    EXPECT_FALSE(first.IsHeld());
    EXPECT_FALSE(RunLock().IsHeld());
    moved.Release();
    EXPECT_FALSE(IsLockTakenNow());
    RunLock third;
    EXPECT_TRUE(third.IsHeld()) << third.LastError().words;
}

TEST_F(JournalStoreTest, ALockThatIsAFolderIsNotUsed) {
    ASSERT_FALSE(MakeStateFolder());
    ASSERT_TRUE(::CreateDirectoryW(Extended(folder + "\\lock").c_str(), nullptr));
    RunLock lock;
    EXPECT_FALSE(lock.IsHeld());
    EXPECT_TRUE(lock.LastError().code);
    EXPECT_NE(lock.LastError().code, JournalError::Busy);
    EXPECT_FALSE(lock.LastError().words.empty());
}

// A child takes the lock of the runs and holds it: the suite is refused until the child ends,
// by its own end or killed with TerminateProcess, and takes it then without anyone cleaning up.
TEST_F(JournalStoreTest, AChildHoldingTheLockKeepsTheRunsOutUntilItIsGone) {
    const struct {
        const char* name;
        std::function<void(ChildProcess&)> end;
    } ends[] = {
        {"ends on its own",
         [](ChildProcess& child) {
             child.CloseInput();
             EXPECT_EQ(child.Wait(), 0u);
         }},
        {"killed with TerminateProcess", [](ChildProcess& child) { child.Terminate(); }},
    };
    ASSERT_FALSE(MakeStateFolder());
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        ChildProcess child(LockHolderCommand(folder + "\\lock"));
        ASSERT_TRUE(child.Started());
        ASSERT_EQ(child.ReadLine(), "held");
        EXPECT_TRUE(IsLockTakenNow());
        {
            RunLock mine;
            EXPECT_FALSE(mine.IsHeld());
            EXPECT_EQ(mine.LastError().code, JournalError::Busy) << mine.LastError().words;
        }
        end.end(child);
        EXPECT_FALSE(IsLockTakenNow());
        RunLock mine;
        EXPECT_TRUE(mine.IsHeld()) << mine.LastError().words;
        Writer writer;
        EXPECT_FALSE(writer.Begin(StartOf("/p", 1), mine));
    }
}

} // namespace
