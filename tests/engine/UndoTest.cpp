// The way back from a run: Undo of the last run from the window menu, after a complete run,
// an aborted one and after the user changed the folder by hand; the question at start-up after
// a run that was cut short; journals that cannot be trusted; a state folder that cannot be
// written. The real dialog on real folders, every box answered through the test seam. A file
// is taken back only on the journal's evidence: one the user renamed by hand since is left
// where the user put it.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/journal/Store.h"
#include "platform/files/journal/Token.h"
#include "platform/window/Button.h"
#include "platform/window/Menu.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/UndoQuestion.h"
#include "ui/RenameDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <functional>
#include <linux/fs.h>
#include <map>
#include <memory>
#include <set>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;
namespace journal = tolvane::journal;

namespace {

using Contents = std::map<std::string, std::string>;

struct Box {
    std::string text;
    unsigned type;
};

// name -> content of every regular file, and whether any file has more than one name.
struct Photo {
    Contents contents;
    bool bSharedNames = false;
};

Photo PhotographFolder(const TempFolder& folder) {
    Photo photo;
    for (const std::string& name : folder.names()) {
        struct stat st;
        if (lstat(folder.file(name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            photo.contents[name] = folder.read(name);
            photo.bSharedNames = photo.bSharedNames || st.st_nlink != 1;
        }
    }
    return photo;
}

// Each content once, whatever its name.
std::multiset<std::string> ContentsOnly(const Contents& contents) {
    std::multiset<std::string> result;
    for (const auto& [name, content] : contents) {
        result.insert(content);
    }
    return result;
}

class UndoTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetMessageBoxHandler([this](const CString& text, unsigned type) {
            boxes.push_back({text.str(), type});
            if (answer) {
                if (int n = answer(boxes.back())) {
                    return n;
                }
            }
            return type == MB_YESNO ? IDYES : IDOK;
        });
        SetSoundHandler([](const CString&) {});
    }
    void TearDown() override {
        dlg.reset();
        SetMessageBoxHandler({});
        SetSoundHandler({});
    }

    // The program started afresh: the dialog made as it makes it, its start-up run.
    void Start() {
        dlg.reset();
        dlg = std::make_unique<CRenameDlg>();
        ASSERT_TRUE(dlg->Create());
    }

    void Files(int n, const std::string& stem = "IMG_") {
        for (int i = 1; i <= n; ++i) {
            work.write(stem + std::to_string(i) + ".jpg");
        }
    }

    CButton* Button(int nID) { return static_cast<CButton*>(dlg->GetDlgItem(nID)); }

    // The form set for prefix + current name + number, every file, and Rename pressed.
    void Rename(const std::string& prefix) {
        if (!dlg) {
            Start();
        }
        dlg->GetDlgItem(IDC_FOLDER)->SetWindowText(work.cpath());
        dlg->GetDlgItem(IDC_PREFIX)->SetWindowText(CString(prefix));
        if (Button(IDC_USE_CURRENT_NAME)->GetCheck() == 0) {
            Button(IDC_USE_CURRENT_NAME)->Click();
        }
        Button(IDC_ALL_FILES)->Click();
        Button(IDC_RENAME)->Click();
    }

    bool UndoOffered() {
        CMenu* pMenu = dlg->GetSystemMenu(FALSE);
        return pMenu && pMenu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND) == MF_ENABLED;
    }
    // The window menu's Undo entry, chosen.
    void Undo() {
        shape = tolvane::test::ShapeOfNextUndo(work.path());
        dlg->SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
    }

    std::vector<std::string> texts() const {
        std::vector<std::string> result;
        for (const Box& box : boxes) {
            result.push_back(box.text);
        }
        return result;
    }

    // The question the last Undo() asked, of n files.
    std::string UndoQuestion(int n) const {
        return tolvane::test::UndoQuestionText(shape, work.path(), n);
    }
    std::string UndoDone(int n, const std::string& failures = "") const {
        return tolvane::test::Thousands(n) +
               (n == 1 ? " file got its old name back in "
                       : " files got their old names back in ") +
               work.path() + "." + failures;
    }

    ScopedConfigHome home;
    TempFolder work;
    std::unique_ptr<CRenameDlg> dlg;
    std::vector<Box> boxes;
    tolvane::test::UndoQuestionShape shape; // of the run the last Undo() was about
    std::function<int(const Box&)> answer;
};

TEST_F(UndoTest, NothingToUndoAtFirst) {
    Start();
    EXPECT_FALSE(UndoOffered());
    EXPECT_TRUE(boxes.empty());
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({"There is no rename to undo."}));
}

TEST_F(UndoTest, UndoAfterACompleteRunPutsEveryFileBackAndIsNotOfferedTwice) {
    // Enough files for several batches of the journal.
    Files(1000);
    const Contents before = work.contents();
    Rename("T_");
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
    ASSERT_NE(work.contents(), before);
    EXPECT_EQ(ContentsOnly(work.contents()), ContentsOnly(before));
    journal::ReadResult written = journal::ReadJournal(home.journalFile());
    ASSERT_EQ(written.status, journal::Status::Ok) << written.error.words;
    EXPECT_EQ(written.run.size(), 1000u);
    EXPECT_EQ(written.run.end, journal::End::Complete);
    EXPECT_TRUE(UndoOffered());

    boxes.clear();
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(1000), UndoDone(1000)}));
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(work.contents(), before);
    EXPECT_FALSE(dlg->GetDlgItem(IDC_PROGRESS)->IsWindowVisible());
    EXPECT_FALSE(UndoOffered());
    EXPECT_TRUE(journal::ReadJournal(home.journalFile()).run.undone);

    // A later start does not offer it either.
    Start();
    EXPECT_FALSE(UndoOffered());
    boxes.clear();
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({"The last rename has been undone already."}));
    EXPECT_EQ(work.contents(), before);
}

TEST_F(UndoTest, NoToTheQuestionChangesNothing) {
    Files(5);
    Rename("T_");
    const Contents after = work.contents();
    boxes.clear();
    answer = [](const Box& box) { return box.type == MB_YESNO ? IDNO : 0; };
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(5)}));
    EXPECT_EQ(work.contents(), after);
    EXPECT_TRUE(UndoOffered());
}

TEST_F(UndoTest, UndoAfterAnAbortedRunTakesBackWhatWasRenamed) {
    Files(6);
    // A name the prefix makes too long for the file system: its error box is cancelled.
    work.write("IMG_4" + std::string(240, 'x') + ".jpg");
    const Contents before = work.contents();
    answer = [](const Box& box) { return box.type == MB_OKCANCEL ? IDCANCEL : 0; };
    Rename("A_prefix_of_thirty_characters_");
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().text, "Aborted!");
    journal::ReadResult written = journal::ReadJournal(home.journalFile());
    ASSERT_EQ(written.status, journal::Status::Ok) << written.error.words;
    EXPECT_EQ(written.run.end, journal::End::Aborted);
    const Contents after = work.contents();
    int nRenamed = 0;
    for (const auto& [name, content] : after) {
        nRenamed += before.count(name) == 0 ? 1 : 0;
    }
    ASSERT_GT(nRenamed, 0);
    ASSERT_LT(nRenamed, 7);

    boxes.clear();
    answer = nullptr;
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(nRenamed), UndoDone(nRenamed)}));
    EXPECT_EQ(work.contents(), before);
}

// A file renamed by hand since the run is the user's now: Undo leaves it where it is and says
// so, as it does for a file that is gone and one whose old name another file has taken.
TEST_F(UndoTest, UndoLeavesFilesRenamedByHandAndListsThoseItCannotPutBack) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
        work.write(name);
    }
    const Contents before = work.contents();
    Rename("T_");
    ASSERT_EQ(work.names(), std::vector<std::string>(
                                {"T_a1.jpg", "T_b2.jpg", "T_c3.jpg", "T_d4.jpg", "T_e5.jpg"}));
    // The user renames one again, deletes one, and gives another file an old name.
    ASSERT_EQ(rename(work.file("T_b2.jpg").c_str(), work.file("by hand.jpg").c_str()), 0);
    ASSERT_EQ(unlink(work.file("T_c3.jpg").c_str()), 0);
    work.write("d.jpg", "a new file under an old name");

    boxes.clear();
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>(
                           {UndoQuestion(3), UndoDone(2, "\nThese could not:\nT_b2.jpg: renamed "
                                                         "since the run; it is named by hand.jpg "
                                                         "now\nc.jpg: gone from the "
                                                         "folder\nT_d4.jpg: its old name d.jpg "
                                                         "is taken now")}));
    Contents expected = before;
    expected.erase("b.jpg");
    expected["by hand.jpg"] = "content of b.jpg";
    expected.erase("c.jpg");
    expected["d.jpg"] = "a new file under an old name";
    expected["T_d4.jpg"] = "content of d.jpg";
    EXPECT_EQ(work.contents(), expected);
    EXPECT_FALSE(UndoOffered());
}

// The flag of chattr +i: a file that cannot be renamed, whoever asks.
bool SetImmutable(const std::string& path, bool bOn) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int flags = 0;
    bool bOk = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = bOn ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    bOk = bOk && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (fd >= 0) {
        close(fd);
    }
    return bOk;
}

TEST_F(UndoTest, AnUndoCancelledHalfWayCanBeFinishedLater) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) {
        work.write(name);
    }
    const Contents before = work.contents();
    Rename("T_");
    if (!SetImmutable(work.file("T_c3.jpg"), true)) {
        GTEST_SKIP() << "the temp folder's file system refuses chattr +i";
    }
    boxes.clear();
    answer = [](const Box& box) { return box.type == MB_OKCANCEL ? IDCANCEL : 0; };
    Undo();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].text.rfind("Cannot rename \"T_c3.jpg\" to \"c.jpg\"", 0), 0u)
        << boxes[1].text;
    EXPECT_EQ(boxes[2].text, UndoDone(2, "\nThese could not:\nT_c3.jpg: could not be renamed"
                                         "\nT_d4.jpg: left as it is (Undo was cancelled)"
                                         "\nT_e5.jpg: left as it is (Undo was cancelled)"));
    EXPECT_TRUE(UndoOffered());
    ASSERT_TRUE(SetImmutable(work.file("T_c3.jpg"), false));

    boxes.clear();
    answer = nullptr;
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(3), UndoDone(3)}));
    EXPECT_EQ(work.contents(), before);
    EXPECT_FALSE(UndoOffered());
}

// A file whose rename back failed keeps the run offered, with its reason, until it is back: the
// run is undone only once every file that can be taken back has been.
TEST_F(UndoTest, AFileThatCouldNotGoBackKeepsTheRunOffered) {
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        work.write(name);
    }
    const Contents before = work.contents();
    Rename("T_");
    if (!SetImmutable(work.file("T_b2.jpg"), true)) {
        GTEST_SKIP() << "the temp folder's file system refuses chattr +i";
    }
    boxes.clear();
    Undo(); // the rename's error box answered OK: go on
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, UndoDone(2, "\nThis one could not:\nT_b2.jpg: could not be renamed"));
    EXPECT_FALSE(journal::ReadJournal(home.journalFile()).run.undone);
    EXPECT_TRUE(UndoOffered());
    ASSERT_TRUE(SetImmutable(work.file("T_b2.jpg"), false));
    Start();
    EXPECT_TRUE(boxes.size() == 3u) << "asked at the start: " << boxes.back().text;
    boxes.clear();
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(1), UndoDone(1)}));
    EXPECT_EQ(work.contents(), before);
    EXPECT_FALSE(UndoOffered());
}

TEST_F(UndoTest, AStateFolderThatCannotBeWrittenStillRenamesAndSaysSoOnce) {
    Files(600);
    TempFolder scratch;
    scratch.write("home-is-a-file");
    setenv("XDG_STATE_HOME", scratch.file("home-is-a-file/state").c_str(), 1);
    const Contents before = work.contents();
    Rename("T_");
    std::vector<std::string> notes;
    for (const Box& box : boxes) {
        if (box.text.rfind("Undo will not be available for this rename: ", 0) == 0) {
            notes.push_back(box.text);
        }
    }
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_EQ(boxes.size(), 2u); // the question and the note
    EXPECT_EQ(ContentsOnly(work.contents()), ContentsOnly(before));
    EXPECT_EQ(work.contents().count("T_IMG_1001.jpg"), 1u);
    EXPECT_FALSE(UndoOffered());
    setenv("XDG_STATE_HOME", home.stateHome().c_str(), 1);
}

TEST_F(UndoTest, ARunThatCannotBeJournaledTakesTheLastRunsUndoAway) {
    Files(3);
    Rename("T_");
    ASSERT_TRUE(UndoOffered());
    // The state folder handed to another user: the writer refuses to keep a journal there.
    ASSERT_EQ(chown((home.stateHome() + "/tolvane").c_str(), 4321, 4321), 0);
    boxes.clear();
    Rename("U_");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text.rfind("Undo will not be available for this rename: ", 0), 0u)
        << boxes[1].text;
    EXPECT_FALSE(UndoOffered());
    boxes.clear();
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({"The last rename could not be journaled, so no "
                                                 "earlier rename is offered for undoing."}));
    ASSERT_EQ(chown((home.stateHome() + "/tolvane").c_str(), geteuid(), getegid()), 0);
}

// The state a run leaves when it is cut short in its renaming pass: a journal without an end
// and without the results of its batch, some files renamed, one caught in the middle of a
// change of case (under the run's temporary name), one caught between the two steps of a rename
// by a new link (under both names) and one whose wanted name was reserved for a rename that
// never came.
class RecoveryTest : public UndoTest {
protected:
    void MakeCutShortRun() {
        Files(8);
        before = work.contents();
        token = journal::NewRunToken();
        ASSERT_FALSE(token.empty());
        const int fd = open(work.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        tolvane::FileIdentity folder;
        ASSERT_FALSE(tolvane::IdentityOf(fd, &folder));
        journal::Start start;
        start.user = static_cast<std::uint32_t>(geteuid());
        start.pid = static_cast<std::uint32_t>(getpid());
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        start.startNs = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
        start.folderDevice = folder.device;
        start.folderInode = folder.inode;
        start.total = 8;
        start.token = token;
        start.folder = work.path();
        journal::Batch batch;
        tolvane::IdentityReader identities(fd);
        for (int i = 1; i <= 8; ++i) {
            const std::string old = "IMG_" + std::to_string(i) + ".jpg";
            tolvane::FileIdentity identity;
            ASSERT_FALSE(identities.Take(old.c_str(), &identity));
            ASSERT_TRUE(batch.Add(identity, old, "T_" + old));
        }
        close(fd);
        {
            // A writer that goes without its end leaves the journal as a killed run does.
            journal::RunLock lock;
            journal::Writer writer;
            ASSERT_FALSE(writer.Begin(start, lock)) << writer.LastError().words;
            ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
        }
        // Renamed: 1, 2, 3. In between: 4. Two names: 5. Not reached: 6, 7, 8.
        for (int i = 1; i <= 3; ++i) {
            const std::string old = "IMG_" + std::to_string(i) + ".jpg";
            ASSERT_EQ(rename(work.file(old).c_str(), work.file("T_" + old).c_str()), 0);
        }
        const std::string temp = tolvane::MakeTemporaryName("IMG_4.jpg", token, 1);
        ASSERT_EQ(rename(work.file("IMG_4.jpg").c_str(), work.file(temp).c_str()), 0);
        ASSERT_EQ(link(work.file("IMG_5.jpg").c_str(), work.file("T_IMG_5.jpg").c_str()), 0);
        // And the wanted name of 6 reserved by a rename that stopped before its last step.
        work.write("T_IMG_6.jpg", tolvane::MakeReservationContent(token));
    }
    Contents before;
    std::string token;
};

TEST_F(RecoveryTest, YesTakesTheRunBackAndEveryFileHasItsOldNameOnce) {
    MakeCutShortRun();
    Start();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "The last rename did not finish: in " + work.path() +
                                 ", 4 of 8 files had been renamed when it stopped.\nUndo it, so "
                                 "that they get their old names back?");
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_YESNO));
    EXPECT_EQ(boxes[1].text, UndoDone(4));
    Photo photo = PhotographFolder(work);
    EXPECT_EQ(photo.contents, before);
    EXPECT_FALSE(photo.bSharedNames);
    EXPECT_FALSE(UndoOffered());
}

TEST_F(RecoveryTest, NoLeavesEveryFileUnderOneNameAndUndoTakesItBackLater) {
    MakeCutShortRun();
    answer = [](const Box& box) { return box.type == MB_YESNO ? IDNO : 0; };
    Start();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("The last rename did not finish: in ", 0), 0u);
    Photo photo = PhotographFolder(work);
    EXPECT_EQ(ContentsOnly(photo.contents), ContentsOnly(before));
    EXPECT_FALSE(photo.bSharedNames);
    for (const auto& [name, content] : photo.contents) {
        EXPECT_FALSE(tolvane::OriginalOfTemporaryName(name).has_value()) << name;
    }
    // The question is not asked again; the run waits for Undo.
    EXPECT_EQ(journal::ReadJournal(home.journalFile()).run.end, journal::End::CutShort);
    EXPECT_TRUE(UndoOffered());
    boxes.clear();
    Start();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(UndoOffered());

    answer = nullptr;
    Undo();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, UndoQuestion(5));
    EXPECT_EQ(boxes[1].text, UndoDone(5));
    photo = PhotographFolder(work);
    EXPECT_EQ(photo.contents, before);
    EXPECT_FALSE(photo.bSharedNames);
}

TEST_F(RecoveryTest, AJournalThatCannotBeTrustedIsReportedAndNothingIsRenamed) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> spoil;
        const char* told; // the start of the box
    } cases[] = {
        {"garbage",
         [](const std::string& path) {
             FILE* f = fopen(path.c_str(), "wb");
             fputs("not a journal at all", f);
             fclose(f);
         },
         ", cannot be used: "},
        {"cut inside its first batch",
         [](const std::string& path) { ASSERT_EQ(truncate(path.c_str(), 70), 0); },
         ", cannot be used: "},
        {"another user's",
         [](const std::string& path) { ASSERT_EQ(chown(path.c_str(), 4321, 4321), 0); },
         ", is not used: "},
        {"open to others", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0666), 0); },
         ", is not used: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : work.names()) {
            unlink(work.file(name).c_str());
        }
        MakeCutShortRun();
        const std::string path = home.journalFile();
        c.spoil(path);
        const Contents left = work.contents();
        boxes.clear();
        Start();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_OK));
        EXPECT_EQ(boxes[0].text.rfind("The journal of the last rename, " + path + c.told, 0), 0u)
            << boxes[0].text;
        EXPECT_EQ(work.contents(), left);
        EXPECT_FALSE(UndoOffered());
        unlink(path.c_str());
        unlink((path + ".damaged").c_str());
    }
}

TEST_F(RecoveryTest, ARunStillGoingInAnotherWindowIsLeftAlone) {
    MakeCutShortRun();
    // Another window holds the lock of the runs: a child that has taken it, alive while the
    // dialog starts.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        journal::RunLock lock;
        const char held = lock.IsHeld() ? 'y' : 'n';
        if (write(ready[1], &held, 1) != 1) {
            _exit(1);
        }
        pause();
        _exit(0);
    }
    char held = 0;
    ASSERT_EQ(read(ready[0], &held, 1), 1);
    close(ready[0]);
    close(ready[1]);
    const Contents left = work.contents();
    Start();
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_EQ(held, 'y');
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(work.contents(), left);
    EXPECT_FALSE(UndoOffered());
}

} // namespace

namespace {

// What an Undo cut short leaves, made by hand in a journal and a folder, and the next start: a
// way back begun, and the reservation it named before making it (empty: the kill fell before its
// line), or a file it had linked under its old name before the kill. Yes to the start's question
// finishes the way back; No keeps what it did for the next Undo; the start asks no more.
class CutShortUndoTest : public UndoTest {
protected:
    // A run T_ over three files, whose Undo began and, unless reserved is empty, named a
    // reservation of the journal's first file under it, the record written at markNs.
    void RunAndBeginUndo(const std::string& reserved, std::int64_t markNs) {
        Files(3);
        before = work.contents();
        Rename("T_");
        ASSERT_NE(work.contents(), before);
        journal::JournalFile journalFile;
        ASSERT_EQ(journalFile.Open(home.journalFile()).status, journal::Status::Ok);
        ASSERT_FALSE(journalFile.AppendWayBack(journal::WayBackState::Begun));
        if (!reserved.empty()) {
            ASSERT_FALSE(
                journalFile.AppendMark({0, journal::MarkKind::Reservation, reserved, markNs}));
        }
        const journal::ReadResult read = journal::ReadJournal(home.journalFile());
        ASSERT_EQ(read.status, journal::Status::Ok) << read.error.words;
        for (std::size_t i = 0; i < read.run.size(); ++i) {
            given[std::string(read.run.File(i).oldName)] = read.run.File(i).resultName;
        }
        boxes.clear();
    }
    std::string CutShortQuestion(int n) const {
        return "The last Undo did not finish: in " + work.path() + ", " + std::to_string(n) +
               (n == 1 ? " file is still to get its old name back."
                       : " files are still to get their old names back.") +
               "\nFinish it now?";
    }
    static std::int64_t Now() {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // The next start finishes the way back but for the first file, whose old name holds an
    // empty file the mark does not prove the run's: it stays, and so does that file.
    void StartAndExpectTheEmptyFileStays() {
        Start();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text, UndoDone(2, "\nThis one could not:\n" + given.at("IMG_1.jpg") +
                                                 ": its old name IMG_1.jpg is taken now"));
        EXPECT_EQ(work.read("IMG_1.jpg"), "");
        EXPECT_EQ(work.read(given.at("IMG_1.jpg")), before.at("IMG_1.jpg"));
    }

    Contents before;
    std::map<std::string, std::string> given; // old name -> the name the run gave it
};

TEST_F(CutShortUndoTest, YesFinishesItAndTheReservationItNamedGoes) {
    RunAndBeginUndo("IMG_1.jpg", Now());
    // The reservation under the old name, its line never written; and an empty file of the
    // user's that no journal names.
    work.write("IMG_1.jpg", "");
    work.write("notes.txt", "");
    Start();
    EXPECT_EQ(texts(), std::vector<std::string>({CutShortQuestion(3), UndoDone(3)}));
    Contents expected = before;
    expected["notes.txt"] = "";
    EXPECT_EQ(work.contents(), expected);
    EXPECT_TRUE(journal::ReadJournal(home.journalFile()).run.undone);
    boxes.clear();
    Start();
    EXPECT_TRUE(boxes.empty()) << "asked again: " << boxes.front().text;
}

TEST_F(CutShortUndoTest, NoKeepsItForTheNextUndoWhichGoesOn) {
    RunAndBeginUndo("IMG_1.jpg", Now());
    work.write("IMG_1.jpg", "");
    answer = [](const Box& box) { return box.type == MB_YESNO ? IDNO : 0; };
    Start();
    EXPECT_EQ(texts(), std::vector<std::string>({CutShortQuestion(3)}));
    EXPECT_EQ(work.read("IMG_1.jpg"), "") << "No touches nothing";
    boxes.clear();
    Start();
    EXPECT_TRUE(boxes.empty()) << "asked again: " << boxes.front().text;
    EXPECT_TRUE(UndoOffered());
    answer = {};
    Undo();
    EXPECT_EQ(texts(), std::vector<std::string>({UndoQuestion(3), UndoDone(3)}));
    EXPECT_EQ(work.contents(), before);
}

// A file that was under the name before the mark was written is not the mark, even empty: the
// user's, where the name was found taken.
TEST_F(CutShortUndoTest, AnEmptyFileOlderThanTheMarkStays) {
    RunAndBeginUndo("IMG_1.jpg", Now() + 60'000'000'000);
    work.write("IMG_1.jpg", "");
    StartAndExpectTheEmptyFileStays();
}

// Where the folder keeps when a file was made, a file made before the mark was written is not
// the mark, though it looks changed within FAT's two seconds of it.
TEST_F(CutShortUndoTest, AnEmptyFileMadeJustBeforeTheMarkStaysWhereBirthTimesAreKept) {
    RunAndBeginUndo("IMG_1.jpg", Now() + 1'000'000'000);
    work.write("IMG_1.jpg", "");
    tolvane::FileIdentity identity;
    const tolvane::test::FolderFd folder(work.path());
    ASSERT_FALSE(tolvane::IdentityAt(folder.get(), "IMG_1.jpg", &identity));
    if (identity.birthNs == 0) {
        GTEST_SKIP() << "the temp folder's file system keeps no birth times";
    }
    StartAndExpectTheEmptyFileStays();
}

// Killed between its link and its unlink, the way back left the file under both names: the
// name the run gave it goes.
TEST_F(CutShortUndoTest, AFileLinkedUnderItsOldNameLosesTheRunsName) {
    RunAndBeginUndo("", 0);
    ASSERT_EQ(link(work.file(given.at("IMG_2.jpg")).c_str(), work.file("IMG_2.jpg").c_str()), 0);
    Start();
    EXPECT_EQ(texts(), std::vector<std::string>({CutShortQuestion(3), UndoDone(3)}));
    const Photo photo = PhotographFolder(work);
    EXPECT_EQ(photo.contents, before);
    EXPECT_FALSE(photo.bSharedNames);
}

} // namespace
