// The plan the confirmation offers is what happens: on random folders and options, the names
// the plan lists are, name for name, the names the files have after the run, when nothing else
// changes the folder meanwhile; the files it says cannot be renamed are those the run reports.
//
// A failure names its seed; TOLVANE_SEED=<n> runs that seed alone, TOLVANE_SEEDS=<n> sets how
// many seeds each shard runs, TOLVANE_LONG=1 runs thousands.
#include "RandomFolders.h"
#include "ReliabilitySupport.h"

#include "engine/RenamePlan.h"
#include "platform/MessageBox.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderCase.h"
#include "platform/shell/ShellRename.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

namespace {

constexpr int kShards = 4;
constexpr const char* kCannot = "Cannot be renamed";

using Table = std::vector<std::vector<CString>>;

// The plan, read from the confirmation's details as the user would see them, or nothing when
// the run did not ask.
struct Asked {
    bool bAsked = false;
    Table plan;
};

// Presses Rename; at the confirmation reads the plan, then answers. OK to every other box.
Asked RunReadingPlan(CRenameDlg& dlg, int nAnswer, BoxAnswerer& boxes) {
    Asked asked;
    boxes.setAnswer([&](const std::string&, unsigned type) {
        if (type == MB_YESNO) {
            const tolvane::MessageBoxDetails* pDetails = tolvane::OfferedMessageBoxDetails();
            EXPECT_NE(pDetails, nullptr) << "the confirmation offers no details";
            if (pDetails) {
                EXPECT_EQ(pDetails->strButton, "Show Details...");
                asked.plan = pDetails->table();
            }
            asked.bAsked = true;
            return nAnswer;
        }
        return IDOK;
    });
    PressRename(dlg);
    return asked;
}

// The entries directly in a folder, by name (folders are left out: the run never moves one).
std::map<std::string, Node> TopEntries(const std::string& root, const std::string& sub) {
    std::map<std::string, Node> entries;
    for (const auto& [path, node] : Photograph(root)) {
        if (path.rfind(sub + "/", 0) == 0 && path.find('/', sub.size() + 1) == std::string::npos &&
            node.kind != 'd') {
            entries[path.substr(sub.size() + 1)] = node;
        }
    }
    return entries;
}

// Checks that the folder now holds what the plan said it would, and that the error boxes were
// for the files the plan said cannot be renamed.
void ExpectPlanCameTrue(const Table& plan, const std::map<std::string, Node>& before,
                        const std::map<std::string, Node>& after, const BoxAnswerer& boxes) {
    std::map<std::string, Node> expected = before;
    std::map<std::string, Node> moved;
    std::set<std::string> cannot;
    for (const std::vector<CString>& row : plan) {
        ASSERT_EQ(row.size(), 3u);
        const std::string& from = row[0].str();
        const std::string& to = row[1].str();
        auto it = expected.find(from);
        ASSERT_NE(it, expected.end()) << "the plan lists a file that is not there: " << Shown(from);
        moved[to] = it->second;
        expected.erase(it);
        if (row[2].str().rfind(kCannot, 0) == 0) {
            cannot.insert(from);
            EXPECT_EQ(to, from) << "a file that cannot be renamed keeps its name";
        }
    }
    for (auto& [name, node] : moved) {
        EXPECT_TRUE(expected.emplace(name, node).second)
            << "the plan gives " << Shown(name) << " to two entries";
    }
    for (const auto& [name, node] : expected) {
        auto it = after.find(name);
        EXPECT_TRUE(it != after.end() && it->second == node)
            << "the plan said " << Shown(name) << " would hold " << testing::PrintToString(node);
    }
    for (const auto& [name, node] : after) {
        EXPECT_TRUE(expected.count(name)) << "not in the plan: " << Shown(name);
    }
    std::set<std::string> reported;
    for (const std::string& text : boxes.errors()) {
        for (const std::vector<CString>& row : plan) {
            if (text.rfind(ErrorPrefixFor(row[0].str()), 0) == 0) {
                reported.insert(row[0].str());
            }
        }
    }
    EXPECT_EQ(reported, cannot) << "the files the run reported are not those the plan named";
}

void RunSeed(uint32_t seed, long* pFiles) {
    Random rnd(seed * 2246822519u + 977u);
    ScopedConfigHome home;
    TempFolder root;
    const std::string work = root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    root.mkdir("sentinel");
    root.write("sentinel/keep.jpg");

    Options options = RandomOptions(rnd, work);
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    ApplyOptions(dlg, options);
    Folder folder(work);
    int nContent = 0;
    auto content = [&]() { return "#" + std::to_string(nContent++); };
    FillRandomFolder(rnd, folder, content);

    BoxAnswerer boxes;
    // A first look at the plan, answered No, gives names the run wants: files that already hold
    // some of them, or their numbered names, make the run's names collide.
    Asked first = RunReadingPlan(dlg, IDNO, boxes);
    if (!first.bAsked) {
        return; // options the run refuses, or nothing to rename: no plan to compare
    }
    if (!first.plan.empty() && rnd.chance(70)) {
        for (size_t i = 0, n = 1 + rnd.below(4); i < n; ++i) {
            std::string target = first.plan[rnd.below(first.plan.size())][1].str();
            if (rnd.chance(30)) {
                size_t dot = target.rfind('.');
                dot = (dot == std::string::npos || dot == 0) ? target.size() : dot;
                target.insert(dot, " (" + std::to_string(2 + rnd.below(3)) + ")");
            }
            folder.add(target, rnd.chance(15) ? 'd' : 'f', content());
        }
    }
    // Files renamed away from numbered names free them for later files of the run.
    boxes.clear();
    const auto before = TopEntries(root.path(), "work");
    Asked asked = RunReadingPlan(dlg, IDYES, boxes);
    ASSERT_TRUE(asked.bAsked);
    EXPECT_FALSE(boxes.aborted());
    ExpectPlanCameTrue(asked.plan, before, TopEntries(root.path(), "work"), boxes);
    *pFiles += static_cast<long>(asked.plan.size());
}

class PlanComesTrue : public ::testing::TestWithParam<int> {};

TEST_P(PlanComesTrue, OnRandomFoldersTheRunGivesThePlansNames) {
    const int shard = GetParam();
    long nSeeds = EnvNumber("TOLVANE_SEEDS", EnvNumber("TOLVANE_LONG", 0) ? 1500 : 60);
    long nOnly = EnvNumber("TOLVANE_SEED", -1);
    long nFiles = 0;
    long nRun = 0;
    for (long i = 0; i < nSeeds; ++i) {
        uint32_t seed = static_cast<uint32_t>(i * kShards + shard);
        if (nOnly >= 0) {
            if (shard != 0 || i > 0) {
                break;
            }
            seed = static_cast<uint32_t>(nOnly);
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        RunSeed(seed, &nFiles);
        ++nRun;
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed; TOLVANE_SEED=" << seed
                          << " runs it alone";
            break;
        }
    }
    std::printf("[ figures  ] seeds run: %ld, files in the plans: %ld\n", nRun, nFiles);
}

INSTANTIATE_TEST_SUITE_P(Seeds, PlanComesTrue, ::testing::Range(0, kShards));

// Where the file system ignores case, "a.jpg" takes "A.JPG" too: the plan must count a name
// as taken as that file system does. Names a FAT file system can hold, case twins of each
// other's new names among them.
std::string FatName(Random& rnd) {
    static const std::vector<std::string> kStems = {
        "a", "A", "photo", "Photo", "PHOTO", "Trip1", "trip1", "x (2)", "X (2)", "img 2", "IMG 2"};
    static const std::vector<std::string> kExts = {"jpg", "JPG", "Jpg", "png", "txt"};
    return rnd.pick(kStems) + "." + rnd.pick(kExts);
}

TEST(PlanOnCaseInsensitiveFolder, TheRunGivesThePlansNames) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    {
        // The folder says that it ignores case.
        const std::string probe = fs.path() + "/probe";
        ASSERT_EQ(mkdir(probe.c_str(), 0755), 0);
        FILE* pFile = fopen((probe + "/a.jpg").c_str(), "wbx");
        ASSERT_NE(pFile, nullptr);
        fclose(pFile);
        int fd = open(probe.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(tolvane::ProbeFolderCase(fd, {".", "..", "a.jpg"}),
                  tolvane::FolderCase::Insensitive);
        close(fd);
    }
    long nSeeds = EnvNumber("TOLVANE_SEEDS", EnvNumber("TOLVANE_LONG", 0) ? 300 : 25);
    long nOnly = EnvNumber("TOLVANE_SEED", -1);
    long nFiles = 0;
    for (long i = 0; i < (nOnly >= 0 ? 1 : nSeeds); ++i) {
        uint32_t seed = static_cast<uint32_t>(nOnly >= 0 ? nOnly : i);
        SCOPED_TRACE("seed " + std::to_string(seed) + " on " + fs.driver());
        Random rnd(seed * 40503u + 11u);
        ScopedConfigHome home;
        const std::string sub = "work" + std::to_string(i);
        const std::string work = fs.path() + "/" + sub;
        ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
        std::set<std::string> folded;
        int nContent = 0;
        for (size_t n = 0, nWanted = 2 + rnd.below(12); n < nWanted; ++n) {
            std::string name = FatName(rnd);
            CString key(name);
            key.MakeLower();
            if (folded.insert(key.str()).second) {
                FILE* pFile = fopen((work + "/" + name).c_str(), "wbx");
                ASSERT_NE(pFile, nullptr) << name;
                fputs(("#" + std::to_string(nContent++)).c_str(), pFile);
                fclose(pFile);
            }
        }
        Options o;
        o.folder = work;
        o.scope = 0;
        o.prefix = rnd.pick(std::vector<std::string>{"", "", "Trip", "x"});
        o.useCurrentName = o.prefix.empty() || rnd.chance(50);
        o.autoNumber = !o.useCurrentName || rnd.chance(30);
        int nameCase = static_cast<int>(rnd.below(3));
        o.nameLower = o.useCurrentName && nameCase == 1;
        o.nameUpper = o.useCurrentName && nameCase == 2;
        int extCase = static_cast<int>(rnd.below(3));
        o.extLower = extCase == 1;
        o.extUpper = extCase == 2;
        o.changeExt = rnd.chance(25);
        o.newExt = rnd.pick(std::vector<std::string>{"jpg", "JPG", "png"});
        if (o.prefix.empty() && o.useCurrentName && !o.autoNumber && !o.changeExt &&
            nameCase == 0 && extCase == 0) {
            o.extUpper = true; // a run that renames
        }
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        ApplyOptions(dlg, o);
        BoxAnswerer boxes;
        const auto before = TopEntries(fs.path(), sub);
        Asked asked = RunReadingPlan(dlg, IDYES, boxes);
        ASSERT_TRUE(asked.bAsked);
        ExpectPlanCameTrue(asked.plan, before, TopEntries(fs.path(), sub), boxes);
        nFiles += static_cast<long>(asked.plan.size());
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed; TOLVANE_SEED=" << seed
                          << " runs it alone";
            break;
        }
    }
    std::printf("[ figures  ] files in the plans on %s: %ld\n", fs.driver().c_str(), nFiles);
}

} // namespace

namespace {

// The memo of numbered names where the file system ignores case: leaving "X (2).JPG" frees
// "x (2).jpg" as well. Random steps renamed in two folders of the FAT file system, once with a
// memo and once with none, give the same names.
TEST(PlanOnCaseInsensitiveFolder, NumberedNamesAreThoseOfThePlainSearch) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Fat, 16);
    if (!fs.mounted()) {
        GTEST_SKIP() << "no case-insensitive file system to test on: " << fs.why();
    }
    const std::vector<std::string> kNames = {"x.jpg", "X (2).JPG", "x (3).jpg", "X (4).jpg",
                                             "y.JPG", "Y (2).jpg", "a.txt",     "b.txt",
                                             "c.txt", "d.txt",     "e.txt",     "f.txt"};
    const std::vector<std::string> kWanted = {"x.jpg", "X.JPG", "x.JPG",    "x (2).jpg",
                                              "y.jpg", "Y.JPG", "x (3).JPG"};
    long nSeeds = EnvNumber("TOLVANE_SEEDS", 20);
    long nOnly = EnvNumber("TOLVANE_SEED", -1);
    BoxAnswerer boxes;
    for (long i = 0; i < (nOnly >= 0 ? 1 : nSeeds); ++i) {
        uint32_t seed = static_cast<uint32_t>(nOnly >= 0 ? nOnly : i);
        SCOPED_TRACE("seed " + std::to_string(seed) + " on " + fs.driver());
        Random rnd(seed * 69069u + 5u);
        std::vector<std::string> names;
        std::set<std::string> folded;
        for (size_t n = 0, nWanted = 3 + rnd.below(10); n < nWanted; ++n) {
            std::string name = rnd.pick(kNames);
            CString key(name);
            key.MakeLower();
            if (folded.insert(key.str()).second) {
                names.push_back(name);
            }
        }
        std::vector<std::pair<std::string, std::string>> steps;
        for (const std::string& from : names) {
            steps.emplace_back(from, rnd.pick(kWanted));
        }
        std::vector<std::string> results[2];
        std::map<std::string, std::string> after[2];
        for (int withMemo = 0; withMemo < 2; ++withMemo) {
            const std::string work = fs.path() + "/s" + std::to_string(i) + (withMemo ? "m" : "p");
            ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
            for (const std::string& name : names) {
                FILE* pFile = fopen((work + "/" + name).c_str(), "wbx");
                ASSERT_NE(pFile, nullptr) << name;
                fputs(name.c_str(), pFile);
                fclose(pFile);
            }
            tolvane::CollisionMemo memo;
            for (const auto& [from, to] : steps) {
                tolvane::ShellRename op;
                op.strFolder = CString(work);
                op.strFrom = CString(from);
                op.strTo = CString(to);
                op.pCollisions = withMemo ? &memo : nullptr;
                tolvane::ShellRenameFile(&op);
                results[withMemo].push_back(op.strResultName.str());
            }
            after[withMemo] = FilesIn(work);
        }
        EXPECT_EQ(results[1], results[0]);
        EXPECT_EQ(after[1], after[0]);
        EXPECT_TRUE(boxes.errors().empty()) << boxes.errors()[0];
        if (HasFailure()) {
            ADD_FAILURE() << "seed " << seed << " failed; TOLVANE_SEED=" << seed
                          << " runs it alone";
            break;
        }
    }
}

} // namespace

namespace {

// A change of case alone on FAT through FUSE, where the kernel may keep for a second each
// spelling it has looked up: the run gives the file exactly the case the plan shows, through
// the real dialog, with the kernel's caches off and with fusefat's defaults.
struct FatCaseCase {
    const char* title;
    std::string file;
    bool bNameLower;
    bool bExtLower;
    bool bExtUpper;
    std::string expected;
};

const FatCaseCase kFatCaseCases[] = {
    {"the extension upper-cased", "photo.jpg", false, false, true, "photo.JPG"},
    {"the whole name lowered", "IMG_1.JPG", true, true, false, "img_1.jpg"},
};

struct FatMountCase {
    const char* title;
    ScratchFileSystem::Kind kind;
};

const FatMountCase kFatMounts[] = {
    {"caches off", ScratchFileSystem::Kind::FuseFat},
    {"default caches", ScratchFileSystem::Kind::FuseFatDefaultCaches},
};

TEST(PlanOnCaseInsensitiveFolder, ACaseChangeThroughFuseGivesExactlyThePlansCase) {
    for (const FatMountCase& mount : kFatMounts) {
        SCOPED_TRACE(mount.title);
        ScratchFileSystem fs(mount.kind, 16);
        if (!fs.mounted()) {
            GTEST_SKIP() << "no FAT file system through fusefat to test on: " << fs.why();
        }
        int nFolder = 0;
        for (const FatCaseCase& c : kFatCaseCases) {
            SCOPED_TRACE(c.title);
            ScopedConfigHome home;
            const std::string sub = "case" + std::to_string(nFolder++);
            const std::string work = fs.path() + "/" + sub;
            ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
            FILE* pFile = fopen((work + "/" + c.file).c_str(), "wbx");
            ASSERT_NE(pFile, nullptr) << c.file;
            fputs("photo", pFile);
            fclose(pFile);
            Options o;
            o.folder = work;
            o.scope = 0;
            o.useCurrentName = true;
            o.autoNumber = false;
            o.nameLower = c.bNameLower;
            o.extLower = c.bExtLower;
            o.extUpper = c.bExtUpper;
            CRenameDlg dlg;
            ASSERT_TRUE(dlg.Create());
            ApplyOptions(dlg, o);
            BoxAnswerer boxes;
            Asked asked = RunReadingPlan(dlg, IDYES, boxes);
            ASSERT_TRUE(asked.bAsked);
            ASSERT_EQ(asked.plan.size(), 1u);
            EXPECT_EQ(asked.plan[0][0].str(), c.file);
            EXPECT_EQ(asked.plan[0][1].str(), c.expected);
            EXPECT_EQ(asked.plan[0][2].str(), tolvane::PlanMarkText(tolvane::PlanMark::CaseOnly));
            // The names as the folder lists them, byte for byte.
            const auto after = TopEntries(fs.path(), sub);
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after.begin()->first, c.expected);
            EXPECT_EQ(after.begin()->second, (Node{'f', "photo"}));
            EXPECT_TRUE(boxes.errors().empty()) << boxes.errors().front();
        }
    }
}

} // namespace
