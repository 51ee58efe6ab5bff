// The journal of the last run on disk: what a writer leaves, how a new run replaces the last
// one, and how a journal that is cut short, damaged, of another user or open to others is
// told apart from a good one and never trusted.
#include "platform/files/JournalStore.h"
#include "support/Fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::journal;
using tolvane::test::ScopedConfigHome;

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0600) {
    ::unlink(path.c_str());
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::fchmod(fd, mode);
    ::close(fd);
}

Run StartOf(const std::string& folder, std::uint32_t total) {
    Run run;
    run.user = static_cast<std::uint32_t>(::geteuid());
    run.pid = static_cast<std::uint32_t>(::getpid());
    run.startTime = 1700000000;
    run.folderDevice = 42;
    run.folderInode = 4242;
    run.total = total;
    run.folder = folder;
    return run;
}

std::vector<Entry> EntriesOf(int nFrom, int n) {
    std::vector<Entry> entries;
    for (int i = nFrom; i < nFrom + n; ++i) {
        entries.push_back(Entry{static_cast<std::uint64_t>(1000 + i),
                                "IMG_" + std::to_string(i) + ".JPG",
                                "Trip_" + std::to_string(i) + ".JPG"});
    }
    return entries;
}

class JournalTest : public ::testing::Test {
protected:
    ScopedConfigHome home;
    std::string path = JournalPath();
    std::string folder = home.stateHome() + "/tolvane";
    // Journals made by hand go where the writer puts its own.
    void makeFolder() {
        mkdir(home.stateHome().c_str(), 0700);
        mkdir(folder.c_str(), 0700);
    }
};

TEST_F(JournalTest, LivesInTheStateHomeOfTheUser) {
    EXPECT_EQ(path, home.journalFile());
    unsetenv("XDG_STATE_HOME");
    const char* pszHome = getenv("HOME");
    EXPECT_EQ(JournalPath(),
              std::string(pszHome ? pszHome : "") + "/.local/state/tolvane/last-run.journal");
    setenv("XDG_STATE_HOME", "relative/is/not/used", 1);
    EXPECT_EQ(JournalPath(),
              std::string(pszHome ? pszHome : "") + "/.local/state/tolvane/last-run.journal");
    setenv("XDG_STATE_HOME", home.stateHome().c_str(), 1);
}

TEST_F(JournalTest, WriterLeavesARunThatReadsBackWhole) {
    Writer writer;
    writer.Begin(StartOf("/photos/trip", 300));
    ASSERT_EQ(writer.WriteBatch(EntriesOf(0, 100)), std::error_code()) << writer.Error().message();
    ASSERT_EQ(writer.WriteBatch(EntriesOf(100, 200)), std::error_code())
        << writer.Error().message();
    ASSERT_EQ(writer.WriteEnd(End::Complete, 300), std::error_code()) << writer.Error().message();

    ReadResult result = Read(path);
    ASSERT_EQ(result.status, Status::Ok) << result.fault.err.message();
    EXPECT_EQ(result.run.folder, "/photos/trip");
    EXPECT_EQ(result.run.total, 300u);
    EXPECT_EQ(result.run.folderDevice, 42u);
    EXPECT_EQ(result.run.folderInode, 4242u);
    EXPECT_EQ(result.run.end, End::Complete);
    EXPECT_EQ(result.run.attempted, 300u);
    EXPECT_FALSE(result.run.undone);
    EXPECT_FALSE(result.run.tailCut);
    ASSERT_EQ(result.run.entries.size(), 300u);
    std::vector<Entry> all = EntriesOf(0, 300);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.run.entries[i].inode, all[i].inode);
        EXPECT_EQ(result.run.entries[i].oldName, all[i].oldName);
        EXPECT_EQ(result.run.entries[i].wantedName, all[i].wantedName);
    }
    // The user's alone.
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);

    EXPECT_EQ(AppendUndone(path, 300, 0).err, std::error_code());
    result = Read(path);
    ASSERT_EQ(result.status, Status::Ok) << result.fault.err.message();
    EXPECT_TRUE(result.run.undone);
    // Undone once only.
    EXPECT_NE(AppendUndone(path, 300, 0).err, std::error_code());
}

TEST_F(JournalTest, NamesWithAnyByteButTheSeparatorAndZeroComeBack) {
    std::vector<Entry> entries = {{7, "line\nfeed.jpg", "tab\there.jpg"},
                                  {8, "\xff\xfe not utf-8", "caf\xc3\xa9.jpg"},
                                  {0, std::string(255, 'a'), std::string(255, 'b')}};
    Writer writer;
    writer.Begin(StartOf("/x", 3));
    ASSERT_EQ(writer.WriteBatch(entries), std::error_code()) << writer.Error().message();
    ReadResult result = Read(path);
    ASSERT_EQ(result.status, Status::Ok) << result.fault.err.message();
    ASSERT_EQ(result.run.entries.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(result.run.entries[i].oldName, entries[i].oldName);
        EXPECT_EQ(result.run.entries[i].wantedName, entries[i].wantedName);
        EXPECT_EQ(result.run.entries[i].inode, entries[i].inode);
    }
    EXPECT_EQ(result.run.end, End::None);
}

TEST_F(JournalTest, ANewRunReplacesTheLastOnlyOnceItsFirstBatchIsOnDisk) {
    Writer first;
    first.Begin(StartOf("/first", 1));
    ASSERT_EQ(first.WriteBatch(EntriesOf(0, 1)), std::error_code());
    ASSERT_EQ(first.WriteEnd(End::Complete, 1), std::error_code());
    const std::string before = ReadFile(path);

    Writer second;
    second.Begin(StartOf("/second", 5));
    EXPECT_EQ(ReadFile(path), before) << "begun, nothing written yet";
    ASSERT_EQ(second.WriteBatch(EntriesOf(0, 5)), std::error_code());
    ReadResult result = Read(path);
    ASSERT_EQ(result.status, Status::Ok);
    EXPECT_EQ(result.run.folder, "/second");
    EXPECT_EQ(result.run.end, End::None);
}

TEST_F(JournalTest, NothingIsLeftBesideTheJournal) {
    Writer writer;
    writer.Begin(StartOf("/x", 2));
    ASSERT_EQ(writer.WriteBatch(EntriesOf(0, 2)), std::error_code());
    ASSERT_EQ(writer.WriteEnd(End::Aborted, 1), std::error_code());
    // A writer killed before its first batch left its file; the next writer clears it away.
    WriteFile(folder + "/last-run.journal.new-999999999", "half");
    Writer next;
    next.Begin(StartOf("/y", 2));
    ASSERT_EQ(next.WriteBatch(EntriesOf(0, 2)), std::error_code());
    std::vector<std::string> names;
    for (const std::string& name :
         {std::string("last-run.journal"), std::string("last-run.journal.new-999999999")}) {
        struct stat st;
        if (lstat((folder + "/" + name).c_str(), &st) == 0) {
            names.push_back(name);
        }
    }
    EXPECT_EQ(names, std::vector<std::string>({"last-run.journal"}));
}

// The journal of a run in three shapes, each cut at every byte of its last record.
TEST_F(JournalTest, CutAtEveryByteOfItsLastRecord) {
    makeFolder();
    const std::string head = EncodeHeader() + EncodeStart(StartOf("/photos", 6));
    const std::string batch1 = EncodeBatch(EntriesOf(0, 3));
    const std::string batch2 = EncodeBatch(EntriesOf(3, 3));
    const std::string end = EncodeEnd(End::Complete, 6);
    struct Shape {
        const char* what;
        std::string before;
        std::string last;
        Status status;   // of every cut
        size_t nEntries; // the files a cut journal still stands for
    } shapes[] = {
        // The batch being written when the program stopped: its renames never began, the
        // batches before it stand.
        {"second batch last", head + batch1, batch2, Status::Ok, 3},
        // The end never made it to disk: the run counts as cut short.
        {"end record last", head + batch1 + batch2, end, Status::Ok, 6},
        // A journal takes its name only with its first batch: without one it is no journal.
        {"first batch last", head, batch1, Status::Damaged, 0},
    };
    for (const Shape& shape : shapes) {
        for (size_t cut = 0; cut < shape.last.size(); ++cut) {
            SCOPED_TRACE(std::string(shape.what) + ", cut after " + std::to_string(cut) + " bytes");
            WriteFile(path, shape.before + shape.last.substr(0, cut));
            ReadResult result = Read(path);
            EXPECT_EQ(result.status, shape.status) << result.fault.err.message();
            if (shape.status == Status::Ok) {
                EXPECT_EQ(result.run.entries.size(), shape.nEntries);
                EXPECT_EQ(result.run.end, End::None);
                EXPECT_EQ(result.run.tailCut, cut != 0);
            } else {
                EXPECT_NE(result.fault.err, std::error_code());
            }
        }
    }
}

TEST_F(JournalTest, DamageAnywhereButTheTailIsNotTrusted) {
    const std::string good = EncodeHeader() + EncodeStart(StartOf("/photos", 6)) +
                             EncodeBatch(EntriesOf(0, 3)) + EncodeBatch(EntriesOf(3, 3)) +
                             EncodeEnd(End::Complete, 6);
    const size_t lastStart = good.size() - EncodeEnd(End::Complete, 6).size();
    // Every byte before the last record, flipped in turn.
    for (size_t i = 0; i < lastStart; ++i) {
        SCOPED_TRACE("byte " + std::to_string(i) + " flipped");
        std::string bad = good;
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        ReadResult result = Parse(bad);
        // A flipped length may make a record look as if it ran past the end, which is how a
        // cut tail looks; then the journal still never holds more than the records before.
        if (result.status == Status::Ok) {
            EXPECT_TRUE(result.run.tailCut);
            EXPECT_EQ(result.run.end, End::None);
            EXPECT_LE(result.run.entries.size(), 6u);
        } else {
            EXPECT_EQ(result.status, Status::Damaged);
        }
    }
}

TEST_F(JournalTest, GarbageIsReportedAsDamaged) {
    makeFolder();
    std::mt19937 rnd(7);
    std::string noise(4096, '\0');
    for (char& c : noise) {
        c = static_cast<char>(rnd());
    }
    std::string header = EncodeHeader();
    std::string otherVersion = header;
    otherVersion[8] = 2;
    const std::string rest = EncodeStart(StartOf("/p", 1)) + EncodeBatch(EntriesOf(0, 1));
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"noise", noise},
        {"text", "This is not a journal\n"},
        {"header only", header},
        {"another version", otherVersion + rest},
        {"records out of order",
         header + EncodeBatch(EntriesOf(0, 1)) + EncodeStart(StartOf("/p", 1))},
        {"two starts", header + EncodeStart(StartOf("/p", 1)) + rest},
        {"batch after the end",
         header + rest + EncodeEnd(End::Complete, 1) + EncodeBatch(EntriesOf(1, 1))},
        {"a relative folder",
         header + EncodeStart(StartOf("photos", 1)) + EncodeBatch(EntriesOf(0, 1))},
        {"a name with a separator",
         header + EncodeStart(StartOf("/p", 1)) + EncodeBatch({{1, "a/b", "c"}})},
        {"magic and noise", header + noise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path, c.bytes);
        ReadResult result = Read(path);
        EXPECT_EQ(result.status, Status::Damaged) << result.fault.err.message();
        EXPECT_NE(result.fault.err, std::error_code());
    }
}

TEST_F(JournalTest, AJournalOthersCouldTouchIsNotTrusted) {
    Writer writer;
    writer.Begin(StartOf("/p", 1));
    ASSERT_EQ(writer.WriteBatch(EntriesOf(0, 1)), std::error_code());
    const std::string good = ReadFile(path);
    struct Case {
        const char* what;
        std::function<bool()> make; // false: the machine cannot make the case
        std::function<void()> undo;
    } cases[] = {
        {"readable by others", [&] { return chmod(path.c_str(), 0644) == 0; },
         [&] { chmod(path.c_str(), 0600); }},
        {"writable by its group", [&] { return chmod(path.c_str(), 0620) == 0; },
         [&] { chmod(path.c_str(), 0600); }},
        {"of another user", [&] { return chown(path.c_str(), 4321, 4321) == 0; },
         [&] { chown(path.c_str(), geteuid(), getegid()); }},
        {"in a folder others may change", [&] { return chmod(folder.c_str(), 0777) == 0; },
         [&] { chmod(folder.c_str(), 0700); }},
        {"in a folder of another user", [&] { return chown(folder.c_str(), 4321, 4321) == 0; },
         [&] { chown(folder.c_str(), geteuid(), getegid()); }},
        {"a symbolic link to a good journal",
         [&] {
             return rename(path.c_str(), (folder + "/real").c_str()) == 0 &&
                    symlink("real", path.c_str()) == 0;
         },
         [&] {
             unlink(path.c_str());
             rename((folder + "/real").c_str(), path.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Read(path).status, Status::Ok);
        if (!c.make()) {
            ADD_FAILURE() << "could not set up (needs root for another user)";
            continue;
        }
        ReadResult result = Read(path);
        EXPECT_EQ(result.status, Status::Foreign) << result.fault.err.message();
        EXPECT_NE(result.fault.err, std::error_code());
        EXPECT_NE(AppendUndone(path, 1, 0).err, std::error_code()) << "an undo recorded in it";
        c.undo();
        EXPECT_EQ(ReadFile(path), good);
    }
}

TEST_F(JournalTest, AStateHomeThatCannotBeMadeFailsTheWriterAndLeavesNothing) {
    // A file where the state home should be: no folder can be made there.
    tolvane::test::TempFolder scratch;
    scratch.write("file");
    setenv("XDG_STATE_HOME", scratch.file("file/state").c_str(), 1);
    Writer writer;
    writer.Begin(StartOf("/p", 1));
    EXPECT_NE(writer.WriteBatch(EntriesOf(0, 1)), std::error_code());
    EXPECT_NE(writer.Error(), std::error_code());
    EXPECT_FALSE(writer.IsWriting());
    EXPECT_EQ(Read(JournalPath()).status, Status::Missing);
    setenv("XDG_STATE_HOME", home.stateHome().c_str(), 1);
}

TEST_F(JournalTest, AFolderOfOursOpenToOthersIsMadePrivateByTheWriter) {
    ASSERT_EQ(mkdir(home.stateHome().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    Writer writer;
    writer.Begin(StartOf("/p", 1));
    ASSERT_EQ(writer.WriteBatch(EntriesOf(0, 1)), std::error_code()) << writer.Error().message();
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(Read(path).status, Status::Ok);
}

} // namespace
