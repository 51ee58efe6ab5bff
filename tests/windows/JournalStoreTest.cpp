// The journals' store on Windows, in a %LOCALAPPDATA% of each test's own on drive C:, beside
// the cases every system shares (tests/platform/files/journal/StoreCases.cpp, built into this
// suite too): where the journals live, their bytes on disk, what is not a plain file under a
// journal's name, a state home that cannot be made, the mark of a run without a journal, and
// the lock of the runs, within one process and against a child that holds it until it ends or
// is killed with TerminateProcess. Every check of what is on disk reads it with Win32 calls of
// the test's own (StoreFixture.h), never through the store. The runs' folders are written as
// the journal's format takes a folder today, "/" first: the store only carries them.
#include "platform/files/journal/Store.h"

#include "ChildProcess.h"
#include "ScratchFolder.h"
#include "platform/files/journal/StoreFixture.h"
#include "platform/files/windows/WideNames.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace tolvane::journal;
using namespace tolvane::journal::test;
using tolvane::test::ChildProcess;
using tolvane::test::Extended;
using tolvane::test::LockHolderCommand;
using tolvane::test::ScopedVariable;

namespace tolvane::journal::test {

namespace {

// The name of run n's journal, as writeRun makes it.
std::string NameOfRun(int n) {
    return RunFileName(1700000000000000000 + n, TokenOf(n));
}

} // namespace

TEST_F(JournalStoreTest, LivesInTheLocalApplicationDataOfTheUser) {
    EXPECT_EQ(StateFolder(), folder);
    EXPECT_FALSE(MakeStateFolder());
    EXPECT_EQ(NamesInFolder(home.stateHome()), std::vector<std::string>{"Tolvane"});
    RunLock lock;
    ASSERT_TRUE(lock.IsHeld()) << lock.LastError().words;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 1, kToken, 5), lock));
    EXPECT_EQ(writer.Path(), folder + "\\" + RunFileName(5, kToken));
    EXPECT_EQ(NamesInFolder(folder), std::vector<std::string>{"lock"})
        << "begun, nothing written yet";
}

// The folders above the state folder are made on the way, down from the drive's root, whose
// path keeps its separator (C: alone would be the drive's current folder).
TEST_F(JournalStoreTest, TheFoldersOnTheWayAreMade) {
    const std::string deep = In(home.stateHome(), "a\\b");
    const ScopedVariable state(L"LOCALAPPDATA", deep);
    ASSERT_FALSE(MakeStateFolder());
    EXPECT_EQ(NamesInFolder(home.stateHome()), std::vector<std::string>{"a"});
    EXPECT_EQ(NamesInFolder(In(home.stateHome(), "a")), std::vector<std::string>{"b"});
    EXPECT_EQ(NamesInFolder(deep), std::vector<std::string>{"Tolvane"});
    EXPECT_EQ(NamesInFolder(In(deep, "Tolvane")), std::vector<std::string>{});
    EXPECT_FALSE(MakeStateFolder()) << "made already";
}

TEST(JournalStoreFilesTest, TheFolderOfAPathKeepsADrivesRoot) {
    const struct {
        const char* path;
        const char* folder;
    } rows[] = {
        {"C:\\Users\\me\\AppData", "C:\\Users\\me"},
        {"C:\\Users", "C:\\"},
        {"C:\\", "C:\\"},
        {"C:/Users/me", "C:/Users"},
        {"\\\\?\\C:\\Users", "\\\\?\\C:\\"},
        {"\\\\server\\share\\folder", "\\\\server\\share"},
        {"name", "."},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(FolderOf(row.path), row.folder) << row.path;
    }
}

TEST_F(JournalStoreTest, ARunsJournalHoldsItsRecordsByteForByte) {
    const std::string path = writeRun(1, 300);
    EXPECT_EQ(NamesInFolder(folder), (std::vector<std::string>{"lock", NameOfRun(1)}));
    ReadResult result = ReadJournal(path);
    ASSERT_EQ(result.status, Status::Ok) << result.error.words;
    EXPECT_EQ(result.run.start.folder, SystemFolder("/photos/1"));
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
    HANDLE link = ::CreateFileW(Extended(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ,
                                nullptr, OPEN_EXISTING,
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
    WriteWhole(In(home.stateHome(), "file"), "content of file");
    const ScopedVariable state(L"LOCALAPPDATA", In(home.stateHome(), "file\\state"));
    const tolvane::Status made = MakeStateFolder();
    EXPECT_EQ(made.code, std::errc::not_a_directory) << made.words;
    EXPECT_EQ(made.words.rfind("the folder " + In(home.stateHome(), "file\\state\\Tolvane") +
                                   " cannot be made: ",
                               0),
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
    EXPECT_EQ(ReadWhole(In(home.stateHome(), "file")), "content of file");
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
    EXPECT_EQ(NamesInFolder(folder),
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

} // namespace tolvane::journal::test
