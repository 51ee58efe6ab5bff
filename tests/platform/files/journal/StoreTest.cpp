// The journals on disk, as Linux keeps them: where they live, that they are the user's alone,
// how a journal of another user, open to others or under a link is told apart from a good one
// and never trusted, and what a writer that gave up says. The cases every system shares are in
// StoreCases.cpp.
#include "StoreFixture.h"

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

TEST_F(JournalStoreTest, LivesInTheStateHomeOfTheUser) {
    EXPECT_EQ(StateFolder(), folder);
    const char* pszHome = getenv("HOME");
    const std::string fallback = std::string(pszHome ? pszHome : "") + "/.local/state/tolvane";
    {
        // The scoped object puts a value in place so that the former one comes back at the end of
        // the block; unsetenv then takes the variable away altogether, as an unset variable is the
        // case wanted here. The former value must be back before the writer below begins, whose
        // path is expected in folder again.
        tolvane::test::ScopedEnv unset("XDG_STATE_HOME", "");
        ::unsetenv("XDG_STATE_HOME");
        EXPECT_EQ(StateFolder(), fallback);
    }
    {
        // A relative path is passed over as if the variable were not set, so the journals do not
        // come to depend on the working directory.
        tolvane::test::ScopedEnv relative("XDG_STATE_HOME", "relative/is/not/used");
        EXPECT_EQ(StateFolder(), fallback);
    }
    // The time is padded to 20 digits, so names sort as their times do: the 19 digits of
    // 1700000000123456789 get one zero in front, and a time of 0 becomes twenty zeros.
    EXPECT_EQ(RunFileName(1700000000123456789, kToken),
              "run-01700000000123456789-" + kToken + ".journal");
    EXPECT_EQ(RunFileName(0, kToken), "run-00000000000000000000-" + kToken + ".journal");
    RunLock lock;
    Writer writer;
    ASSERT_FALSE(writer.Begin(StartOf("/p", 1, kToken, 5), lock));
    // The path is known once Begin has succeeded, before any batch has given the file its name.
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
    // Both folders are there before the program comes to them, with more rights than it would
    // give. The journals' own folder is the one whose mode is checked below, not the state home
    // above it.
    ASSERT_EQ(mkdir(home.stateHome().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    // Taking the lock and writing change the folder from 0755 to 0700 on the way, with no error to
    // the caller.
    const std::string path = writeRun(1, 1);
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(ReadJournal(path).status, Status::Ok);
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

// Returns the state home and not the folder made in it, since that is what XDG_STATE_HOME takes;
// the program adds "tolvane" itself.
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
