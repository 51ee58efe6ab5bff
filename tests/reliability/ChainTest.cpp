// Renumbering a numbered series: a name that a file of the run holds and gives up during the run
// is free for the file that wants it, so every file gets the name its number says. Through the
// real dialog on real folders, each case checks every entry of the folder after the run and
// again after Undo, which takes the chain back from its other end. A name held by anything
// that is not one of the run's files still collides, as it always did.
//
// ChainKillTest kills runs of a shifted series at random moments, on the temp folder, a tmpfs,
// bindfs (link and unlink) and FAT through fusefat (reservations), and starts the program again,
// answering its question Yes or No (No followed by Undo): every file ends under one name, and
// under its old one once the run is taken back.
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/window/Menu.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tolvane::reliability;
using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

namespace {

using Tree = std::map<std::string, Node>;

// A file of its own content, so that every file can be traced to what it was.
Node FileOf(const std::string& content) {
    return Node{'f', content};
}

// The series prefix-<from>.jpg ... prefix-<to>.jpg numbered with the width of limit, each
// holding "photo <n>" where n is its place in the series (1 the first).
// With bSizes, photo k holds k bytes more than its number, so that no two are of one size.
Tree Series(const std::string& prefix, int nFrom, int nTo, int nLimit, int nFirstPhoto = 1,
            const std::string& ext = ".jpg", bool bSizes = false) {
    Tree tree;
    for (int n = nFrom; n <= nTo; ++n) {
        const int nPhoto = nFirstPhoto + n - nFrom;
        tree[prefix + ExpectedNumber(n, nLimit) + ext] =
            FileOf("photo " + std::to_string(nPhoto) +
                   (bSizes ? std::string(static_cast<size_t>(nPhoto), '.') : std::string()));
    }
    return tree;
}

// The entries in which two trees differ, a line each: a large tree's failure names only those.
std::string Differences(const Tree& now, const Tree& want) {
    std::string lines;
    for (const auto& [name, node] : now) {
        auto it = want.find(name);
        if (it == want.end()) {
            lines +=
                "  extra " + Shown(name) + " (" + node.kind + " \"" + Shown(node.data) + "\")\n";
        } else if (!(it->second == node)) {
            lines += "  " + Shown(name) + " holds " + Shown(node.data) + ", not " +
                     Shown(it->second.data) + "\n";
        }
    }
    for (const auto& [name, node] : want) {
        if (now.count(name) == 0) {
            lines += "  missing " + Shown(name) + "\n";
        }
    }
    return lines;
}

#define EXPECT_TREE(now, want, what)                                                               \
    do {                                                                                           \
        const Tree nowTree = (now);                                                                \
        const Tree wantTree = (want);                                                              \
        EXPECT_TRUE(nowTree == wantTree) << (what) << ":\n" << Differences(nowTree, wantTree);     \
    } while (false)

Tree Joined(Tree a, const Tree& b) {
    a.insert(b.begin(), b.end());
    return a;
}

void Make(const std::string& folder, const Tree& tree) {
    for (const auto& [name, node] : tree) {
        const std::string path = folder + "/" + name;
        switch (node.kind) {
        case 'f':
            tolvane::test::WriteFile(path, node.data);
            break;
        case 'd':
            ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << name;
            break;
        case 'l':
            ASSERT_EQ(::symlink(node.data.c_str(), path.c_str()), 0) << name;
            break;
        default:
            FAIL() << "no maker for " << name;
        }
    }
}

// Renumbering options: the prefix and the number, without the current name, all files.
Options Renumbering(const std::string& folder, const std::string& prefix, int nStart) {
    Options options;
    options.folder = folder;
    options.prefix = prefix;
    options.startNumber = std::to_string(nStart);
    options.useCurrentName = false;
    options.autoNumber = true;
    options.scope = 0;
    return options;
}

class ChainTest : public ::testing::Test {
protected:
    void Rename(const Options& options) {
        boxes.clear();
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ApplyOptions(dlg, options);
        PressRename(dlg);
        EXPECT_TRUE(boxes.errors().empty());
        EXPECT_FALSE(boxes.aborted());
    }
    void Undo() {
        boxes.clear();
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        dlg.SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        ASSERT_EQ(boxes.texts(MB_YESNO).size(), 1u) << "Undo asks once";
    }
    // The run, then Undo: every entry as expected after each.
    void RenameAndUndo(const std::string& folder, const Options& options, const Tree& expected) {
        const Tree before = Photograph(folder);
        Rename(options);
        EXPECT_TREE(Photograph(folder), expected, "after the run");
        Undo();
        EXPECT_TREE(Photograph(folder), before, "after Undo");
    }

    ScopedConfigHome home;
    BoxAnswerer boxes;
};

struct ChainCase {
    const char* title;
    Tree before;
    std::string prefix;
    int nStart;
    Tree after;
};

void PrintTo(const ChainCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

const ChainCase kChains[] = {
    {"ShiftUp", Series("bill-", 1, 3, 5), "bill-", 2, Series("bill-", 2, 4, 5)},
    {"ShiftDown", Series("bill-", 2, 4, 4), "bill-", 1, Series("bill-", 1, 3, 4)},
    {"ShiftUpByThree", Series("bill-", 1, 5, 9), "bill-", 4, Series("bill-", 4, 8, 9)},
    // bill-1 and bill-2 keep their names; bill-4 and bill-5 close the gap.
    {"GapClosed", Joined(Series("bill-", 1, 2, 5), Series("bill-", 4, 5, 5, 3)), "bill-", 1,
     Series("bill-", 1, 4, 5)},
    // The number's width grows: bill-9.jpg and bill-10.jpg are not the names the run gives.
    {"WidthGrows", Series("bill-", 1, 9, 9), "bill-", 2, Series("bill-", 2, 10, 11)},
    // The last name of the chain is held by a folder, which is not a file of the run: that file
    // collides, and the chain behind it still goes through.
    {"LastNameHeldByAFolder", Joined(Series("bill-", 1, 3, 5), {{"bill-4.jpg", Node{'d', ""}}}),
     "bill-", 2,
     Joined(Joined(Series("bill-", 2, 3, 5), {{"bill-4 (2).jpg", FileOf("photo 3")}}),
            {{"bill-4.jpg", Node{'d', ""}}})},
    // ... and by a link that points nowhere, which the run does not take either.
    {"LastNameHeldByADanglingLink",
     Joined(Series("bill-", 1, 3, 5), {{"bill-4.jpg", Node{'l', "nowhere"}}}), "bill-", 2,
     Joined(Joined(Series("bill-", 2, 3, 5), {{"bill-4 (2).jpg", FileOf("photo 3")}}),
            {{"bill-4.jpg", Node{'l', "nowhere"}}})},
};

class ChainCaseTest : public ChainTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainCaseTest, EveryFileGetsTheNameItsNumberSaysAndUndoTakesThemBack) {
    const ChainCase& c = GetParam();
    TempFolder work;
    Make(work.path(), c.before);
    RenameAndUndo(work.path(), Renumbering(work.path(), c.prefix, c.nStart), c.after);
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainCaseTest, ::testing::ValuesIn(kChains),
                         [](const auto& row) { return std::string(row.param.title); });

// A file of the run that keeps its name holds it: the file that wants it collides, as before.
TEST_F(ChainTest, ANameItsFileKeepsStaysTaken) {
    TempFolder work;
    Make(work.path(), {{"a.JPG", FileOf("upper")}, {"a.jpg", FileOf("lower")}});
    Options options;
    options.folder = work.path();
    options.useCurrentName = true;
    options.autoNumber = false;
    options.extLower = true;
    options.scope = 0;
    RenameAndUndo(work.path(), options,
                  {{"a (2).jpg", FileOf("upper")}, {"a.jpg", FileOf("lower")}});
}

// Files that want one name: once its holder of the run has gone, the first of them in the
// listing gets it, and the others collide, as before.
TEST_F(ChainTest, ManyWantingOneFreedNameTheFirstGetsIt) {
    TempFolder work;
    Make(work.path(),
         {{"a.jpg", FileOf("jpg")}, {"a.png", FileOf("png")}, {"xa.gif", FileOf("gif")}});
    Options options;
    options.folder = work.path();
    options.prefix = "x";
    options.useCurrentName = true;
    options.autoNumber = false;
    options.changeExt = true;
    options.newExt = "gif";
    options.scope = 0;
    RenameAndUndo(
        work.path(), options,
        {{"xa.gif", FileOf("jpg")}, {"xa (2).gif", FileOf("png")}, {"xxa.gif", FileOf("gif")}});
}

// A long series shifted by one: ten thousand files, each under the name its number says.
TEST_F(ChainTest, ALongChainShiftsWhole) {
    TempFolder work;
    constexpr int kFiles = 10000;
    const Tree before = Series("IMG_", 1, kFiles, kFiles + 2);
    Make(work.path(), before);
    RenameAndUndo(work.path(), Renumbering(work.path(), "IMG_", 2),
                  Series("IMG_", 2, kFiles + 1, kFiles + 2));
}

// On a folder that ignores case, a name is held whatever its case: BILL-2.JPG holds bill-2.jpg.
TEST_F(ChainTest, OnAFolderThatIgnoresCase) {
    ScratchFileSystem fat(ScratchFileSystem::Kind::FuseFat, 16);
    if (!fat.mounted()) {
        GTEST_SKIP() << fat.why();
    }
    const std::string work = fat.path();
    Make(work, Series("BILL-", 1, 3, 5, 1, ".JPG"));
    Options options = Renumbering(work, "bill-", 2);
    options.extLower = true;
    RenameAndUndo(work, options, Series("bill-", 2, 4, 5));
}

// The walk hands the run its files from the chain's free end, numbered in the listing's order.
TEST_F(ChainTest, ThePlanShowsTheNamesTheRunGives) {
    TempFolder work;
    Make(work.path(), Series("bill-", 1, 3, 5));
    boxes.clear();
    std::vector<std::vector<CString>> table;
    boxes.setAnswer([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            if (const tolvane::MessageBoxDetails* pDetails = tolvane::OfferedMessageBoxDetails()) {
                table = pDetails->table();
            }
            return IDNO;
        }
        return IDOK;
    });
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ApplyOptions(dlg, Renumbering(work.path(), "bill-", 2));
    PressRename(dlg);
    std::vector<std::vector<std::string>> rows;
    for (const auto& row : table) {
        rows.push_back({row.at(0).str(), row.at(1).str(), row.at(2).str()});
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"bill-3.jpg", "bill-4.jpg", ""},
                                                           {"bill-2.jpg", "bill-3.jpg", ""},
                                                           {"bill-1.jpg", "bill-2.jpg", ""}}));
    EXPECT_EQ(Photograph(work.path()), Series("bill-", 1, 3, 5)) << "No renames nothing";
}

// ---- Kills in the middle of a chain.

struct KillRoad {
    const char* title;
    char where; // 't' temp folder, 'm' tmpfs, 'b' bindfs, 'f' FAT through fusefat
    int nFiles;
    int nKills;
    // Where the road has steps of its own, the kill comes at one of them, at a random file of
    // the chain: these, by turns (--kill-before or --kill-after, the step). Otherwise at a
    // random moment of the renaming pass, which takes about passSeconds.
    std::vector<std::pair<std::string, std::string>> steps;
    double passSeconds;
};

void PrintTo(const KillRoad& road, std::ostream* pOut) {
    *pOut << road.title;
}

const KillRoad kKillRoads[] = {
    {"TempFolder", 't', 20000, 2, {}, 0.6},
    {"Tmpfs", 'm', 20000, 2, {}, 0.4},
    // Between link and unlink (the file under both names), and after a whole rename.
    {"Bindfs", 'b', 300, 2, {{"--kill-after", "Link"}, {"--kill-after", "UnlinkOld"}}, 0},
    // Before a reservation and after the rename over it: between two files of the chain.
    {"Fat",
     'f',
     150,
     2,
     {{"--kill-before", "Reserve"}, {"--kill-after", "RenameOverReservation"}},
     0},
};

class ChainKillTest : public ::testing::TestWithParam<KillRoad> {};

// Every file of the series once, under its old name or the one the run gives it, by content.
void ExpectEachFileOnce(const Tree& now, const Tree& before, const Tree& after) {
    std::map<std::string, std::string> oldOf; // content -> old name
    std::map<std::string, std::string> newOf; // content -> new name
    for (const auto& [name, node] : before) {
        oldOf[node.data] = name;
    }
    for (const auto& [name, node] : after) {
        newOf[node.data] = name;
    }
    std::map<std::string, int> seen;
    for (const auto& [name, node] : now) {
        ASSERT_EQ(node.kind, 'f') << name;
        ++seen[node.data];
        EXPECT_TRUE(oldOf[node.data] == name || newOf[node.data] == name)
            << Shown(name) << " holds " << Shown(node.data)
            << ", which is neither its old nor its new name";
    }
    EXPECT_EQ(seen.size(), oldOf.size()) << "a file is missing";
    for (const auto& [content, n] : seen) {
        EXPECT_EQ(n, 1) << Shown(content) << " under more than one name";
    }
}

// The driver's run: the series renumbered from 2, stopped at a step where one is given.
std::vector<std::string> RunArgs(const std::string& folder, const std::string& how,
                                 const std::string& step, int nth) {
    std::vector<std::string> args;
    if (!how.empty()) {
        args = {how, step, std::to_string(nth)};
    }
    args.insert(args.end(), {"--number-from", "2", folder, "P", "0"});
    return args;
}

TEST_P(ChainKillTest, EveryFileEndsUnderOneName) {
    const KillRoad& road = GetParam();
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    std::unique_ptr<ScratchFileSystem> pScratch;
    TempFolder temp;
    std::string work = temp.path();
    if (road.where != 't') {
        static const std::map<char, ScratchFileSystem::Kind> kKinds = {
            {'m', ScratchFileSystem::Kind::Tmpfs},
            {'b', ScratchFileSystem::Kind::Bindfs},
            {'f', ScratchFileSystem::Kind::FuseFat},
        };
        // A tmpfs takes a page a file: room for the series.
        pScratch = std::make_unique<ScratchFileSystem>(kKinds.at(road.where),
                                                       road.where == 'm' ? 256 : 64);
        if (!pScratch->mounted()) {
            GTEST_SKIP() << pScratch->why();
        }
        work = pScratch->path();
    }
    // Where size and time are a file's evidence (FAT keeps no file number; through FUSE no
    // birth time comes), photos of one size made in one second could not be told apart, which
    // real photos can: each a size of its own.
    const bool bSizes = road.where == 'f' || road.where == 'b';
    const int nLimit = road.nFiles + 2;
    const Tree before = Series("P", 1, road.nFiles, nLimit, 1, ".jpg", bSizes);
    const Tree after = Series("P", 2, road.nFiles + 1, nLimit, 1, ".jpg", bSizes);
    std::mt19937 random(static_cast<unsigned>(EnvNumber("TOLVANE_KILL_SEED", 29)));
    int nCaught = 0;
    for (int kill = 0; kill < road.nKills; ++kill) {
        const bool bYes = kill % 2 == 0;
        const std::pair<std::string, std::string> step =
            road.steps.empty() ? std::pair<std::string, std::string>()
                               : road.steps[static_cast<size_t>(kill) % road.steps.size()];
        const int nth = 1 + static_cast<int>(random() % static_cast<unsigned>(road.nFiles));
        SCOPED_TRACE(testing::Message()
                     << "kill " << kill << " " << step.first << " " << step.second << " " << nth
                     << ", answered " << (bYes ? "Yes" : "No then Undo"));
        ScopedConfigHome home;
        Make(work, before);
        DriverProcess driver;
        ASSERT_TRUE(driver.Start(RunArgs(work, step.first, step.second, nth), home.path()));
        std::string line;
        if (road.steps.empty()) {
            // The kill comes at a random moment after the question was answered.
            bool bAsked = false;
            while (!bAsked && driver.ReadLine(&line, 60000)) {
                bAsked = line.rfind("BOX 4 Total files to rename", 0) == 0;
            }
            ASSERT_TRUE(bAsked) << "the run did not ask";
            std::uniform_real_distribution<double> moment(0.05, road.passSeconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(random)));
            driver.Kill();
        } else {
            while (driver.ReadLine(&line, 60000)) {
                ASSERT_NE(line, "DONE") << "the run went to its end";
            }
        }
        driver.Wait();
        // What the kill left is for the next start to settle: a file may be under two names
        // (link and unlink) or a reservation may be there.
        const Tree cut = Photograph(work);
        nCaught += cut != after && cut != before ? 1 : 0;
        for (const std::string& box : RunDriver({"--start", bYes ? "yes" : "no"}, home.path())) {
            std::printf("[ start box ] %s\n", Shown(box).substr(0, 300).c_str());
        }
        if (bYes) {
            const Tree now = Photograph(work);
            // A run that had ended before the kill asks nothing at the start.
            if (now != after) {
                EXPECT_TREE(now, before, "Yes takes the run back");
            }
        } else {
            ExpectEachFileOnce(Photograph(work), before, after);
        }
        if (Photograph(work) != before) {
            for (const std::string& box : RunDriver({"--undo"}, home.path())) {
                std::printf("[ undo box ] %s\n", Shown(box).substr(0, 300).c_str());
            }
            EXPECT_TREE(Photograph(work), before, "Undo takes the chain back");
        }
        for (const auto& [name, node] : Photograph(work)) {
            ASSERT_EQ(::unlink((work + "/" + name).c_str()), 0) << name;
        }
    }
    std::printf("[ chain kills ] %s: %d of %d kills landed in the middle of the chain\n",
                road.title, nCaught, road.nKills);
}

INSTANTIATE_TEST_SUITE_P(Roads, ChainKillTest, ::testing::ValuesIn(kKillRoads),
                         [](const auto& row) { return std::string(row.param.title); });

} // namespace
