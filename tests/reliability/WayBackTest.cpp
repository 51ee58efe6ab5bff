// The way back on evidence, fault by fault, through the real dialog on real folders: Undo and
// the recovery at start take back only what the journal proves the run did, leave every other
// file (the user's empty file under a wanted name, the user's hard links, a file put under a
// reused inode number or in a folder made again, names that only look like the run's marks)
// as it is, take the runs back one by one, refuse to run beside another window's way back, and
// refuse a journal no run could have written. Every entry of the folder (name, content, link
// count) is checked after the run and after the way back.
//
// A run cut short is made from a whole run: its journal is cut right after its last batch, which
// is what a kill during that batch's renames leaves (no results of the batch, no end).
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/journal/Store.h"
#include "platform/files/journal/Token.h"
#include "platform/window/Menu.h"
#include "support/Mounts.h"
#include "support/UndoQuestion.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedImmutable;
using tolvane::test::ScopedMount;
using tolvane::test::TempFolder;
using tolvane::test::WriteFile;
namespace journal = tolvane::journal;

namespace {

// One entry of a folder as the checks see it: a file's content and its link count, or the kind
// of anything else.
struct Entry {
    std::string content;
    nlink_t links = 1;
    bool operator==(const Entry&) const = default;
};

void PrintTo(const Entry& entry, std::ostream* pOut) {
    *pOut << "\"" << entry.content << "\" (" << entry.links << " links)";
}

using Folder = std::map<std::string, Entry>;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every entry of the folder but "." and "..": files with content and links, folders as "<dir>".
Folder Look(const std::string& folder) {
    Folder entries;
    for (const std::string& name : tolvane::test::NamesIn(folder)) {
        struct stat st;
        if (lstat((folder + "/" + name).c_str(), &st) != 0) {
            continue;
        }
        entries[name] = S_ISREG(st.st_mode) ? Entry{ReadWhole(folder + "/" + name), st.st_nlink}
                                            : Entry{"<not a file>", st.st_nlink};
    }
    return entries;
}

// Files of one link each.
Folder Files(std::initializer_list<std::pair<const char*, const char*>> files) {
    Folder folder;
    for (const auto& [name, content] : files) {
        folder[name] = Entry{content, 1};
    }
    return folder;
}

// Cuts the journal right after its last batch record, as a kill during that batch's renames
// leaves it: the header, then records of a u32 length, a type byte, the payload and a u32
// checksum.
void CutAfterLastBatch(const std::string& path) {
    const std::string bytes = ReadWhole(path);
    std::size_t at = 16;
    std::size_t cut = 0;
    while (at + 9 <= bytes.size()) {
        std::uint32_t nLength = 0;
        std::memcpy(&nLength, bytes.data() + at, sizeof nLength);
        const std::size_t next = at + 4 + 1 + nLength + 4;
        if (bytes[at + 4] == 'B') {
            cut = next;
        }
        at = next;
    }
    ASSERT_GT(cut, 0u) << "no batch in " << path;
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(cut)), 0);
}

// The most memory the process has held so far, in kilobytes.
long PeakKilobytes() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

const char* const kBusy =
    "Another Tolvane window is renaming or undoing right now. Try again when it has finished.";

class WayBackTest : public ::testing::Test {
protected:
    // The run of these options, as the user makes it in a window of its own.
    void Run(const Options& options) {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ApplyOptions(dlg, options);
        boxes.clear();
        PressRename(dlg);
    }
    // Undo chosen in the window menu of a window made for it.
    void Undo() {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        boxes.clear();
        dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
    }
    // Undo, asked about n files of folder and answered Yes, takes all n back.
    void UndoAll(const std::string& folder, int n) {
        const std::string question = Question(folder, n);
        Undo();
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{question, Done(folder, n)}));
    }
    // The program started again: the recovery's question, answered bYes.
    void Start(bool bYes) {
        boxes.setAnswer(bYes ? tolvane::test::AnswerYesOrOk : tolvane::test::AnswerNoOrOk);
        boxes.clear();
        {
            CRenameDlg dlg;
            ASSERT_TRUE(dlg.Create());
        }
        boxes.setAnswer(tolvane::test::AnswerYesOrOk);
    }
    static bool UndoOffered() {
        CRenameDlg dlg;
        EXPECT_TRUE(dlg.Create());
        CMenu* pMenu = dlg.GetSystemMenu(FALSE);
        return pMenu && pMenu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND) == MF_ENABLED;
    }
    std::string Question(const std::string& folder, int n) const {
        return tolvane::test::UndoQuestionFor(folder, n);
    }
    std::string Done(const std::string& folder, int n, const std::string& left = "") const {
        return tolvane::test::Thousands(n) +
               (n == 1 ? " file got its old name back in "
                       : " files got their old names back in ") +
               folder + "." + left;
    }
    std::string MakeFolder(const std::string& name) {
        const std::string path = root.file(name);
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        return path;
    }
    void RunStoppedBetweenLinkAndUnlink(const Options& options);
    // seen: where the folder is looked at (work itself, or what bindfs shows of it).
    void AnotherFileUnderTheRunsName(const std::string& work, const std::string& seen);

    // The rename error boxes shown.
    std::size_t Errors() const {
        std::size_t n = 0;
        for (const std::string& text : boxes.texts()) {
            n += text.rfind("Cannot rename ", 0) == 0 ? 1 : 0;
        }
        return n;
    }

    ScopedConfigHome home;
    TempFolder root;
    tolvane::test::ScopedMessageBoxes boxes;
    tolvane::test::ScopedSounds sounds;
};

// ---- a. The user's empty file held the name the run wanted. ----

// photo.jpg becomes photo.txt, which the user's empty file holds: the photo gets photo (2).txt.
// An empty file is no evidence of a reservation of the run: it is never removed.
Options ToText(const std::string& folder) {
    Options o;
    o.folder = folder;
    o.useCurrentName = true;
    o.autoNumber = false;
    o.changeExt = true;
    o.newExt = "txt";
    o.scope = 1;
    o.extensions = {"jpg"};
    return o;
}

enum class WayBack { Undo, RecoveryYes, RecoveryNo };

class EmptyFileUnderTheWantedName : public WayBackTest,
                                    public ::testing::WithParamInterface<WayBack> {};

TEST_P(EmptyFileUnderTheWantedName, IsLeftAndThePhotoGoesBack) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/photo.jpg", "a photo"));
    ASSERT_TRUE(WriteFile(work + "/photo.txt", ""));
    const Folder before = Look(work);
    Run(ToText(work));
    const Folder renamed = Files({{"photo (2).txt", "a photo"}, {"photo.txt", ""}});
    ASSERT_EQ(Look(work), renamed);

    switch (GetParam()) {
    case WayBack::Undo:
        UndoAll(work, 1);
        EXPECT_EQ(Look(work), before);
        break;
    case WayBack::RecoveryYes:
        CutAfterLastBatch(home.journalFile());
        Start(true);
        EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                     "The last rename did not finish: in " + work +
                                         ", 1 of 1 file had been renamed when it stopped.\nUndo "
                                         "it, so that they get their old names back?",
                                     Done(work, 1)}));
        EXPECT_EQ(Look(work), before);
        break;
    case WayBack::RecoveryNo:
        CutAfterLastBatch(home.journalFile());
        Start(false);
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(Look(work), renamed) << "the run kept as it stopped";
        EXPECT_EQ(journal::ReadJournal(home.journalFile()).run.end, journal::End::CutShort);
        UndoAll(work, 1);
        EXPECT_EQ(Look(work), before);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(WayBack, EmptyFileUnderTheWantedName,
                         ::testing::Values(WayBack::Undo, WayBack::RecoveryYes,
                                           WayBack::RecoveryNo));

// ---- b. Hard links the user made. ----

// Prefix T_, current name, numbering, only .jpg: the user's links under other extensions are no
// files of the run.
Options Prefixed(const std::string& folder, const std::string& prefix = "T_") {
    Options o;
    o.folder = folder;
    o.prefix = prefix;
    o.useCurrentName = true;
    o.autoNumber = true;
    o.scope = 1;
    o.extensions = {"jpg"};
    return o;
}

TEST_F(WayBackTest, UndoNeitherRemovesNorRenamesALinkOfTheUsers) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/photo.jpg", "a photo"));
    ASSERT_EQ(link((work + "/photo.jpg").c_str(), (work + "/before.lnk").c_str()), 0);
    Run(Prefixed(work));
    EXPECT_EQ(Look(work),
              (Folder{{"T_photo1.jpg", {"a photo", 2}}, {"before.lnk", {"a photo", 2}}}));
    ASSERT_EQ(link((work + "/T_photo1.jpg").c_str(), (work + "/after.lnk").c_str()), 0);

    UndoAll(work, 1);
    EXPECT_EQ(Look(work), (Folder{{"photo.jpg", {"a photo", 3}},
                                  {"before.lnk", {"a photo", 3}},
                                  {"after.lnk", {"a photo", 3}}}));
}

// The road that links first, stopped between its link and the unlink of the old name: the
// photo is under its old name and its new one, beside the user's own link.
void WayBackTest::RunStoppedBetweenLinkAndUnlink(const Options& options) {
    auto failUnlinks = [](tolvane::RenameStep step, int, const std::string&) {
        return step == tolvane::RenameStep::UnlinkOld || step == tolvane::RenameStep::UnlinkNew
                   ? std::make_error_code(std::errc::io_error)
                   : std::error_code();
    };
    tolvane::SetRenameRoadFactory([failUnlinks](int dirFd) {
        return tolvane::RenameRoad(dirFd, tolvane::RoadKind::LinkThenUnlink, failUnlinks);
    });
    Run(options);
    tolvane::SetRenameRoadFactory({});
}

struct TwoNamesCase {
    const char* title;
    bool bCut;    // the journal cut after its batch, as a kill leaves it
    WayBack way;  // Undo, or the recovery's answer
    Folder after; // the folder after the way back
};

void PrintTo(const TwoNamesCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class PhotoUnderTwoNames : public WayBackTest,
                           public ::testing::WithParamInterface<TwoNamesCase> {};

TEST_P(PhotoUnderTwoNames, LosesOnlyTheNameTheWayBackDoesNotKeep) {
    const TwoNamesCase& c = GetParam();
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/photo.jpg", "a photo"));
    ASSERT_EQ(link((work + "/photo.jpg").c_str(), (work + "/mine.lnk").c_str()), 0);
    RunStoppedBetweenLinkAndUnlink(Prefixed(work));
    ASSERT_EQ(Errors(), 1u);
    ASSERT_EQ(Look(work), (Folder{{"photo.jpg", {"a photo", 3}},
                                  {"T_photo1.jpg", {"a photo", 3}},
                                  {"mine.lnk", {"a photo", 3}}}));
    if (c.bCut) {
        CutAfterLastBatch(home.journalFile());
    }
    switch (c.way) {
    case WayBack::Undo:
        Undo();
        break;
    case WayBack::RecoveryYes:
        Start(true);
        break;
    case WayBack::RecoveryNo:
        Start(false);
        break;
    }
    EXPECT_EQ(Look(work), c.after);
}

const TwoNamesCase kTwoNames[] = {
    {"UndoOfTheWholeRun",
     false,
     WayBack::Undo,
     {{"photo.jpg", {"a photo", 2}}, {"mine.lnk", {"a photo", 2}}}},
    {"RecoveryYes",
     true,
     WayBack::RecoveryYes,
     {{"photo.jpg", {"a photo", 2}}, {"mine.lnk", {"a photo", 2}}}},
    // The run is kept: its old name goes, and no name of the user's.
    {"RecoveryNo",
     true,
     WayBack::RecoveryNo,
     {{"T_photo1.jpg", {"a photo", 2}}, {"mine.lnk", {"a photo", 2}}}},
};

INSTANTIATE_TEST_SUITE_P(WayBack, PhotoUnderTwoNames, ::testing::ValuesIn(kTwoNames),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- c. Without inode numbers or birth times: the rule of size and time. ----

// A folder where files are known by their size and time of change (bindfs: no birth time comes
// through FUSE), or nothing with why.
class SizeAndTimeFolder {
public:
    SizeAndTimeFolder() : m_fs(ScratchFileSystem::Kind::Bindfs, 0) {
        if (!m_fs.mounted()) {
            m_why = m_fs.why();
            return;
        }
        const bool bWritten = WriteFile(m_fs.path() + "/probe", "probe");
        const int fd = open(m_fs.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        tolvane::FileIdentity identity;
        const bool bTaken = bWritten && fd >= 0 && !tolvane::IdentityAt(fd, "probe", &identity);
        close(fd);
        unlink((m_fs.path() + "/probe").c_str());
        if (!bTaken || identity.rule != tolvane::IdentityRule::BySizeAndTime) {
            m_why = m_fs.driver() + " gives a birth time here";
        }
    }
    const std::string& why() const { return m_why; }
    std::string path() const { return m_fs.path(); }
    // The folder bindfs shows, where the checks look: bindfs keeps what it has said of a file
    // (its link count after the road's link, say) for a moment.
    std::string backing() const { return m_fs.backing(); }

private:
    ScratchFileSystem m_fs;
    std::string m_why;
};

// The way back where files are known by size and time: a folder "work" on such a file system,
// and where its entries are looked at.
class SizeAndTimeTest : public WayBackTest {
protected:
    void SetUp() override {
        if (!m_fs.why().empty()) {
            GTEST_SKIP() << m_fs.why();
        }
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    }

    SizeAndTimeFolder m_fs;
    const std::string work = m_fs.path() + "/work";
    const std::string seen = m_fs.backing() + "/work";
};

TEST_F(SizeAndTimeTest, TheUsersFileThatHeldTheWantedNameIsNotRenamed) {
    ASSERT_TRUE(WriteFile(work + "/holiday.jpg", "the photo"));
    ASSERT_TRUE(WriteFile(work + "/holiday.txt", "the user's notes"));
    const Folder before = Look(seen);
    Run(ToText(work));
    ASSERT_EQ(Look(seen),
              Files({{"holiday (2).txt", "the photo"}, {"holiday.txt", "the user's notes"}}));
    UndoAll(work, 1);
    EXPECT_EQ(Look(seen), before);
}

// The folder is deleted and made again, with other files under the names the run gave: none of
// them is the run's, whatever the folder's inode number is now.
TEST_F(SizeAndTimeTest, AFolderMadeAgainIsNotTakenBack) {
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    ASSERT_TRUE(WriteFile(work + "/b.jpg", "photo b"));
    Run(Prefixed(work));
    ASSERT_EQ(Look(seen), Files({{"T_a1.jpg", "photo a"}, {"T_b2.jpg", "photo b"}}));
    for (const char* name : {"T_a1.jpg", "T_b2.jpg"}) {
        ASSERT_EQ(unlink((work + "/" + name).c_str()), 0);
    }
    ASSERT_EQ(rmdir(work.c_str()), 0);
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(work + "/T_a1.jpg", "another file, of another size"));
    ASSERT_TRUE(WriteFile(work + "/T_b2.jpg", "and one more"));
    const Folder made = Look(seen);
    Undo();
    EXPECT_EQ(Look(seen), made);
    ASSERT_FALSE(boxes.empty());
    // Passed over, with the reason, and nothing before it to undo; or, where the folder's inode
    // number came back, nothing of it is found.
    const std::string& told = boxes.back().text;
    EXPECT_TRUE((told.rfind("The rename of ", 0) == 0 &&
                 told.find(" is passed over: the folder " + work +
                           " is not the one that was renamed. Undo offers it again once its "
                           "folder can be used.\n\nThere is no earlier rename to undo.") !=
                     std::string::npos) ||
                told.rfind("0 files got their old names back in ", 0) == 0)
        << told;
}

// A file of the user's put under the name the run gave, perhaps with the inode number of the
// run's file (a file system gives a freed number out again): it is another file, by either rule.
void WayBackTest::AnotherFileUnderTheRunsName(const std::string& work, const std::string& seen) {
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    ASSERT_TRUE(WriteFile(work + "/b.jpg", "photo b"));
    Run(Prefixed(work));
    ASSERT_EQ(Look(seen), Files({{"T_a1.jpg", "photo a"}, {"T_b2.jpg", "photo b"}}));
    struct stat st;
    ASSERT_EQ(stat((work + "/T_a1.jpg").c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    ASSERT_EQ(unlink((work + "/T_a1.jpg").c_str()), 0);
    ASSERT_TRUE(WriteFile(work + "/T_a1.jpg", "the user's own, of another size"));
    ASSERT_EQ(stat((work + "/T_a1.jpg").c_str(), &st), 0);
    std::printf("[     INFO ] the inode number was %s\n",
                st.st_ino == inode ? "given out again" : "not given out again");
    const std::string question = Question(work, 1);
    Undo();
    EXPECT_EQ(Look(seen),
              Files({{"T_a1.jpg", "the user's own, of another size"}, {"b.jpg", "photo b"}}));
    EXPECT_EQ(
        boxes.texts(),
        (std::vector<std::string>{
            question, Done(work, 1, "\nThis one could not:\nT_a1.jpg: replaced by another file")}));
}

TEST_F(WayBackTest, AFileUnderAReusedInodeNumberIsNotRenamed) {
    const std::string work = MakeFolder("work");
    AnotherFileUnderTheRunsName(work, work);
}

TEST_F(SizeAndTimeTest, AFileUnderTheRunsNameIsNotRenamed) {
    AnotherFileUnderTheRunsName(work, seen);
}

// ---- d. Names that only look like the run's marks. ----

// Every file, prefix T_, current name, numbering.
Options AllFiles(const std::string& folder) {
    Options o = Prefixed(folder);
    o.scope = 0;
    return o;
}

TEST_F(WayBackTest, LookAlikesChangeNothingBeforeYesAndAreRenamedAsOrdinaryFiles) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/budget.xls.tolvane-99999-7", "the budget"));
    ASSERT_TRUE(WriteFile(work + "/marker.tolvane-99999-1", ""));
    ASSERT_TRUE(WriteFile(work + "/notes.txt", ""));
    ASSERT_TRUE(WriteFile(work + "/notes.txt.tolvane-99998-2", "the notes"));
    const Folder before = Look(work);
    // A journal of an earlier run is there, so that its token is known.
    const std::string other = MakeFolder("other");
    ASSERT_TRUE(WriteFile(other + "/x.jpg", "x"));
    Run(Prefixed(other));

    boxes.setAnswer(tolvane::test::AnswerNoOrOk);
    Run(AllFiles(work));
    EXPECT_EQ(boxes.types(), std::vector<unsigned>{MB_YESNO});
    EXPECT_EQ(Look(work), before);
    // Nor does the program's start.
    Start(true);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Look(work), before);

    boxes.setAnswer(tolvane::test::AnswerYesOrOk);
    Run(AllFiles(work));
    ASSERT_EQ(boxes.size(), 1u) << boxes.back().text;
    EXPECT_EQ(boxes[0].text.rfind("Total files to rename: 4    ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(Look(work), Files({{"T_budget.xls1.tolvane-99999-7", "the budget"},
                                 {"T_marker2.tolvane-99999-1", ""},
                                 {"T_notes3.txt", ""},
                                 {"T_notes.txt4.tolvane-99998-2", "the notes"}}));
    UndoAll(work, 4);
    EXPECT_EQ(Look(work), before);
}

// ---- e. A run that renamed nothing; a state folder that cannot be written. ----

TEST_F(WayBackTest, ARunThatRenamedNothingLeavesThePreviousRunUndoable) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    const Folder before = Look(work);
    Run(Prefixed(work));
    ASSERT_EQ(Look(work), Files({{"T_a1.jpg", "photo a"}}));
    ASSERT_EQ(journal::ListJournals().size(), 1u);

    // A folder in which nothing can be renamed: its files, and the folder itself, immutable.
    const std::string frozen = MakeFolder("frozen");
    ASSERT_TRUE(WriteFile(frozen + "/x.jpg", "photo x"));
    {
        ScopedImmutable file(frozen + "/x.jpg");
        ScopedImmutable folder(frozen);
        if (!file.set() || !folder.set()) {
            GTEST_SKIP() << "the temp folder's file system refuses chattr +i";
        }
        Run(Prefixed(frozen));
        EXPECT_EQ(Errors(), 1u);
    }
    EXPECT_EQ(Look(frozen), Files({{"x.jpg", "photo x"}}));
    EXPECT_EQ(journal::ListJournals().size(), 1u) << "the run that renamed nothing keeps none";
    EXPECT_TRUE(UndoOffered());

    UndoAll(work, 1);
    EXPECT_EQ(Look(work), before);
}

TEST_F(WayBackTest, AfterARunThatCouldNotBeJournaledNoEarlierRunIsOffered) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    Run(Prefixed(work));
    ASSERT_TRUE(UndoOffered());
    const std::string second = MakeFolder("second");
    ASSERT_TRUE(WriteFile(second + "/b.jpg", "photo b"));
    {
        ScopedImmutable state(home.stateHome() + "/tolvane");
        if (!state.set()) {
            GTEST_SKIP() << "the temp folder's file system refuses chattr +i";
        }
        Run(Prefixed(second, "U_"));
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.rfind("Undo will not be available for this rename: ", 0), 0u)
            << boxes[1].text;
        EXPECT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));
        EXPECT_FALSE(UndoOffered());
        Undo();
        EXPECT_EQ(boxes.texts(),
                  std::vector<std::string>{"The last rename could not be journaled, so no earlier "
                                           "rename is offered for undoing."});
        EXPECT_EQ(Look(work), Files({{"T_a1.jpg", "photo a"}}));
        EXPECT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));
    }
    // A run journaled again: Undo is offered again, for that run.
    Run(Prefixed(second, "V_"));
    EXPECT_TRUE(UndoOffered());
    UndoAll(second, 1);
    EXPECT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));
}

// A state folder too full for a journal (a tmpfs of its own, filled up), the unjournaled run in a
// process of its own (the rename driver): this process never saw that run, yet its windows and
// those of every later process offer no run from before it. A run journaled again is offered,
// and once it is undone the runs before the unjournaled one stay out of reach, with the
// question saying so.
TEST_F(WayBackTest, AnUnjournaledRunInAnotherProcessHidesTheRunsBeforeIt) {
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    const std::string state = home.stateHome() + "/tolvane";
    ASSERT_EQ(mkdir(home.stateHome().c_str(), 0700), 0);
    ASSERT_EQ(mkdir(state.c_str(), 0700), 0);
    ScopedMount tmpfs = ScopedMount::Tmpfs(state, MS_NOSUID | MS_NODEV, "size=1m,mode=0700");
    if (!tmpfs.ok()) {
        GTEST_SKIP() << tmpfs.why();
    }
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    Run(Prefixed(work));
    ASSERT_EQ(Look(work), Files({{"T_a1.jpg", "photo a"}}));
    ASSERT_TRUE(UndoOffered());

    // Every block of the state folder taken.
    const std::string filler = state + "/filler";
    {
        std::ofstream out(filler, std::ios::binary);
        const std::string block(4096, 'x');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    const std::string second = MakeFolder("second");
    ASSERT_TRUE(WriteFile(second + "/b.jpg", "photo b"));
    const std::vector<std::string> ran = RunDriver({second, "U_", "1"}, home.path());
    ASSERT_EQ(ran.size(), 2u);
    EXPECT_NE(ran[1].find("Undo will not be available for this rename: "), std::string::npos)
        << ran[1];
    ASSERT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));

    const char* const kUnjournaled =
        "The last rename could not be journaled, so no earlier rename is offered for undoing.";
    EXPECT_FALSE(UndoOffered());
    Undo();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{kUnjournaled});
    // A later process alike.
    const std::vector<std::string> undone = RunDriver({"--undo"}, home.path());
    ASSERT_EQ(undone.size(), 1u);
    EXPECT_NE(undone[0].find(kUnjournaled), std::string::npos) << undone[0];
    EXPECT_EQ(Look(work), Files({{"T_a1.jpg", "photo a"}}));
    EXPECT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));

    // Room again: a run journaled again is offered, and its question tells that it is the last.
    ASSERT_EQ(unlink(filler.c_str()), 0);
    Run(Prefixed(second, "V_"));
    ASSERT_EQ(Look(second), Files({{"V_U_b11.jpg", "photo b"}}));
    EXPECT_TRUE(UndoOffered());
    const std::string question = Question(second, 1);
    Undo();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 question + "\nNo rename before it can be undone: an earlier one "
                                            "could not be journaled.",
                                 Done(second, 1)}));
    EXPECT_EQ(Look(second), Files({{"U_b1.jpg", "photo b"}}));
    EXPECT_FALSE(UndoOffered());
    Undo();
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{"An earlier rename could not be journaled, so no rename "
                                       "before it is offered for undoing."});
    EXPECT_EQ(Look(work), Files({{"T_a1.jpg", "photo a"}}));
}

// A run whose folder is gone (moved away, as a share that is not mounted) is passed over with a
// word: the runs before it can still be undone, and it is offered again once its folder is back.
TEST_F(WayBackTest, ARunWhoseFolderIsGoneIsPassedOverAndTheRunsBeforeItAreReached) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    Run(Prefixed(work));
    const std::string workQuestion = Question(work, 1);
    const std::string gone = MakeFolder("gone");
    ASSERT_TRUE(WriteFile(gone + "/b.jpg", "photo b"));
    Run(Prefixed(gone, "G_"));
    const std::string goneQuestion = Question(gone, 1);
    const std::string when = tolvane::test::ShapeOfNextUndo(gone).when;
    const std::string moved = root.file("moved");
    ASSERT_EQ(rename(gone.c_str(), moved.c_str()), 0);

    const std::string passed = "The rename of " + when + " in " + gone +
                               " is passed over: the folder " + gone +
                               " cannot be read: No such file or directory. Undo offers it "
                               "again once its folder can be used.\n\n";
    EXPECT_TRUE(UndoOffered());
    Undo();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{passed + workQuestion, Done(work, 1)}));
    EXPECT_EQ(Look(work), Files({{"a.jpg", "photo a"}}));
    Undo();
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{passed + "The last rename has been undone already."});

    // Back in its place, the run is offered again and taken back.
    ASSERT_EQ(rename(moved.c_str(), gone.c_str()), 0);
    Undo();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{goneQuestion, Done(gone, 1)}));
    EXPECT_EQ(Look(gone), Files({{"b.jpg", "photo b"}}));
}

// ---- f. Two windows of one process. ----

TEST_F(WayBackTest, WhileOneWindowAsksWhetherToUndoTheOthersRunIsRefused) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    const Folder before = Look(work);
    Run(Prefixed(work));
    const std::string path = home.journalFile();
    const std::string other = MakeFolder("other");
    ASSERT_TRUE(WriteFile(other + "/b.jpg", "photo b"));

    CRenameDlg undoing;
    ASSERT_TRUE(undoing.Create());
    CRenameDlg renaming;
    ASSERT_TRUE(renaming.Create());
    ApplyOptions(renaming, Prefixed(other));
    boxes.clear();
    boxes.setAnswer([&](const std::string& text, unsigned type) {
        if (type == MB_YESNO && text.rfind("Undo the rename of ", 0) == 0) {
            PressRename(renaming); // the other window, while this one asks
        }
        return tolvane::test::AnswerYesOrOk(text, type);
    });
    const std::string question = Question(work, 1);
    undoing.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
    boxes.setAnswer(tolvane::test::AnswerYesOrOk);

    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{question, kBusy, Done(work, 1)}));
    EXPECT_EQ(Look(work), before);
    EXPECT_EQ(Look(other), Files({{"b.jpg", "photo b"}}));
    const journal::ReadResult read = journal::ReadJournal(path);
    ASSERT_EQ(read.status, journal::Status::Ok) << read.error.words;
    EXPECT_TRUE(read.run.undone) << "recorded in the journal it took back";
    EXPECT_EQ(read.run.undoneRecord.back, 1u);
    EXPECT_EQ(journal::ListJournals().size(), 1u) << "the refused run left no journal";
}

// ---- g. Undo run by run. ----

TEST_F(WayBackTest, ThreeRunsAreTakenBackOneByOne) {
    const std::string work = MakeFolder("work");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        ASSERT_TRUE(WriteFile(work + "/" + name, std::string("photo ") + name));
    }
    std::vector<Folder> states{Look(work)};
    for (const char* prefix : {"A_", "B_", "C_"}) {
        Run(Prefixed(work, prefix));
        states.push_back(Look(work));
        ASSERT_NE(states.back(), states[states.size() - 2]) << prefix;
    }
    EXPECT_EQ(states[3], Files({{"C_B_A_a111.jpg", "photo a.jpg"},
                                {"C_B_A_b222.jpg", "photo b.jpg"},
                                {"C_B_A_c333.jpg", "photo c.jpg"}}));
    for (int n = 2; n >= 0; --n) {
        SCOPED_TRACE(n);
        UndoAll(work, 3);
        EXPECT_EQ(Look(work), states[static_cast<size_t>(n)]);
    }
    Undo();
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The last rename has been undone already."});
    EXPECT_EQ(Look(work), states[0]);
}

// The later run was not journaled here (another process that could not keep its journal, or
// one whose journal is gone): the earlier run's Undo leaves every file it renamed again.
TEST_F(WayBackTest, AFileALaterRunRenamedAgainIsLeftByTheEarlierRunsUndo) {
    const std::string work = MakeFolder("work");
    for (const char* name : {"a.jpg", "b.png"}) {
        ASSERT_TRUE(WriteFile(work + "/" + name, std::string("photo ") + name));
    }
    Options first = Prefixed(work, "A_");
    first.extensions = {"jpg", "png"};
    Run(first);
    ASSERT_EQ(Look(work), Files({{"A_a1.jpg", "photo a.jpg"}, {"A_b2.png", "photo b.png"}}));
    const std::string firstJournal = home.journalFile();
    Run(Prefixed(work, "B_")); // the .jpg alone
    ASSERT_EQ(Look(work), Files({{"B_A_a11.jpg", "photo a.jpg"}, {"A_b2.png", "photo b.png"}}));
    ASSERT_NE(home.journalFile(), firstJournal);
    ASSERT_EQ(unlink(home.journalFile().c_str()), 0);

    const std::string question = Question(work, 1);
    Undo();
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{
                                 question, Done(work, 1,
                                                "\nThis one could not:\nA_a1.jpg: renamed since "
                                                "the run; it is named B_A_a11.jpg now")}));
    EXPECT_EQ(Look(work), Files({{"B_A_a11.jpg", "photo a.jpg"}, {"b.png", "photo b.png"}}));
}

// ---- h. An overlay. ----

TEST_F(WayBackTest, ARunAndItsUndoFindEveryFileOnAnOverlay) {
    for (const char* name : {"lower", "upper", "work", "merged"}) {
        root.mkdir(name);
    }
    // Files of the lower layer, seen through the overlay from the start, and one made there.
    ASSERT_TRUE(WriteFile(root.file("lower/a.jpg"), "photo a"));
    ASSERT_TRUE(WriteFile(root.file("lower/b.jpg"), "photo b"));
    ScopedMount overlay("overlay", root.file("merged"), "overlay", 0,
                        "lowerdir=" + root.file("lower") + ",upperdir=" + root.file("upper") +
                            ",workdir=" + root.file("work"));
    if (!overlay.ok()) {
        GTEST_SKIP() << "overlay: " << overlay.why();
    }
    const std::string merged = root.file("merged");
    ASSERT_TRUE(WriteFile(merged + "/c.jpg", "photo c"));
    const Folder before = Look(merged);
    Run(Prefixed(merged));
    EXPECT_EQ(Look(merged),
              Files({{"T_a1.jpg", "photo a"}, {"T_b2.jpg", "photo b"}, {"T_c3.jpg", "photo c"}}));
    UndoAll(merged, 3);
    EXPECT_EQ(Look(merged), before);
}

// Two files of one run with the same size and time, as an unpacked archive leaves them, swapped
// by hand after the run. On an overlay size and time are the identity, and they match either
// file; the inode number, which the overlay keeps across copy-up, tells them apart: each was
// renamed since, and is left where the user put it, named in the closing box. Nothing gives a
// file the other's old name.
TEST_F(WayBackTest, TwoFilesOfOneSizeAndTimeSwappedByHandOnAnOverlayAreNotMixedUp) {
    for (const char* name : {"lower", "upper", "work", "merged"}) {
        root.mkdir(name);
    }
    ASSERT_TRUE(WriteFile(root.file("lower/a.jpg"), "photo a"));
    ASSERT_TRUE(WriteFile(root.file("lower/b.jpg"), "photo b"));
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    for (const char* name : {"lower/a.jpg", "lower/b.jpg"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, root.file(name).c_str(), times, 0), 0);
    }
    ScopedMount overlay("overlay", root.file("merged"), "overlay", 0,
                        "lowerdir=" + root.file("lower") + ",upperdir=" + root.file("upper") +
                            ",workdir=" + root.file("work"));
    if (!overlay.ok()) {
        GTEST_SKIP() << "overlay: " << overlay.why();
    }
    const std::string merged = root.file("merged");
    Run(Prefixed(merged));
    ASSERT_EQ(Look(merged), Files({{"T_a1.jpg", "photo a"}, {"T_b2.jpg", "photo b"}}));
    const std::string when = tolvane::test::ShapeOfNextUndo(merged).when;
    // Swapped by hand; the times stay as they were.
    ASSERT_EQ(rename((merged + "/T_a1.jpg").c_str(), (merged + "/swap").c_str()), 0);
    ASSERT_EQ(rename((merged + "/T_b2.jpg").c_str(), (merged + "/T_a1.jpg").c_str()), 0);
    ASSERT_EQ(rename((merged + "/swap").c_str(), (merged + "/T_b2.jpg").c_str()), 0);
    const Folder swapped = Look(merged);

    Undo();
    EXPECT_EQ(Look(merged), swapped);
    EXPECT_EQ(
        boxes.texts(),
        (std::vector<std::string>{
            "Undo the rename of " + when + " in " + merged + "?\n0 files get their old names back.",
            Done(merged, 0,
                 "\nThese could not:\nT_a1.jpg: renamed since the run; it is named "
                 "T_b2.jpg now\nT_b2.jpg: renamed since the run; it is named T_a1.jpg "
                 "now")}));
}

// The same, where nothing but size and time was there to record (a file system whose inode
// numbers say nothing, as the journal of such a run holds them): the evidence matches either
// file, so it decides nothing, and neither file is moved, with the reason in the closing box.
TEST_F(WayBackTest, TwoFilesOfOneSizeAndTimeThatNothingTellsApartAreLeftAsTheyAre) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/T_a1.jpg", "photo a"));
    ASSERT_TRUE(WriteFile(work + "/T_b2.jpg", "photo b"));
    const struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
    for (const char* name : {"T_a1.jpg", "T_b2.jpg"}) {
        ASSERT_EQ(utimensat(AT_FDCWD, (work + "/" + name).c_str(), times, 0), 0);
    }
    // The journal of the run that gave them these names, as such a file system has it written.
    {
        const int dirFd = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(dirFd, 0);
        tolvane::FileIdentity folder;
        ASSERT_FALSE(tolvane::IdentityOf(dirFd, &folder));
        close(dirFd);
        journal::Start start;
        start.user = static_cast<std::uint32_t>(geteuid());
        start.pid = static_cast<std::uint32_t>(getpid());
        start.startNs = NowNs();
        start.folderDevice = folder.device;
        start.folderInode = folder.inode;
        start.total = 2;
        start.token = journal::NewRunToken();
        start.folder = work;
        tolvane::FileIdentity identity;
        identity.rule = tolvane::IdentityRule::BySizeAndTime;
        identity.size = 7;
        identity.mtimeNs = 1700000000LL * 1000000000LL;
        journal::RunLock lock;
        ASSERT_TRUE(lock.IsHeld());
        journal::Writer writer;
        ASSERT_FALSE(writer.Begin(start, lock));
        journal::Batch batch;
        ASSERT_TRUE(batch.Add(identity, "a.jpg", "T_a1.jpg"));
        ASSERT_TRUE(batch.Add(identity, "b.jpg", "T_b2.jpg"));
        ASSERT_FALSE(writer.WriteBatch(batch)) << writer.LastError().words;
        journal::Results results(0);
        ASSERT_TRUE(results.Add(journal::Outcome::Renamed, "T_a1.jpg"));
        ASSERT_TRUE(results.Add(journal::Outcome::Renamed, "T_b2.jpg"));
        ASSERT_FALSE(writer.WriteResults(results)) << writer.LastError().words;
        ASSERT_FALSE(writer.WriteEnd(journal::End::Complete, 2)) << writer.LastError().words;
    }
    // Swapped by hand, the times as they were.
    ASSERT_EQ(rename((work + "/T_a1.jpg").c_str(), (work + "/swap").c_str()), 0);
    ASSERT_EQ(rename((work + "/T_b2.jpg").c_str(), (work + "/T_a1.jpg").c_str()), 0);
    ASSERT_EQ(rename((work + "/swap").c_str(), (work + "/T_b2.jpg").c_str()), 0);
    const Folder swapped = Look(work);
    const std::string when = tolvane::test::ShapeOfNextUndo(work).when;

    EXPECT_TRUE(UndoOffered());
    Undo();
    EXPECT_EQ(Look(work), swapped);
    const std::string why = ": another file of the run has the same size and time, and nothing "
                            "tells the two apart; left as it is";
    EXPECT_EQ(
        boxes.texts(),
        (std::vector<std::string>{
            "Undo the rename of " + when + " in " + work + "?\n0 files get their old names back.",
            Done(work, 0, "\nThese could not:\nT_a1.jpg" + why + "\nT_b2.jpg" + why)}));
}

// ---- i. A journal no run could have written. ----

TEST_F(WayBackTest, AJournalOfAGigabyteIsRefusedAsDamagedWithoutBeingRead) {
    const std::string work = MakeFolder("work");
    ASSERT_TRUE(WriteFile(work + "/a.jpg", "photo a"));
    const Folder before = Look(work);
    // A run of one file, cut short, then made a gigabyte long (sparse).
    journal::Start start;
    start.user = static_cast<std::uint32_t>(geteuid());
    start.pid = static_cast<std::uint32_t>(getpid());
    start.startNs = 1700000000000000000;
    start.total = 1;
    start.token = journal::NewRunToken();
    start.folder = work;
    const std::string path =
        journal::StateFolder() + "/" + journal::RunFileName(start.startNs, start.token);
    ASSERT_FALSE(journal::MakeStateFolder());
    journal::Batch batch;
    tolvane::FileIdentity identity;
    identity.size = 7;
    ASSERT_TRUE(batch.Add(identity, "a.jpg", "T_a1.jpg"));
    const int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string bytes =
        journal::EncodeHeader() + journal::EncodeStart(start) + batch.Record();
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(ftruncate(fd, off_t{1} << 30), 0);
    close(fd);

    const long nPeakBefore = PeakKilobytes();
    Start(true);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The journal of the last rename, " + path +
                                 ", cannot be used: it is larger than any rename could have "
                                 "written. It was put aside as " +
                                 path + ".damaged. The last rename cannot be undone.");
    EXPECT_LT(PeakKilobytes() - nPeakBefore, 64 * 1024) << "kilobytes more than before";
    EXPECT_EQ(Look(work), before);
    EXPECT_TRUE(journal::ListJournals().empty());
    unlink((path + ".damaged").c_str());
}

} // namespace
