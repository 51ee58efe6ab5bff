// A power cut at each step of the roads that leave more than the file in the folder, where a
// kill at a random moment seldom falls: the run renames in the driver, a process of its own,
// whose road's hook kills that process (SIGKILL, no chance to tidy up) right before or right
// after one step of one file, the first, a middle one or the last of a batch. The roads:
// - a change of case through a temporary name on FAT through fusefat (with its caches off, and
//   with its defaults, as a user mounts it), which offers neither the kernel's no-replace rename
//   nor hard links, so that each name, the temporary one and the wanted one, is reserved first;
// - the reservation road (reserve the wanted name with a file of our own, then rename over it),
//   forced on the temp folder and on bindfs;
// - the link road (a hard link under the new name, then the old name removed), which leaves a
//   file under two names, on bindfs.
// Then the program starts afresh and its question about the run cut short is answered Yes or
// No; every entry of the folder is held against what may be there. Yes: every file under its
// old name, once, and nothing else. No: every file under one name, its old one or the one the
// run meant, and nothing else; then Undo in the window menu takes the run back. Nothing else
// stays: a reservation the kill caught before its line was written is known by the journal,
// which names it before it is made. And the case of a user on FAT whose runs were
// cut short four times in a row, each time started again and answered No before the next run,
// and at last answered Yes.
//
// TOLVANE_LONG=1 kills at more files of larger folders (on the temp folder and bindfs also at
// the first file of the second batch and the last of all), and makes the four kills in a row on
// FAT with its caches off as well.
#include "ReliabilitySupport.h"

#include "engine/RunJournal.h"
#include "platform/files/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::TempFolder;

namespace {

using Names = std::map<std::string, std::string>; // old name -> content, or -> the name meant

// Where one file's run is stopped: a step of the road, counted over the run's files (the Nth
// file's), as the driver names it.
struct Point {
    const char* title;
    const char* when;   // the driver's --kill-before or --kill-after
    const char* step;   // the step, with "@temporary" or "@plain" for the names it counts
    const char* failed; // a step of that file made to fail (EIO) first, so that the kill falls
                        // on the first step of the way back from it (counted once); or nullptr
};

const Point kReservationPoints[] = {
    {"BeforeReserve", "--kill-before", "Reserve", nullptr},
    {"AfterReserve", "--kill-after", "Reserve", nullptr},
    {"BeforeRenameOverReservation", "--kill-before", "RenameOverReservation", nullptr},
    {"AfterRenameOverReservation", "--kill-after", "RenameOverReservation", nullptr},
    {"BeforeRemoveReservation", "--kill-before", "RemoveReservation", "RenameOverReservation"},
    {"AfterRemoveReservation", "--kill-after", "RemoveReservation", "RenameOverReservation"},
};

// A change of case: the file to its temporary name, then to the wanted name, each by the
// reservation road on FAT.
const Point kCaseChangePoints[] = {
    {"BeforeReservingTheTemporaryName", "--kill-before", "Reserve@temporary", nullptr},
    // An empty file under a temporary name of the run's is the run's.
    {"AfterReservingTheTemporaryName", "--kill-after", "Reserve@temporary", nullptr},
    {"BeforeTheStepToTheTemporaryName", "--kill-before", "RenameOverReservation@temporary",
     nullptr},
    {"AfterTheStepToTheTemporaryName", "--kill-after", "RenameOverReservation@temporary", nullptr},
    {"BeforeReservingTheWantedName", "--kill-before", "Reserve@plain", nullptr},
    {"AfterReservingTheWantedName", "--kill-after", "Reserve@plain", nullptr},
    {"BeforeTheStepToTheWantedName", "--kill-before", "RenameOverReservation@plain", nullptr},
    {"AfterTheStepToTheWantedName", "--kill-after", "RenameOverReservation@plain", nullptr},
    {"BeforeRemovingTheTemporaryReservation", "--kill-before", "RemoveReservation",
     "RenameOverReservation@temporary"},
    {"AfterRemovingTheTemporaryReservation", "--kill-after", "RemoveReservation",
     "RenameOverReservation@temporary"},
    {"BeforeRemovingTheWantedReservation", "--kill-before", "RemoveReservation",
     "RenameOverReservation@plain"},
    {"AfterRemovingTheWantedReservation", "--kill-after", "RemoveReservation",
     "RenameOverReservation@plain"},
};

// The link road: the file under its new name as well, then its old name removed.
const Point kLinkPoints[] = {
    {"BeforeLink", "--kill-before", "Link", nullptr},
    {"AfterLink", "--kill-after", "Link", nullptr},
    {"BeforeUnlinkOld", "--kill-before", "UnlinkOld", nullptr},
    {"AfterUnlinkOld", "--kill-after", "UnlinkOld", nullptr},
    {"BeforeUnlinkNew", "--kill-before", "UnlinkNew", "UnlinkOld"},
    {"AfterUnlinkNew", "--kill-after", "UnlinkNew", "UnlinkOld"},
};

enum class Place { Temp, Bindfs, FatNoCaches, FatDefaultCaches, Tmpfs, Ext4, Delayed };

struct Road {
    const char* title;
    Place place;
    const char* road;    // the driver's --road
    const char* extCase; // a run of case changes of the extension ("lower"); nullptr: a prefix
    const Point* points;
    size_t nPoints;
    int nFiles;     // in the folder, by default
    int nLongFiles; // with TOLVANE_LONG=1
};

const Road kRoads[] = {
    {"ReservationRoadOnTheTempFolder", Place::Temp, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 256, 600},
    {"ReservationRoadOnBindfs", Place::Bindfs, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 256, 600},
    {"LinkRoadOnBindfs", Place::Bindfs, "link", nullptr, kLinkPoints, std::size(kLinkPoints), 256,
     600},
    // fusefat makes a file in a folder of a few hundred slowly (a tenth of a second each): a
    // small folder, whose last file is its one batch's last.
    {"CaseChangeOnFat", Place::FatNoCaches, "auto", "lower", kCaseChangePoints,
     std::size(kCaseChangePoints), 6, 40},
    {"CaseChangeOnFatWithItsDefaultCaches", Place::FatDefaultCaches, "auto", "lower",
     kCaseChangePoints, std::size(kCaseChangePoints), 6, 40},
};

// A folder of the place, for the test's lifetime; why() says what the machine refused.
class Scratch {
public:
    explicit Scratch(Place place) {
        if (place == Place::Temp) {
            m_root = m_realRoot = m_temp.path();
            return;
        }
        using Kind = ScratchFileSystem::Kind;
        struct KindOfPlace {
            Place place;
            Kind kind;
        };
        constexpr KindOfPlace kKinds[] = {
            {Place::Bindfs, Kind::Bindfs},   {Place::FatNoCaches, Kind::FuseFat},
            {Place::Tmpfs, Kind::Tmpfs},     {Place::Ext4, Kind::Ext4},
            {Place::Delayed, Kind::Delayed}, {Place::FatDefaultCaches, Kind::FuseFatDefaultCaches},
        };
        const auto* pKind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                         [&](const KindOfPlace& k) { return k.place == place; });
        m_pFs = std::make_unique<ScratchFileSystem>(pKind->kind, 64);
        if (!m_pFs->mounted()) {
            m_why = m_pFs->why();
            return;
        }
        m_root = m_pFs->path();
        const bool bPassedThrough = place == Place::Bindfs || place == Place::Delayed;
        m_realRoot = bPassedThrough ? m_pFs->backing() : m_root;
    }
    const std::string& root() const { return m_root; }
    // Where the files' link counts are true: through bindfs each name of a file has a count of
    // its own that the kernel keeps for a second, so they are read in the folder it shows.
    const std::string& realRoot() const { return m_realRoot; }
    const std::string& why() const { return m_why; }
    bool ok() const { return !m_root.empty(); }

private:
    TempFolder m_temp;
    std::unique_ptr<ScratchFileSystem> m_pFs;
    std::string m_root;
    std::string m_realRoot;
    std::string m_why;
};

std::string ContentOf(const std::string& name) {
    return "photo first named " + name;
}

// The i-th file the run takes, in the run's natural order.
std::string OldName(int i) {
    return "IMG_" + std::to_string(i) + ".JPG";
}

// The files of a fresh folder, IMG_1.JPG on, each with a content of its own.
Names Originals(int nFiles) {
    Names files;
    for (int i = 1; i <= nFiles; ++i) {
        files[OldName(i)] = ContentOf(OldName(i));
    }
    return files;
}

std::string WithExtensionCase(const std::string& name, bool bUpper) {
    std::string result = name;
    for (size_t i = result.rfind('.') + 1; i < result.size(); ++i) {
        result[i] = static_cast<char>(bUpper ? toupper(result[i]) : tolower(result[i]));
    }
    return result;
}

// The name the run means to give the i-th file: with the current name and a number after the
// prefix, or its extension's case changed.
std::string MeantName(int i, int nFiles, const char* pszPrefix, const char* pszExtCase) {
    if (pszExtCase) {
        return WithExtensionCase(OldName(i), std::strcmp(pszExtCase, "upper") == 0);
    }
    const std::string old = OldName(i);
    const size_t dot = old.rfind('.');
    return pszPrefix + old.substr(0, dot) + ExpectedNumber(i, nFiles + 1) + old.substr(dot);
}

void WriteAll(const std::string& folder, const Names& files) {
    for (const auto& [name, content] : files) {
        ASSERT_TRUE(tolvane::test::WriteFile(folder + "/" + name, content)) << name;
    }
}

void RemoveFolder(const std::string& folder) {
    for (const auto& [name, entry] : Look(folder)) {
        unlink((folder + "/" + name).c_str());
    }
    rmdir(folder.c_str());
}

bool AnyBoxHolds(const std::vector<std::string>& boxes, const std::string& text) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const std::string& box) { return box.find(text) != std::string::npos; });
}

std::string Listed(const std::vector<std::string>& boxes) {
    std::string all;
    for (const std::string& box : boxes) {
        all += "\n  " + box;
    }
    return all.empty() ? " (none)" : all;
}

// What may be in the folder after the way back, and where.
struct Allowed {
    const Names* pOriginals = nullptr; // old name -> content
    const Names* pMeant = nullptr;     // old name -> the name the run meant; nullptr: not allowed
};

// Holds every entry of the folder against what is allowed: each content once, under a name it
// may have, as a file of one name; nothing else.
void CheckFolder(const std::string& folder, const std::string& realFolder, const Allowed& allowed,
                 const std::vector<std::string>& boxes) {
    const std::map<std::string, FolderEntryState> real = Look(realFolder);
    std::map<std::string, std::string> oldOfContent;
    for (const auto& [name, content] : *allowed.pOriginals) {
        oldOfContent[content] = name;
    }
    std::map<std::string, std::vector<std::string>> found; // old name -> names it has now
    for (const auto& [name, entry] : Look(folder)) {
        EXPECT_EQ(entry.kind, 'f') << Shown(name) << " is not a file";
        auto counted = real.find(name);
        EXPECT_EQ(counted == real.end() ? 0u : counted->second.links, 1u)
            << Shown(name) << " has another name too";
        auto it = oldOfContent.find(entry.content);
        if (it == oldOfContent.end()) {
            ADD_FAILURE() << "left in the folder: " << Shown(name) << " holding "
                          << Shown(entry.content.substr(0, 80)) << "; the boxes:" << Listed(boxes);
            continue;
        }
        const std::string& old = it->second;
        found[old].push_back(name);
        const bool bMeant = allowed.pMeant && allowed.pMeant->at(old) == name;
        EXPECT_TRUE(name == old || bMeant) << "the file first named " << old << " is under "
                                           << Shown(name) << "; the boxes:" << Listed(boxes);
    }
    for (const auto& [old, content] : *allowed.pOriginals) {
        auto it = found.find(old);
        EXPECT_TRUE(it != found.end()) << "lost: the file first named " << old;
        EXPECT_TRUE(it == found.end() || it->second.size() == 1)
            << "the file first named " << old << " is there more than once";
    }
}

// Whether a box is one of the rename's error boxes (OK or Cancel), which the way back never
// needs: what it cannot do is listed in its closing box.
bool AnyErrorBox(const std::vector<std::string>& boxes) {
    return AnyBoxHolds(boxes, "BOX 1 ");
}

// The driver's arguments that stop the run on the road at the point, counted for the file.
std::vector<std::string> StopArguments(const char* pszRoad, const Point& point, int nFile) {
    std::vector<std::string> args = {"--road", pszRoad};
    const std::string n = std::to_string(nFile);
    if (point.failed) {
        args.insert(args.end(), {"--fail", point.failed, n, point.when, point.step, "1"});
    } else {
        args.insert(args.end(), {point.when, point.step, n});
    }
    return args;
}

// Runs the driver on the folder, stopped where the arguments say; true when it was killed
// there (it asked its question first, and never got to its end).
bool RunUntilKilled(const std::vector<std::string>& args, const std::string& home) {
    DriverProcess driver;
    if (!driver.Start(args, home)) {
        ADD_FAILURE() << "the driver did not start";
        return false;
    }
    std::string line;
    bool bAsked = false;
    bool bDone = false;
    while (driver.ReadLine(&line, 300000)) {
        bAsked = bAsked || line.rfind("BOX 4 Total files to rename: ", 0) == 0;
        bDone = bDone || line == "DONE";
        EXPECT_TRUE(line.rfind("BOX ", 0) != 0 || line.rfind("BOX 4 Total files", 0) == 0)
            << "unexpected box: " << line;
    }
    const int status = driver.Wait();
    EXPECT_TRUE(bAsked) << "the driver did not ask; last line: " << line;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !bDone;
}

struct Case {
    const Road* pRoad;
    bool bYes;
};

void PrintTo(const Case& c, std::ostream* pOut) {
    *pOut << c.pRoad->title << (c.bYes ? " Yes" : " No");
}

class StepKillTest : public ::testing::TestWithParam<Case> {};

// The files whose step the kill falls on: the first, a middle one, the last of the first batch,
// and in a folder of more the first of the next batch and the last of all.
std::vector<int> FilesToStopAt(int nFiles) {
    const int nBatch = static_cast<int>(tolvane::JournaledPass::kFirstBatch);
    std::vector<int> files = {1, std::max(1, std::min(nFiles, nBatch) / 2),
                              std::min(nFiles, nBatch)};
    if (nFiles > nBatch + 1) {
        files.push_back(nBatch + 1);
        files.push_back(nFiles);
    }
    files.erase(std::unique(files.begin(), files.end()), files.end());
    return files;
}

TEST_P(StepKillTest, StartedAgainEveryFileIsUnderOneNameAndNothingElseIsLeft) {
    const Road& road = *GetParam().pRoad;
    const bool bYes = GetParam().bYes;
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    Scratch scratch(road.place);
    if (!scratch.ok()) {
        GTEST_SKIP() << "cannot mount for this road: " << scratch.why();
    }
    const int nFiles = EnvNumber("TOLVANE_LONG", 0) ? road.nLongFiles : road.nFiles;
    const char* pszPrefix = road.extCase ? "" : "K_";
    const Names originals = Originals(nFiles);
    Names meant;
    for (int i = 1; i <= nFiles; ++i) {
        meant[OldName(i)] = MeantName(i, nFiles, pszPrefix, road.extCase);
    }
    int nCase = 0;
    for (const Point* pPoint = road.points; pPoint != road.points + road.nPoints; ++pPoint) {
        for (int nFile : FilesToStopAt(nFiles)) {
            SCOPED_TRACE(std::string(pPoint->title) + " of file " + std::to_string(nFile) +
                         ", answered " + (bYes ? "Yes" : "No"));
            const std::string subfolder = "/case" + std::to_string(++nCase);
            const std::string folder = scratch.root() + subfolder;
            const std::string realFolder = scratch.realRoot() + subfolder;
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
            WriteAll(realFolder, originals); // what a view shows needs no way through it
            TempFolder home;                 // the settings and the journals of this case alone
            const std::string roadArg = road.road;
            std::vector<std::string> args = StopArguments(road.road, *pPoint, nFile);
            args.insert(args.end(), {folder, pszPrefix, "1"});
            if (road.extCase) {
                args.emplace_back(road.extCase);
            }
            ASSERT_TRUE(RunUntilKilled(args, home.path()))
                << "the run was not stopped there: it never took that step";
            const bool bTouched = FilesIn(folder) != originals;

            const std::vector<std::string> boxes =
                RunDriver({"--road", roadArg, "--start", bYes ? "yes" : "no"}, home.path());
            EXPECT_TRUE(!bTouched ||
                        (!boxes.empty() &&
                         boxes[0].rfind("BOX 4 The last rename did not finish: ", 0) == 0))
                << "no question after the kill; the boxes:" << Listed(boxes);
            Allowed allowed;
            allowed.pOriginals = &originals;
            allowed.pMeant = bYes ? nullptr : &meant;
            CheckFolder(folder, realFolder, allowed, boxes);
            EXPECT_FALSE(AnyErrorBox(boxes)) << "the boxes:" << Listed(boxes);
            if (!bYes) {
                // No settled the run; Undo takes it back all the same.
                const std::vector<std::string> undone =
                    RunDriver({"--road", roadArg, "--undo"}, home.path());
                SCOPED_TRACE("then Undo");
                allowed.pMeant = nullptr;
                CheckFolder(folder, realFolder, allowed, undone);
                EXPECT_FALSE(AnyErrorBox(undone)) << "the boxes:" << Listed(undone);
            }
            RemoveFolder(folder);
            if (HasFailure()) {
                return; // the first case that fails says enough
            }
        }
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const Road& road : kRoads) {
        cases.push_back(Case{&road, true});
        cases.push_back(Case{&road, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Roads, StepKillTest, ::testing::ValuesIn(AllCases()), [](const auto& row) {
    return std::string(row.param.pRoad->title) + (row.param.bYes ? "_Yes" : "_No");
});

// The name of each file, by its content.
std::map<std::string, std::string> NameOfContent(const std::string& folder) {
    std::map<std::string, std::string> names;
    for (const auto& [name, content] : FilesIn(folder)) {
        names[content] = name;
    }
    return names;
}

// A user on FAT whose runs over a folder of 300 photos are cut short four times in a row, at
// other steps each time; the program, started again after each, is answered No and a new run
// is made; started again after the fourth, it is answered Yes. Every file is then back under
// the name it had before the last run, with no reservation or temporary name left; and Undo,
// chosen three times, takes the three runs before it back too, to the names the photos had.
class FourKillsInARowTest : public ::testing::TestWithParam<Place> {};

TEST_P(FourKillsInARowTest, EveryFileComesBackAndNoMarkIsLeft) {
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    if (GetParam() == Place::FatNoCaches && !EnvNumber("TOLVANE_LONG", 0)) {
        // Half a minute of fusefat making files: the mount as a user makes it is enough by
        // default.
        GTEST_SKIP() << "with the caches off only with TOLVANE_LONG=1";
    }
    Scratch scratch(GetParam());
    if (!scratch.ok()) {
        GTEST_SKIP() << "cannot mount FAT: " << scratch.why();
    }
    const std::string folder = scratch.root() + "/photos";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
    const Names originals = Originals(300);
    WriteAll(folder, originals);
    TempFolder home;
    // Each run changes the case of the extensions, lower and upper by turns, and is stopped at
    // a step of the Nth file it changes (in the runs after the first, the files the run before
    // had changed come first).
    struct Kill {
        const char* extCase;
        const char* when;
        const char* step;
        int nFile;
    };
    const Kill kKills[] = {
        {"lower", "--kill-after", "RenameOverReservation@temporary", 9},
        {"upper", "--kill-before", "RenameOverReservation@plain", 4},
        {"lower", "--kill-after", "Reserve@temporary", 14},
        {"upper", "--kill-before", "RenameOverReservation@temporary", 6},
    };
    std::vector<std::map<std::string, std::string>> before; // each run's: content -> name
    for (const Kill& kill : kKills) {
        SCOPED_TRACE(std::string("the run ") + std::to_string(before.size() + 1) + " (" +
                     kill.extCase + ")");
        before.push_back(NameOfContent(folder));
        Names pre;   // the name before the run -> the content
        Names meant; // the name before the run -> the name the run meant
        for (const auto& [content, name] : before.back()) {
            pre[name] = content;
            meant[name] = WithExtensionCase(name, std::strcmp(kill.extCase, "upper") == 0);
        }
        ASSERT_TRUE(RunUntilKilled(
            {kill.when, kill.step, std::to_string(kill.nFile), folder, "", "1", kill.extCase},
            home.path()))
            << "the run was not stopped there: it never took that step";
        if (&kill == &kKills[std::size(kKills) - 1]) {
            break;
        }
        const std::vector<std::string> boxes = RunDriver({"--start", "no"}, home.path());
        Allowed allowed;
        allowed.pOriginals = &pre;
        allowed.pMeant = &meant;
        CheckFolder(folder, folder, allowed, boxes);
        EXPECT_FALSE(AnyErrorBox(boxes)) << "the boxes:" << Listed(boxes);
        if (HasFailure()) {
            return;
        }
    }
    // The last run, answered Yes; then the three before it, by Undo, newest first.
    std::vector<std::string> boxes = RunDriver({"--start", "yes"}, home.path());
    for (size_t nRun = before.size(); nRun-- > 0;) {
        SCOPED_TRACE("back before the run " + std::to_string(nRun + 1));
        Names pre;
        for (const auto& [content, name] : before[nRun]) {
            pre[name] = content;
        }
        Allowed allowed;
        allowed.pOriginals = &pre;
        CheckFolder(folder, folder, allowed, boxes);
        EXPECT_FALSE(AnyErrorBox(boxes)) << "the boxes:" << Listed(boxes);
        if (HasFailure()) {
            return;
        }
        if (nRun > 0) {
            boxes = RunDriver({"--undo"}, home.path());
        }
    }
    EXPECT_EQ(FilesIn(folder), originals);
    RemoveFolder(folder);
}

INSTANTIATE_TEST_SUITE_P(Fat, FourKillsInARowTest,
                         ::testing::Values(Place::FatDefaultCaches, Place::FatNoCaches),
                         [](const auto& row) {
                             return std::string(row.param == Place::FatDefaultCaches
                                                    ? "WithItsDefaultCaches"
                                                    : "WithCachesOff");
                         });

// --- The way back stopped at its steps ------------------------------------------------------
//
// An Undo, or the recovery's Yes, stopped right before or right after a step of its road, for the
// first or the last file it takes back; then the program starts afresh. Its question about the
// way back cut short is answered Yes: every file under its old name, once, and nothing else; or
// No: nothing is lost, and Undo then takes the run back to the same end. The way back takes the
// road the run took, on every file system the roads are on: the reservation road forced on the
// temp folder, tmpfs, ext4 and the delayed share, the link road on bindfs and the delayed share,
// and changes of case on FAT through fusefat, with its caches off and with its defaults.

// Which way back the kill stops: Undo of a run that went to its end, or the recovery's Yes after
// a run that was cut short before its last file.
enum class Stage { Undo, Recovery };

struct WayBackRoad {
    const char* title;
    Place place;
    const char* road;
    const char* extCase;
    const Point* points;
    size_t nPoints;
    int nFiles;
    const char* runKill; // the step before which the run is stopped at its last file (Recovery)
};

const WayBackRoad kWayBackRoads[] = {
    {"ReservationRoadOnTheTempFolder", Place::Temp, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 24, "Reserve"},
    {"ReservationRoadOnTmpfs", Place::Tmpfs, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 24, "Reserve"},
    {"ReservationRoadOnExt4", Place::Ext4, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 24, "Reserve"},
    {"ReservationRoadOnTheDelayedShare", Place::Delayed, "reserve", nullptr, kReservationPoints,
     std::size(kReservationPoints), 8, "Reserve"},
    {"LinkRoadOnBindfs", Place::Bindfs, "link", nullptr, kLinkPoints, std::size(kLinkPoints), 24,
     "Link"},
    {"LinkRoadOnTheDelayedShare", Place::Delayed, "link", nullptr, kLinkPoints,
     std::size(kLinkPoints), 8, "Link"},
    {"CaseChangeOnFat", Place::FatNoCaches, "auto", "lower", kCaseChangePoints,
     std::size(kCaseChangePoints), 4, "Reserve@temporary"},
    {"CaseChangeOnFatWithItsDefaultCaches", Place::FatDefaultCaches, "auto", "lower",
     kCaseChangePoints, std::size(kCaseChangePoints), 4, "Reserve@temporary"},
};

struct WayBackCase {
    const WayBackRoad* pRoad;
    Stage stage;
    bool bYes;
};

void PrintTo(const WayBackCase& c, std::ostream* pOut) {
    *pOut << c.pRoad->title << (c.stage == Stage::Undo ? " Undo" : " Recovery")
          << (c.bYes ? " Yes" : " No");
}

// Runs the driver; true when it was killed (it never got to its end).
bool KilledAt(const std::vector<std::string>& args, const std::string& home) {
    DriverProcess driver;
    if (!driver.Start(args, home)) {
        ADD_FAILURE() << "the driver did not start";
        return false;
    }
    std::string line;
    bool bDone = false;
    while (driver.ReadLine(&line, 300000)) {
        bDone = bDone || line == "DONE";
    }
    const int status = driver.Wait();
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !bDone;
}

// Nothing of the originals is lost: each content is in the folder, under one name or two, and
// whatever else is there holds no more than a reservation's line.
void CheckNothingLost(const std::string& folder, const Names& originals,
                      const std::vector<std::string>& boxes) {
    std::set<std::string> contents;
    for (const auto& [name, entry] : Look(folder)) {
        contents.insert(entry.content);
        EXPECT_TRUE(entry.content.rfind("photo first named ", 0) == 0 || entry.content.size() < 64)
            << "left in the folder: " << Shown(name) << "; the boxes:" << Listed(boxes);
    }
    for (const auto& [name, content] : originals) {
        EXPECT_EQ(contents.count(content), 1u) << "lost: the file first named " << name;
    }
}

// The driver's arguments of the road, stopped at the point for the file.
std::vector<std::string> WithRoad(const char* pszRoad, const Point& point, int nFile,
                                  std::vector<std::string> then) {
    std::vector<std::string> args = StopArguments(pszRoad, point, nFile);
    args.insert(args.end(), then.begin(), then.end());
    return args;
}

class WayBackStepKillTest : public ::testing::TestWithParam<WayBackCase> {};

TEST_P(WayBackStepKillTest, StartedAgainTheWayBackEndsWithEveryFileUnderItsOldName) {
    const WayBackRoad& road = *GetParam().pRoad;
    const Stage stage = GetParam().stage;
    const bool bYes = GetParam().bYes;
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    if (road.place == Place::Delayed && ScratchFileSystem::DelayFsPath().empty()) {
        GTEST_SKIP() << "this build has no delayed share (no libfuse3)";
    }
    Scratch scratch(road.place);
    if (!scratch.ok()) {
        GTEST_SKIP() << "cannot mount for this road: " << scratch.why();
    }
    const int nFiles = road.nFiles;
    const char* pszPrefix = road.extCase ? "" : "K_";
    const Names originals = Originals(nFiles);
    // The way back of a run cut short at its last file takes back the files before it.
    const int nBack = stage == Stage::Undo ? nFiles : nFiles - 1;
    int nCase = 0;
    for (const Point* pPoint = road.points; pPoint != road.points + road.nPoints; ++pPoint) {
        for (int nFile : {1, nBack}) {
            SCOPED_TRACE(std::string(pPoint->title) + " of file " + std::to_string(nFile) +
                         ", answered " + (bYes ? "Yes" : "No"));
            const std::string subfolder = "/case" + std::to_string(++nCase);
            const std::string folder = scratch.root() + subfolder;
            const std::string realFolder = scratch.realRoot() + subfolder;
            ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
            WriteAll(realFolder, originals);
            TempFolder home;
            std::vector<std::string> run = {"--road", road.road};
            if (stage == Stage::Recovery) {
                run.insert(run.end(), {"--kill-before", road.runKill, std::to_string(nFiles)});
            }
            run.insert(run.end(), {folder, pszPrefix, "1"});
            if (road.extCase) {
                run.emplace_back(road.extCase);
            }
            if (stage == Stage::Undo) {
                RunDriver(run, home.path());
            } else {
                ASSERT_TRUE(KilledAt(run, home.path())) << "the run was not stopped";
            }
            ASSERT_NE(FilesIn(folder), originals) << "the run renamed nothing";
            const std::vector<std::string> back = stage == Stage::Undo
                                                      ? std::vector<std::string>{"--undo"}
                                                      : std::vector<std::string>{"--start", "yes"};
            ASSERT_TRUE(KilledAt(WithRoad(road.road, *pPoint, nFile, back), home.path()))
                << "the way back was not stopped there: it never took that step";

            const std::vector<std::string> boxes =
                RunDriver({"--road", road.road, "--start", bYes ? "yes" : "no"}, home.path());
            EXPECT_TRUE(!boxes.empty() &&
                        boxes[0].rfind("BOX 4 The last Undo did not finish: ", 0) == 0)
                << "no question after the kill; the boxes:" << Listed(boxes);
            EXPECT_FALSE(AnyErrorBox(boxes)) << "the boxes:" << Listed(boxes);
            Allowed allowed;
            allowed.pOriginals = &originals;
            if (bYes) {
                CheckFolder(folder, realFolder, allowed, boxes);
            } else {
                CheckNothingLost(folder, originals, boxes);
                const std::vector<std::string> undone =
                    RunDriver({"--road", road.road, "--undo"}, home.path());
                SCOPED_TRACE("then Undo");
                CheckFolder(folder, realFolder, allowed, undone);
                EXPECT_FALSE(AnyErrorBox(undone)) << "the boxes:" << Listed(undone);
                EXPECT_FALSE(AnyBoxHolds(undone, "could not")) << "the boxes:" << Listed(undone);
            }
            EXPECT_FALSE(AnyBoxHolds(boxes, "could not")) << "the boxes:" << Listed(boxes);
            RemoveFolder(folder);
            if (HasFailure()) {
                return;
            }
        }
    }
}

std::vector<WayBackCase> AllWayBackCases() {
    std::vector<WayBackCase> cases;
    for (const WayBackRoad& road : kWayBackRoads) {
        for (Stage stage : {Stage::Undo, Stage::Recovery}) {
            cases.push_back(WayBackCase{&road, stage, true});
            cases.push_back(WayBackCase{&road, stage, false});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Roads, WayBackStepKillTest, ::testing::ValuesIn(AllWayBackCases()),
                         [](const auto& row) {
                             return std::string(row.param.pRoad->title) +
                                    (row.param.stage == Stage::Undo ? "_Undo" : "_Recovery") +
                                    (row.param.bYes ? "_Yes" : "_No");
                         });

// One Undo of a card's photos stopped four times in a row, at other steps each time, each
// stopped Undo followed by a fresh start whose question is answered No, and then an Undo that
// goes to the end: every photo under its old name, once, and nothing else.
struct InARow {
    const char* title;
    Place place;
    const char* road;
    const char* extCase;
    int nFiles;
    struct Kill {
        const char* when;
        const char* step;
        int nth;
    } kills[4];
};

const InARow kInARow[] = {
    {"CaseChangeOnFatWithItsDefaultCaches",
     Place::FatDefaultCaches,
     "auto",
     "lower",
     12,
     {{"--kill-after", "Reserve@plain", 2},
      {"--kill-before", "RenameOverReservation@plain", 3},
      {"--kill-after", "RenameOverReservation@temporary", 1},
      {"--kill-after", "Reserve@temporary", 2}}},
    {"LinkRoadOnBindfs",
     Place::Bindfs,
     "link",
     nullptr,
     40,
     {{"--kill-after", "Link", 5},
      {"--kill-before", "UnlinkOld", 7},
      {"--kill-after", "Link", 1},
      {"--kill-after", "UnlinkOld", 9}}},
    {"ReservationRoadOnTmpfs",
     Place::Tmpfs,
     "reserve",
     nullptr,
     40,
     {{"--kill-after", "Reserve", 5},
      {"--kill-before", "RenameOverReservation", 7},
      {"--kill-after", "Reserve", 1},
      {"--kill-after", "RenameOverReservation", 9}}},
};

class UndoKilledInARowTest : public ::testing::TestWithParam<const InARow*> {};

TEST_P(UndoKilledInARowTest, EveryFileComesBackAndNothingElseIsLeft) {
    const InARow& row = *GetParam();
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    Scratch scratch(row.place);
    if (!scratch.ok()) {
        GTEST_SKIP() << "cannot mount for this road: " << scratch.why();
    }
    const std::string folder = scratch.root() + "/card";
    const std::string realFolder = scratch.realRoot() + "/card";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
    const Names originals = Originals(row.nFiles);
    WriteAll(realFolder, originals);
    TempFolder home;
    std::vector<std::string> run = {"--road", row.road, folder, row.extCase ? "" : "K_", "1"};
    if (row.extCase) {
        run.emplace_back(row.extCase);
    }
    RunDriver(run, home.path());
    ASSERT_NE(FilesIn(folder), originals) << "the run renamed nothing";
    for (const InARow::Kill& kill : row.kills) {
        SCOPED_TRACE(std::string("Undo stopped ") + kill.when + " " + kill.step + " " +
                     std::to_string(kill.nth));
        ASSERT_TRUE(
            KilledAt({"--road", row.road, kill.when, kill.step, std::to_string(kill.nth), "--undo"},
                     home.path()))
            << "the Undo was not stopped there: it never took that step";
        const std::vector<std::string> boxes =
            RunDriver({"--road", row.road, "--start", "no"}, home.path());
        EXPECT_TRUE(!boxes.empty() &&
                    boxes[0].rfind("BOX 4 The last Undo did not finish: ", 0) == 0)
            << "no question after the kill; the boxes:" << Listed(boxes);
        CheckNothingLost(folder, originals, boxes);
        if (HasFailure()) {
            return;
        }
    }
    const std::vector<std::string> boxes = RunDriver({"--road", row.road, "--undo"}, home.path());
    Allowed allowed;
    allowed.pOriginals = &originals;
    CheckFolder(folder, realFolder, allowed, boxes);
    EXPECT_FALSE(AnyErrorBox(boxes)) << "the boxes:" << Listed(boxes);
    EXPECT_FALSE(AnyBoxHolds(boxes, "could not")) << "the boxes:" << Listed(boxes);
    EXPECT_EQ(FilesIn(folder), originals);
    // Taken back whole: Undo offers the run no more.
    const std::vector<std::string> again = RunDriver({"--road", row.road, "--undo"}, home.path());
    EXPECT_TRUE(AnyBoxHolds(again, "There is no rename to undo.") ||
                AnyBoxHolds(again, "has been undone already"))
        << "the boxes:" << Listed(again);
    RemoveFolder(folder);
}

INSTANTIATE_TEST_SUITE_P(Roads, UndoKilledInARowTest,
                         ::testing::Values(&kInARow[0], &kInARow[1], &kInARow[2]),
                         [](const auto& row) { return std::string(row.param->title); });

} // namespace
