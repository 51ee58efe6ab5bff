// Runs that meet trouble: a file that cannot be renamed, a name too long for the file system, a
// read-only file system, a folder that changes under the run, a file system that ignores case,
// and a very large folder. Whatever happens, every file is still there, and the user is told of
// every file that kept its old name against the options.
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::FillFolder;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedImmutable;
using tolvane::test::TempFolder;
using tolvane::test::WriteFile;
using tolvane::test::WriteFiles;

namespace {

// Faults injected, for the closing figures.
int g_nFaults = 0;

// Files IMG_1.JPG ... IMG_n.JPG, each holding its own name.
void MakePhotos(const std::string& folder, int n) {
    ASSERT_TRUE(FillFolder(
        folder, 1, n, [](int i) { return "IMG_" + std::to_string(i) + ".JPG"; },
        [](int i) { return "photo IMG_" + std::to_string(i) + ".JPG"; }));
}

// Prefix "Trip", numbering from 1, every file: IMG_3.JPG becomes Trip3.JPG, or, with the
// current name, TripIMG_33.JPG.
Options TripOptions(const std::string& folder, bool bCurrentName = false) {
    Options o;
    o.folder = folder;
    o.prefix = "Trip";
    o.useCurrentName = bCurrentName;
    o.scope = 0;
    return o;
}

// Every file's extension lowered, nothing else: IMG_3.JPG becomes IMG_3.jpg, a change of case
// alone.
Options LoweredExtensions(const std::string& folder) {
    Options o;
    o.folder = folder;
    o.useCurrentName = true;
    o.autoNumber = false;
    o.extLower = true;
    o.scope = 0;
    return o;
}

// Runs the dialog once on these options with these answers.
void RunDialog(const Options& options, BoxAnswerer& boxes) {
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ApplyOptions(dlg, options);
    boxes.clear();
    PressRename(dlg);
    EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->IsWindowVisible());
}

// The folder as it should be: the photos renamed (photo, number) and the photos kept.
std::map<std::string, std::string> Photos(std::initializer_list<std::pair<int, int>> renamed,
                                          std::initializer_list<int> kept,
                                          bool bCurrentName = false) {
    std::map<std::string, std::string> files;
    for (auto [from, to] : renamed) {
        std::string current = bCurrentName ? "IMG_" + std::to_string(from) : "";
        files["Trip" + current + std::to_string(to) + ".JPG"] =
            "photo IMG_" + std::to_string(from) + ".JPG";
    }
    for (int i : kept) {
        files["IMG_" + std::to_string(i) + ".JPG"] = "photo IMG_" + std::to_string(i) + ".JPG";
    }
    return files;
}

// A name of 251 bytes that sorts where IMG_<n>.JPG would: with "Trip", the current name and a
// number in front of its extension it comes to 256 bytes, one more than a name may have.
std::string LongName(int n) {
    return "IMG_" + std::to_string(n) + std::string(242, 'x') + ".JPG";
}

class FaultTest : public ::testing::Test {
protected:
    // A folder where chattr +i works: the temp folder, or else an ext4 image. Empty when the
    // machine allows neither; why says what was refused.
    std::string ImmutableCapableFolder(std::string* pWhy) {
        std::string probe = m_root.file("probe");
        if (WriteFile(probe, "x") && SetImmutable(probe, true)) {
            SetImmutable(probe, false);
            unlink(probe.c_str());
            return m_root.file("work");
        }
        unlink(probe.c_str());
        m_pScratch = std::make_unique<ScratchFileSystem>(ScratchFileSystem::Kind::Ext4, 16);
        if (!m_pScratch->mounted()) {
            *pWhy = "the temp folder's file system refuses chattr +i, and " + m_pScratch->why();
            return {};
        }
        return m_pScratch->path() + "/work";
    }

    ScopedConfigHome m_home;
    TempFolder m_root;
    std::unique_ptr<ScratchFileSystem> m_pScratch;
};

// ---- A file that cannot be renamed, answered with OK and with Cancel. ----

struct FailingFileCase {
    const char* title;
    bool bImmutable; // IMG_3.JPG made immutable; otherwise a file whose new name is too long
    int nAnswer;     // to the error box
};

void PrintTo(const FailingFileCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class FailingFile : public FaultTest, public ::testing::WithParamInterface<FailingFileCase> {};

TEST_P(FailingFile, IsReportedAndTheRunGoesOnOrStops) {
    const FailingFileCase& c = GetParam();
    std::string why;
    std::string work = c.bImmutable ? ImmutableCapableFolder(&why) : m_root.file("work");
    if (work.empty()) {
        GTEST_SKIP() << why;
    }
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 5);
    std::string failing = "IMG_3.JPG";
    std::string reason;
    // Takes the immutable flag off again whatever the test's end, or the folder could not go.
    std::unique_ptr<ScopedImmutable> pLock;
    if (c.bImmutable) {
        pLock = std::make_unique<ScopedImmutable>(work + "/" + failing);
        ASSERT_TRUE(pLock->set());
        reason = "Operation not permitted.";
    } else {
        failing = LongName(3);
        ASSERT_EQ(rename((work + "/IMG_3.JPG").c_str(), (work + "/" + failing).c_str()), 0);
        reason = "File name too long.";
    }
    ++g_nFaults;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        return type == MB_YESNO ? IDYES : type == MB_OKCANCEL ? c.nAnswer : IDOK;
    });
    const bool bCurrent = !c.bImmutable;
    RunDialog(TripOptions(work, bCurrent), boxes);

    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(ErrorPrefixFor(failing), 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(work + ":\n" + reason), std::string::npos) << errors[0];
    auto files = FilesIn(work);
    EXPECT_EQ(files.count(failing), 1u) << "the file that failed keeps its name";
    files.erase(failing);
    if (c.nAnswer == IDOK) {
        // The failed file used up number 3; the run went on.
        EXPECT_EQ(files, Photos({{1, 1}, {2, 2}, {4, 4}, {5, 5}}, {}, bCurrent));
        EXPECT_FALSE(boxes.aborted());
        EXPECT_EQ(boxes.sounds(), std::vector<std::string>{"SystemEnd"});
    } else {
        EXPECT_EQ(files, Photos({{1, 1}, {2, 2}}, {4, 5}, bCurrent));
        EXPECT_TRUE(boxes.aborted());
        EXPECT_TRUE(boxes.sounds().empty());
    }
}

const FailingFileCase kFailingFiles[] = {
    {"ImmutableOk", true, IDOK},
    {"ImmutableCancel", true, IDCANCEL},
    {"NameTooLongOk", false, IDOK},
    {"NameTooLongCancel", false, IDCANCEL},
};

INSTANTIATE_TEST_SUITE_P(Faults, FailingFile, ::testing::ValuesIn(kFailingFiles),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- A read-only file system. ----

class ReadOnlyFileSystem : public FaultTest, public ::testing::WithParamInterface<int> {};

TEST_P(ReadOnlyFileSystem, EveryFileKeepsItsNameAndEachFailureIsShown) {
    const int nAnswer = GetParam();
    ScratchFileSystem fs(ScratchFileSystem::Kind::Ext4, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no read-only file system to test on: " << fs.why();
    }
    const std::string work = fs.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 4);
    if (!fs.remount(true)) {
        GTEST_SKIP() << "the ext4 image could not be mounted again read-only";
    }
    ++g_nFaults;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        return type == MB_YESNO ? IDYES : type == MB_OKCANCEL ? nAnswer : IDOK;
    });
    RunDialog(TripOptions(work), boxes);

    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), nAnswer == IDOK ? 4u : 1u);
    for (size_t i = 0; i < errors.size(); ++i) {
        std::string name = "IMG_" + std::to_string(i + 1) + ".JPG";
        EXPECT_EQ(errors[i].rfind(ErrorPrefixFor(name), 0), 0u) << errors[i];
        EXPECT_NE(errors[i].find("Read-only file system."), std::string::npos) << errors[i];
    }
    EXPECT_EQ(boxes.aborted(), nAnswer == IDCANCEL);
    EXPECT_EQ(FilesIn(work), Photos({}, {1, 2, 3, 4}));
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyFileSystem, ::testing::Values(IDOK, IDCANCEL),
                         [](const auto& row) { return row.param == IDOK ? "Ok" : "Cancel"; });

// ---- Files that come and go between the counting and the renaming. ----

TEST_F(FaultTest, FileDeletedAndFileAddedAtTheConfirmation) {
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 5);
    g_nFaults += 2;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            // Another program works in the folder while the user reads the question.
            EXPECT_EQ(unlink((work + "/IMG_2.JPG").c_str()), 0);
            EXPECT_TRUE(WriteFile(work + "/IMG_6.JPG", "photo IMG_6.JPG"));
            return IDYES;
        }
        return IDOK;
    });
    RunDialog(TripOptions(work), boxes);
    // The renaming pass sees the folder as it then stands: five files, numbered in order.
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_EQ(FilesIn(work), Photos({{1, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}}, {}));
}

TEST_F(FaultTest, MoreFilesAddedThanCountedLeavesTheRestAsTheyWere) {
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 3);
    g_nFaults += 2;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            EXPECT_TRUE(WriteFile(work + "/IMG_4.JPG", "photo IMG_4.JPG"));
            EXPECT_TRUE(WriteFile(work + "/IMG_5.JPG", "photo IMG_5.JPG"));
            return IDYES;
        }
        return IDOK;
    });
    RunDialog(TripOptions(work), boxes);
    // The user agreed to three renames; three are made, the newcomers are left alone.
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_EQ(FilesIn(work), Photos({{1, 1}, {2, 2}, {3, 3}}, {4, 5}));
}

// A second program deletes a file while the run is busy (here: while the user reads the error
// box of the file before it).
TEST_F(FaultTest, FileDeletedDuringThePassIsReported) {
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 4);
    const std::string longName = LongName(2);
    ASSERT_EQ(rename((work + "/IMG_2.JPG").c_str(), (work + "/" + longName).c_str()), 0);
    g_nFaults += 2;
    BoxAnswerer boxes([&](const std::string& text, unsigned type) {
        if (type == MB_YESNO) {
            return IDYES;
        }
        if (text.rfind(ErrorPrefixFor(longName), 0) == 0) {
            EXPECT_EQ(unlink((work + "/IMG_3.JPG").c_str()), 0);
        }
        return IDOK;
    });
    RunDialog(TripOptions(work, true), boxes);
    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].rfind(ErrorPrefixFor(longName), 0), 0u) << errors[0];
    EXPECT_EQ(errors[1].rfind(ErrorPrefixFor("IMG_3.JPG"), 0), 0u) << errors[1];
    EXPECT_NE(errors[1].find("No such file or directory."), std::string::npos) << errors[1];
    auto files = FilesIn(work);
    EXPECT_EQ(files.count(longName), 1u);
    files.erase(longName);
    EXPECT_EQ(files, Photos({{1, 1}, {4, 4}}, {}, true));
}

// ---- The folder itself renamed, replaced or removed while the run works. ----

TEST_F(FaultTest, FolderRenamedAtTheConfirmation) {
    const std::string work = m_root.file("work");
    const std::string moved = m_root.file("moved");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 3);
    ++g_nFaults;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            EXPECT_EQ(rename(work.c_str(), moved.c_str()), 0);
            return IDYES;
        }
        return IDOK;
    });
    RunDialog(TripOptions(work), boxes);
    // The run cannot find the folder again: it says so and renames nothing.
    ASSERT_EQ(boxes.boxes().size(), 2u);
    EXPECT_EQ(boxes.boxes()[1].text, "The folder can no longer be read. No file was renamed.");
    EXPECT_EQ(FilesIn(moved), Photos({}, {1, 2, 3}));
    EXPECT_EQ(m_root.names(), (std::vector<std::string>{"moved"}));
}

// Each pass lists the folder as it then stands: a folder put in the place of the one counted is
// the one renamed, within the count the user agreed to, and no file crosses from one to the other.
TEST_F(FaultTest, FolderReplacedAtTheConfirmation) {
    const std::string work = m_root.file("work");
    const std::string moved = m_root.file("moved");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 3);
    ++g_nFaults;
    BoxAnswerer boxes([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            EXPECT_EQ(rename(work.c_str(), moved.c_str()), 0);
            EXPECT_EQ(mkdir(work.c_str(), 0755), 0);
            MakePhotos(work, 4);
            return IDYES;
        }
        return IDOK;
    });
    RunDialog(TripOptions(work), boxes);
    EXPECT_TRUE(boxes.errors().empty());
    EXPECT_EQ(FilesIn(moved), Photos({}, {1, 2, 3}));
    EXPECT_EQ(FilesIn(work), Photos({{1, 1}, {2, 2}, {3, 3}}, {4}));
}

struct MidRunCase {
    const char* title;
    char what; // 'r' renamed away and an empty folder put in its place, 'l' replaced by a link
               // to a decoy folder, 'd' removed (its files taken elsewhere first)
};

void PrintTo(const MidRunCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class FolderChangesMidRun : public FaultTest, public ::testing::WithParamInterface<MidRunCase> {};

// The first file fails (its new name is too long); from its error box the folder is changed.
TEST_P(FolderChangesMidRun, FilesStayInTheFolderThatWasOpened) {
    const MidRunCase& c = GetParam();
    const std::string work = m_root.file("work");
    const std::string moved = m_root.file("moved");
    const std::string decoy = m_root.file("decoy");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 4);
    const std::string first = LongName(0);
    ASSERT_TRUE(WriteFile(work + "/" + first, "photo first"));
    ASSERT_EQ(mkdir(decoy.c_str(), 0755), 0);
    MakePhotos(decoy, 4);
    const auto decoyBefore = Photograph(decoy);
    g_nFaults += 2;

    BoxAnswerer boxes([&](const std::string& text, unsigned type) {
        if (type == MB_YESNO) {
            return IDYES;
        }
        if (text.rfind(ErrorPrefixFor(first), 0) == 0) {
            EXPECT_EQ(rename(work.c_str(), moved.c_str()), 0);
            if (c.what == 'r') {
                EXPECT_EQ(mkdir(work.c_str(), 0755), 0);
            } else if (c.what == 'l') {
                EXPECT_EQ(symlink("decoy", work.c_str()), 0);
            } else {
                // Every file is taken out of reach, then the folder goes.
                EXPECT_EQ(mkdir(work.c_str(), 0755), 0);
                for (const auto& [name, content] : FilesIn(moved)) {
                    EXPECT_EQ(rename((moved + "/" + name).c_str(), (work + "/" + name).c_str()), 0);
                }
                EXPECT_EQ(rmdir(moved.c_str()), 0);
            }
        }
        return IDOK;
    });
    RunDialog(TripOptions(work, true), boxes);

    EXPECT_EQ(Photograph(decoy), decoyBefore) << "the decoy folder was touched";
    std::vector<std::string> errors = boxes.errors();
    if (c.what == 'd') {
        // The opened folder is gone: each of the four renames fails, and says so.
        ASSERT_EQ(errors.size(), 5u);
        for (size_t i = 1; i < errors.size(); ++i) {
            EXPECT_NE(errors[i].find("No such file or directory."), std::string::npos) << errors[i];
        }
        auto files = FilesIn(work);
        EXPECT_EQ(files.count(first), 1u);
        files.erase(first);
        EXPECT_EQ(files, Photos({}, {1, 2, 3, 4}));
        EXPECT_EQ(m_root.names(), (std::vector<std::string>{"decoy", "work"}));
        return;
    }
    // The run goes on in the folder it opened, now called "moved".
    ASSERT_EQ(errors.size(), 1u);
    auto files = FilesIn(moved);
    EXPECT_EQ(files.count(first), 1u);
    files.erase(first);
    EXPECT_EQ(files, Photos({{1, 2}, {2, 3}, {3, 4}, {4, 5}}, {}, true));
    if (c.what == 'r') {
        EXPECT_TRUE(FilesIn(work).empty()) << "a file went into the new folder of that name";
    }
    EXPECT_EQ(boxes.sounds(), std::vector<std::string>{"SystemEnd"});
}

const MidRunCase kMidRun[] = {
    {"RenamedAndReplaced", 'r'},
    {"ReplacedByALink", 'l'},
    {"Removed", 'd'},
};

INSTANTIATE_TEST_SUITE_P(Faults, FolderChangesMidRun, ::testing::ValuesIn(kMidRun),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- A file system that ignores case. ----

struct CaseCase {
    const char* title;
    bool bNameLower;
    bool bExtLower;
    bool bExtUpper;
    std::vector<std::string> files;
    std::vector<std::string> expected; // in the order of files
};

void PrintTo(const CaseCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class CaseInsensitive : public FaultTest, public ::testing::WithParamInterface<CaseCase> {};

TEST_P(CaseInsensitive, CaseOnlyRenamesWorkAndLoseNothing) {
    const CaseCase& c = GetParam();
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    const std::string work = fs.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFiles(work, c.files, [](const std::string& name) { return "was " + name; }));
    // The file system must really ignore case, or the test proves nothing.
    struct stat st;
    ASSERT_EQ(stat((work + "/" + c.files[0]).c_str(), &st), 0);
    CString strOther(c.files[0]);
    strOther.MakeUpper();
    if (strOther.str() == c.files[0]) {
        strOther.MakeLower();
    }
    ASSERT_EQ(stat((work + "/" + strOther.str()).c_str(), &st), 0)
        << fs.driver() << " does not ignore case";
    g_nFaults += static_cast<int>(c.files.size());

    Options o;
    o.folder = work;
    o.useCurrentName = true;
    o.autoNumber = false;
    o.nameLower = c.bNameLower;
    o.extLower = c.bExtLower;
    o.extUpper = c.bExtUpper;
    o.scope = 0;
    BoxAnswerer boxes;
    RunDialog(o, boxes);
    EXPECT_TRUE(boxes.errors().empty()) << boxes.errors()[0];
    std::map<std::string, std::string> expected;
    for (size_t i = 0; i < c.files.size(); ++i) {
        expected[c.expected[i]] = "was " + c.files[i];
    }
    EXPECT_EQ(FilesIn(work), expected) << "on " << fs.driver();
}

const CaseCase kCaseCases[] = {
    {"ExtensionToLowercase",
     false,
     true,
     false,
     {"a.JPG", "B.JPG", "c.Jpg", "d.txt", "E.JPEG", "Trip (2).JPG", "1.J"},
     {"a.jpg", "B.jpg", "c.jpg", "d.txt", "E.jpeg", "Trip (2).jpg", "1.j"}},
    {"NameToLowerExtensionToUppercase",
     true,
     false,
     true,
     {"PHOTO.jpg", "Mixed.Case.Png", "x.JPG", "IMG 2.jpeg"},
     {"photo.JPG", "mixed.case.PNG", "x.JPG", "img 2.JPEG"}},
};

INSTANTIATE_TEST_SUITE_P(Faults, CaseInsensitive, ::testing::ValuesIn(kCaseCases),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- Files left under a temporary name by a run that did not end. ----

// A process of our own that does nothing until it is killed: a run that is still going on.
class IdleProcess {
public:
    IdleProcess() : m_pid(fork()) {
        if (m_pid == 0) {
            for (;;) {
                pause();
            }
        }
    }
    ~IdleProcess() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    IdleProcess(const IdleProcess&) = delete;
    IdleProcess& operator=(const IdleProcess&) = delete;
    long pid() const { return m_pid; }

private:
    pid_t m_pid;
};

// Names and contents that look like the marks of a run carry no token of the user's journals
// (here there is none): a temporary name with the token of no journal, even one holding a
// reservation's line, the form of an earlier version with a process id, even of a process that
// still runs. They are the user's, and a run renames them like any other file, putting nothing
// back and leaving nothing out.
TEST_F(FaultTest, NamesThatLookLikeTemporaryNamesAreRenamedAsOrdinaryFiles) {
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    IdleProcess running;
    ASSERT_GT(running.pid(), 0);
    const std::string gone = "0123456789abcdef0123456789abcdef";
    const std::string earlier = "fedcba9876543210fedcba9876543210";
    const std::string busy = std::to_string(running.pid());
    const std::string self = std::to_string(getpid());
    const std::string reservation = tolvane::MakeReservationContent(gone);
    struct File {
        std::string name;
        std::string content; // empty: "was <name>"
        std::string renamed;
    };
    // In the order the run takes them, with the names they get: the extension follows the last
    // dot.
    const File files[] = {
        {"IMG_1.JPG", "", "Trip01.JPG"},
        {"IMG_1.JPG.tolvane-" + gone + "-2", "", "Trip02.tolvane-" + gone + "-2"},
        {"IMG_2.JPG.tolvane-" + gone + "-1", "", "Trip03.tolvane-" + gone + "-1"},
        {"IMG_3.JPG.tolvane-" + earlier + "-7", "", "Trip04.tolvane-" + earlier + "-7"},
        {"IMG_4.JPG.tolvane-" + busy + "-1", "", "Trip05.tolvane-" + busy + "-1"},
        {"IMG_5.JPG", "", "Trip06.JPG"},
        {"IMG_5.JPG.tolvane-" + gone + "-3", reservation, "Trip07.tolvane-" + gone + "-3"},
        {"IMG_6.JPG", reservation, "Trip08.JPG"},
        {"IMG_6.JPG.tolvane-" + gone + "-4", "", "Trip09.tolvane-" + gone + "-4"},
        {"IMG_7.JPG.tolvane-999999999-1", "", "Trip10.tolvane-999999999-1"},
        {"IMG_8.JPG.tolvane-" + self + "-7", "", "Trip11.tolvane-" + self + "-7"},
    };
    std::map<std::string, std::string> expected;
    for (const File& file : files) {
        const std::string content = file.content.empty() ? "was " + file.name : file.content;
        ASSERT_TRUE(WriteFile(work + "/" + file.name, content));
        expected[file.renamed] = content;
    }
    g_nFaults += 4;
    BoxAnswerer boxes;
    RunDialog(TripOptions(work), boxes);

    ASSERT_EQ(boxes.boxes().size(), 1u) << boxes.boxes().back().text;
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Total files to rename: 11    ", 0), 0u)
        << boxes.boxes()[0].text;
    EXPECT_EQ(FilesIn(work), expected);
}

// FS_APPEND_FL: names can be added to the folder, none taken away.
bool SetAppendOnly(const std::string& path, bool bOn) {
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool bOk = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (bOk) {
        flags = bOn ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
        bOk = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    close(fd);
    return bOk;
}

// bindfs refuses the kernel's no-replace rename, so each file is linked under its new name and
// then unlinked from its old one; in an append-only folder the unlink, and the unlink that would
// undo the link, both fail. Each file is then under two names, the box says so, and no third
// name is made.
TEST_F(FaultTest, AppendOnlyFolderThroughBindfsLeavesTwoNamesAndSaysSo) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Bindfs, 0);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no file system without a no-replace rename to test on: " << fs.why();
    }
    const std::string work = fs.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    MakePhotos(work, 2);
    const std::string backing = fs.backing() + "/work";
    if (!SetAppendOnly(backing, true)) {
        GTEST_SKIP() << "the temp folder's file system refuses chattr +a";
    }
    g_nFaults += 2;
    BoxAnswerer boxes;
    RunDialog(TripOptions(work), boxes);
    EXPECT_TRUE(SetAppendOnly(backing, false));

    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), 2u);
    for (int i = 1; i <= 2; ++i) {
        const std::string from = "IMG_" + std::to_string(i) + ".JPG";
        const std::string to = "Trip" + std::to_string(i) + ".JPG";
        EXPECT_EQ(errors[static_cast<size_t>(i - 1)],
                  "Cannot rename \"" + from + "\" to \"" + to + "\" in " + work +
                      ":\nOperation not permitted. The file could not be taken off either name and "
                      "is now under two names, \"" +
                      from + "\" and \"" + to + "\".");
    }
    auto expected = Photos({{1, 1}, {2, 2}}, {1, 2});
    EXPECT_EQ(FilesIn(work), expected) << "on " << fs.driver();
}

// A case change on FAT whose second step fails, and whose step back fails too: the file stays
// under its temporary name, which carries its own and the run's token, and the box says so. The
// next run leaves that mark of a journaled run alone; Undo gives the file its name back, and
// then the change can be made.
TEST_F(FaultTest, CaseChangeStrandedUnderItsTemporaryNameIsLeftByTheNextRunAndPutRightByUndo) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    const std::string work = fs.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(work + "/a.JPG", "was a.JPG"));
    g_nFaults += 2;
    const Options o = LoweredExtensions(work);
    BoxAnswerer boxes;
    {
        // Every step that would reserve a name other than the temporary one fails.
        auto failReservations = [](tolvane::RenameStep step, int, const std::string& name) {
            return step == tolvane::RenameStep::Reserve && !tolvane::ParseTemporaryName(name)
                       ? std::make_error_code(std::errc::io_error)
                       : std::error_code();
        };
        tolvane::SetRenameRoadFactory([failReservations](int dirFd) {
            return tolvane::RenameRoad(dirFd, tolvane::RoadKind::Auto, failReservations);
        });
        RunDialog(o, boxes);
        tolvane::SetRenameRoadFactory({});
    }
    auto files = FilesIn(work);
    ASSERT_EQ(files.size(), 1u);
    const std::string stranded = files.begin()->first;
    const std::optional<tolvane::TemporaryNameParts> parts = tolvane::ParseTemporaryName(stranded);
    EXPECT_EQ(parts ? parts->original : "?", "a.JPG") << stranded;
    EXPECT_EQ(files.begin()->second, "was a.JPG");
    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Cannot rename \"a.JPG\" to \"a.jpg\" in " + work +
                             ":\nInput/output error. The file could not be given its name back "
                             "and is now named \"" +
                             stranded + "\".");

    RunDialog(o, boxes);
    EXPECT_EQ(boxes.texts(MB_OK), std::vector<std::string>{"There are no files to rename?"});
    EXPECT_EQ(FilesIn(work), files);

    {
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        boxes.clear();
        dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
    }
    EXPECT_EQ(boxes.texts(MB_OK),
              std::vector<std::string>{"1 file got its old name back in " + work + "."});
    EXPECT_EQ(FilesIn(work), (std::map<std::string, std::string>{{"a.JPG", "was a.JPG"}}));

    RunDialog(o, boxes);
    EXPECT_TRUE(boxes.errors().empty());
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Total files to rename: 1    ", 0), 0u);
    EXPECT_EQ(FilesIn(work), (std::map<std::string, std::string>{{"a.jpg", "was a.JPG"}}))
        << "on " << fs.driver();
}

// Every mark a run leaves on the way carries the run's one token: the temporary names of its
// case changes, counted within the run, and the reservations of the names it takes on FAT,
// which offers neither the kernel's no-replace rename nor hard links. The next run has a token
// of its own.
TEST_F(FaultTest, EveryMarkOfARunCarriesItsOneToken) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    std::vector<std::string> tokens;
    for (const char* sub : {"first", "second"}) {
        SCOPED_TRACE(sub);
        const std::string work = fs.path() + "/" + sub;
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
        for (const char* name : {"a.JPG", "b.JPG", "c.JPG"}) {
            ASSERT_TRUE(WriteFile(work + "/" + name, std::string("was ") + name));
        }
        const Options o = LoweredExtensions(work);
        // Each mark as the step that makes it or renames over it finds it.
        std::vector<tolvane::TemporaryNameParts> temporaries;
        std::vector<std::string> reservations;
        auto look = [&](tolvane::RenameStep step, int fd, const std::string& name) {
            if (step != tolvane::RenameStep::RenameOverReservation) {
                return std::error_code();
            }
            if (auto parts = tolvane::ParseTemporaryName(name)) {
                temporaries.push_back(*parts);
            }
            char buf[128] = {};
            int held = openat(fd, name.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_GE(held, 0) << name;
            EXPECT_GE(read(held, buf, sizeof buf - 1), 0);
            close(held);
            reservations.push_back(buf);
            return std::error_code();
        };
        BoxAnswerer boxes;
        tolvane::SetRenameRoadFactory([look](int dirFd) {
            return tolvane::RenameRoad(dirFd, tolvane::RoadKind::Auto, look);
        });
        RunDialog(o, boxes);
        tolvane::SetRenameRoadFactory({});
        EXPECT_TRUE(boxes.errors().empty());
        EXPECT_EQ(FilesIn(work),
                  (std::map<std::string, std::string>{
                      {"a.jpg", "was a.JPG"}, {"b.jpg", "was b.JPG"}, {"c.jpg", "was c.JPG"}}))
            << "on " << fs.driver();
        ASSERT_EQ(temporaries.size(), 3u) << "on " << fs.driver();
        const std::string token = temporaries[0].token;
        for (unsigned long i = 0; i < temporaries.size(); ++i) {
            EXPECT_EQ(temporaries[i].token, token);
            EXPECT_EQ(temporaries[i].n, i + 1);
        }
        // Each file: the reservation of its temporary name, then of its wanted name.
        EXPECT_EQ(reservations,
                  std::vector<std::string>(6, tolvane::MakeReservationContent(token)));
        tokens.push_back(token);
    }
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_NE(tokens[0], tokens[1]);
}

// A name so long that the temporary name of a case change would not fit: the change is refused
// with its reason, before anything is touched.
TEST_F(FaultTest, CaseChangeOfANameTooLongForItsTemporaryNameIsRefused) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    const std::string work = fs.path() + "/work";
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    const std::string name = std::string(240, 'p') + ".JPG";
    if (!WriteFile(work + "/" + name, "was long")) {
        GTEST_SKIP() << fs.driver() << " does not take a name of " << name.size() << " bytes";
    }
    ++g_nFaults;
    const Options o = LoweredExtensions(work);
    BoxAnswerer boxes;
    RunDialog(o, boxes);
    std::vector<std::string> errors = boxes.errors();
    ASSERT_EQ(errors.size(), 1u);
    const std::string wanted = std::string(240, 'p') + ".jpg";
    EXPECT_EQ(errors[0].rfind("Cannot rename \"" + name + "\" to \"" + wanted + "\" in " + work +
                                  ":\nFile name too long. The new name differs from the old one "
                                  "only in case, and the file system ignores case; the name is "
                                  "too long for the step in between, \"" +
                                  name + ".tolvane-",
                              0),
              0u)
        << errors[0];
    EXPECT_EQ(FilesIn(work), (std::map<std::string, std::string>{{name, "was long"}}));
}

// ---- A very large folder. ----

TEST_F(FaultTest, HundredThousandFilesAllRenamedNoneLost) {
    constexpr int kFiles = 100000;
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    int dirFd = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    char name[64];
    ASSERT_TRUE(MakeEmptyPhotos(dirFd, kFiles));
    const auto before = InodesIn(work);
    ASSERT_EQ(before.size(), static_cast<size_t>(kFiles));

    Options o = TripOptions(work);
    o.prefix = "Trip_";
    BoxAnswerer boxes;
    RunDialog(o, boxes);
    ASSERT_EQ(boxes.boxes().size(), 1u) << boxes.boxes().back().text;
    EXPECT_EQ(boxes.boxes()[0].text.rfind("Total files to rename: 100000    Folder: ", 0), 0u);

    // Natural order: IMG_2 before IMG_10, so file i gets number i, six digits wide.
    auto after = InodesIn(work);
    EXPECT_EQ(after.size(), static_cast<size_t>(kFiles));
    int nRight = 0;
    for (int i = 1; i <= kFiles; ++i) {
        snprintf(name, sizeof name, "IMG_%d.JPG", i);
        ino_t inode = before.at(name);
        snprintf(name, sizeof name, "Trip_%06d.JPG", i);
        auto it = after.find(name);
        if (it != after.end() && it->second == inode) {
            ++nRight;
        } else if (i - nRight <= 10) {
            ADD_FAILURE() << name << " is missing or is another file";
        }
    }
    EXPECT_EQ(nRight, kFiles);
    std::printf("[ figures  ] %d files renamed, %d lost\n", nRight, kFiles - nRight);
    RemoveEntries(dirFd, after);
    close(dirFd);
}

class FaultFigures : public ::testing::Environment {
public:
    void TearDown() override {
        if (g_nFaults > 0) {
            std::printf("[ figures  ] faults injected: %d\n", g_nFaults);
        }
    }
};

const auto* const g_pFigures = ::testing::AddGlobalTestEnvironment(new FaultFigures);

} // namespace
