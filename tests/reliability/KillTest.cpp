// A power cut in the middle of a run, as near as a test gets to one: the real run renames a
// folder in a process of its own, which is killed (SIGKILL, no chance to tidy up) at a random
// moment of its renaming pass. Afterwards every file must be there exactly once, under the name
// it had before the run, the name the run meant to give it, or a visible temporary name that
// carries its own; and the run leaves nothing in the temp folder. Each road of the one-file
// rename is killed on a file system that takes it: the kernel's no-replace rename on the temp
// folder, link and unlink through bindfs, and case changes through a temporary name on FAT
// (fusefat), where a name is reserved before each rename; and the no-replace rename again on a
// delayed share (tolvane_delayfs, a millisecond a request, as over a network), where a kill
// finds the run waiting on the other end far more often. The next run must leave every file
// under one name; a file that a kill caught between link and unlink keeps both names (the
// journal repairs those), and they are counted.
//
// TOLVANE_KILLS=<n> sets the number of kills per road (a few by default, more with
// TOLVANE_LONG=1); TOLVANE_KILL_SEED=<n> repeats the moments of an earlier run.
#include "ReliabilitySupport.h"

#include "platform/files/FolderListing.h"
#include "platform/files/TemporaryName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <signal.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::TempFolder;

namespace {

struct Road {
    const char* title;
    char where;         // 't' the temp folder, 'b' bindfs over it, 'f' a FAT image through fusefat,
                        // 'd' the delayed share over it
    int nFiles;         // files in the folder
    bool bCaseRuns;     // case changes of the extension only, lower and upper by turns; otherwise
                        // each run adds a prefix, with the current name and numbering
    long nKills;        // by default
    long nLongKills;    // with TOLVANE_LONG=1
    double passSeconds; // first guess of how long a renaming pass takes
};

void PrintTo(const Road& road, std::ostream* pOut) {
    *pOut << road.title;
}

const Road kRoads[] = {
    {"NoReplaceRename", 't', 100000, false, 5, 20, 3.0},
    {"LinkAndUnlinkThroughBindfs", 'b', 10000, false, 4, 20, 2.0},
    {"CaseChangesOnFat", 'f', 100, true, 4, 12, 4.0},
    // A few milliseconds a file: a small folder keeps the pass to a second or two.
    {"NoReplaceRenameOnADelayedShare", 'd', 300, false, 4, 12, 2.0},
};

// The scratch file system of a road other than the temp folder.
ScratchFileSystem::Kind KindOf(char where) {
    static const std::map<char, ScratchFileSystem::Kind> kKinds = {
        {'b', ScratchFileSystem::Kind::Bindfs},
        {'f', ScratchFileSystem::Kind::Fat},
        {'d', ScratchFileSystem::Kind::Delayed},
    };
    return kKinds.at(where);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The names in a folder, none where there is no folder.
std::vector<std::string> NamesIn(const std::string& folder) {
    return tolvane::test::ReadNames(folder).value_or({});
}

// What tells the files apart: name -> the inode number, read from the listing alone (so that
// 100,000 of them can be traced without opening one), or, where the file system makes up an
// inode number per spelling (FAT through FUSE), the content.
std::map<std::string, std::string> Identities(const std::string& folder, bool bByContent) {
    std::map<std::string, std::string> identities;
    if (bByContent) {
        for (const std::string& name : NamesIn(folder)) {
            identities[name] = ReadWhole(folder + "/" + name);
        }
        return identities;
    }
    for (const auto& [name, inode] : InodesIn(folder)) {
        identities[name] = "#" + std::to_string(inode);
    }
    return identities;
}

// A reservation, or what a kill left of one: it holds nothing of a photo's.
bool IsReservation(const std::string& identity) {
    return tolvane::TokenOfReservation(identity) || tolvane::CouldBeCutReservation(identity);
}

// The name a file has for what it is: its own name inside a temporary one.
std::string Logical(const std::string& name) {
    return tolvane::OriginalOfTemporaryName(name).value_or(name);
}

std::string WithExtensionCase(const std::string& name, bool bUpper) {
    std::string result = name;
    size_t dot = result.rfind('.');
    for (size_t i = dot + 1; i < result.size(); ++i) {
        result[i] = static_cast<char>(bUpper ? toupper(result[i]) : tolower(result[i]));
    }
    return result;
}

// The new name the run means to give each file, by its own name, in the order the run takes
// them (a case run needs no order).
// A file under a temporary name of a run (every run here is journaled) is the run's mark, left
// out for the recovery and Undo to settle; whatever else a kill left (an empty file under a
// wanted name, which nothing proves to be the run's) is a file like any other.
std::map<std::string, std::string> Plan(const std::string& folder, const std::string& prefix,
                                        const std::string& extCase) {
    std::vector<std::string> names;
    tolvane::FolderListing listing; // the order the run takes them in
    EXPECT_EQ(listing.Open(CString(folder)), std::error_code());
    for (int i = 0; i < listing.GetCount(); ++i) {
        std::string name(listing.GetName(i));
        if (!tolvane::IsDotName(name) && name[0] != '.' && !tolvane::ParseTemporaryName(name)) {
            names.push_back(name);
        }
    }
    std::map<std::string, std::string> plan;
    const int nLimit = static_cast<int>(names.size()) + 1;
    int number = 1;
    for (const std::string& name : names) {
        if (!extCase.empty()) {
            plan[name] = WithExtensionCase(name, extCase == "upper");
            continue;
        }
        size_t dot = name.rfind('.');
        plan[name] =
            prefix + name.substr(0, dot) + ExpectedNumber(number++, nLimit) + name.substr(dot);
    }
    return plan;
}

struct Tally {
    long nLost = 0;                  // files not found under any name
    long nWrong = 0;                 // names that are none of those allowed
    long nRenamed = 0;               // files under their new name
    long nTwoNames = 0;              // files under two names
    long nTemporary = 0;             // files under a temporary name
    long nReservations = 0;          // reservations left
    std::vector<std::string> others; // a few names other than the new ones, for the report
};

// Holds the folder after a run against the folder before it and the run's plan.
Tally Check(const std::map<std::string, std::string>& before,
            const std::map<std::string, std::string>& plan,
            const std::map<std::string, std::string>& after) {
    Tally tally;
    // identity -> every name it may have now
    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& [name, identity] : before) {
        if (IsReservation(identity)) {
            continue;
        }
        const std::string own = Logical(name);
        auto& names = allowed[identity];
        names.insert(name);
        names.insert(own);
        auto it = plan.find(own);
        if (it != plan.end()) {
            names.insert(it->second);
        }
    }
    std::map<std::string, std::vector<std::string>> found;
    for (const auto& [name, identity] : after) {
        if (IsReservation(identity)) {
            ++tally.nReservations;
            continue;
        }
        auto it = allowed.find(identity);
        auto temporary = tolvane::OriginalOfTemporaryName(name);
        bool bAllowed = it != allowed.end() &&
                        (it->second.count(name) > 0 || (temporary && it->second.count(*temporary)));
        if (!bAllowed) {
            if (++tally.nWrong <= 10) {
                ADD_FAILURE() << name << " is not where it should be";
            }
            continue;
        }
        found[identity].push_back(name);
        tally.nTemporary += temporary ? 1 : 0;
    }
    std::map<std::string, std::string> wanted; // new name -> identity
    for (const auto& [name, identity] : before) {
        auto it = plan.find(Logical(name));
        if (it != plan.end() && !IsReservation(identity)) {
            wanted[it->second] = identity;
        }
    }
    for (const auto& [identity, names] : allowed) {
        auto it = found.find(identity);
        if (it == found.end()) {
            if (++tally.nLost <= 10) {
                ADD_FAILURE() << "lost: the file of " << *names.begin();
            }
            continue;
        }
        tally.nTwoNames += it->second.size() > 1 ? 1 : 0;
        for (const std::string& name : it->second) {
            auto w = wanted.find(name);
            const bool bNew = w != wanted.end() && w->second == identity;
            tally.nRenamed += bNew ? 1 : 0;
            if (!bNew && tally.others.size() < 10) {
                tally.others.push_back(name);
            }
        }
    }
    return tally;
}

class KillTest : public ::testing::TestWithParam<Road> {};

TEST_P(KillTest, KilledRunLeavesEveryFileUnderItsOldOrItsNewName) {
    const Road& road = GetParam();
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    TempFolder root;
    std::unique_ptr<ScratchFileSystem> pFs;
    std::string work = root.file("work");
    std::string seen = work; // where the files are looked at
    if (road.where != 't') {
        pFs = std::make_unique<ScratchFileSystem>(KindOf(road.where), 16);
        if (!pFs->mounted()) {
            GTEST_SKIP() << "cannot mount for this road: " << pFs->why();
        }
        if (road.where == 'f' && pFs->driver() != "vfat (fusefat)") {
            GTEST_SKIP() << "FAT is mounted by " << pFs->driver()
                         << ", which renames without the roads under test";
        }
        work = pFs->path() + "/work";
        // Through bindfs the inode numbers are made up; the folder it shows has the real ones.
        // The delayed share passes them through, but every look through it pays the delay.
        seen = road.where == 'b' || road.where == 'd' ? pFs->backing() + "/work" : work;
    }
    const bool bByContent = road.where == 'f';
    const long nKills =
        EnvNumber("TOLVANE_KILLS", EnvNumber("TOLVANE_LONG", 0) ? road.nLongKills : road.nKills);
    const auto seed = static_cast<uint32_t>(
        EnvNumber("TOLVANE_KILL_SEED", static_cast<long>(std::random_device{}() & 0x7fffffff)));
    std::mt19937 rnd(seed);
    std::printf("[ kills    ] %s: moments from TOLVANE_KILL_SEED=%u\n", road.title, seed);

    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    root.mkdir("config");
    root.mkdir("tmp");
    root.mkdir("runtime");
    ASSERT_EQ(chmod(root.file("runtime").c_str(), 0700), 0);
    int dirFd = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    char name[64];
    for (int i = 1; i <= road.nFiles; ++i) {
        snprintf(name, sizeof name, "IMG_%d.JPG", i);
        int fd = openat(dirFd, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << strerror(errno);
        if (bByContent) {
            std::string content = std::string("photo ") + name;
            ASSERT_EQ(write(fd, content.data(), content.size()),
                      static_cast<ssize_t>(content.size()));
        }
        close(fd);
    }
    close(dirFd);

    // One run: started, killed after killAfter seconds of its renaming pass (never when
    // negative), checked. Returns false when the checks failed.
    double passSeconds = road.passSeconds;
    long nSurvived = 0;
    long nAttempts = 0;
    std::vector<long> renamedAtKill;
    Tally afterKills;   // summed over the kills; two names: those each kill added
    long nTwoNames = 0; // files under two names before the run in hand
    // The program started again after a kill, its question about the run cut short answered
    // No: it puts a file left under two names or a name in between under one name, so the
    // plan of the next run is made after that.
    auto startAgain = [&] {
        DriverProcess starter;
        starter.setEnvironment("TMPDIR", root.file("tmp"));
        starter.setEnvironment("XDG_RUNTIME_DIR", root.file("runtime"));
        EXPECT_TRUE(starter.Start({"--start", "no"}, root.file("config")));
        std::string line;
        while (starter.ReadLine(&line, 300000)) {
            // The question, and after No the box that tells what the kill left that nothing
            // proves to be the run's (an empty file under a name the run meant).
            EXPECT_TRUE(line.rfind("BOX ", 0) != 0 ||
                        line.rfind("BOX 4 The last rename did not finish: ", 0) == 0 ||
                        (line.rfind("BOX 0 The last rename in ", 0) == 0 &&
                         line.find(" is kept as it stopped; ") != std::string::npos))
                << "unexpected box: " << line;
        }
        starter.Wait();
        nTwoNames = 0;
    };
    auto run = [&](double killAfter, bool* pKilled) {
        ++nAttempts;
        const std::string prefix = road.bCaseRuns ? "" : "K" + std::to_string(nAttempts) + "_";
        const std::string extCase =
            road.bCaseRuns ? (nAttempts % 2 == 1 ? "lower" : "upper") : std::string();
        if (nAttempts > 1) {
            startAgain();
        }
        const auto before = Identities(seen, bByContent);
        const auto plan = Plan(work, prefix, extCase);
        // What earlier kills left that the recovery could not prove to be the run's stays as it
        // is: photos under the run's temporary name whose name was held by an empty file, and
        // those files. The photos the run means to rename are the others.
        long nMarksBefore = 0;
        long nTemporaryBefore = 0;
        long nPhotos = 0;
        for (const auto& [entry, identity] : before) {
            const bool bTemporary = tolvane::ParseTemporaryName(entry).has_value();
            nMarksBefore += IsReservation(identity) ? 1 : 0;
            nTemporaryBefore += bTemporary && !IsReservation(identity) ? 1 : 0;
            nPhotos += !bTemporary && !IsReservation(identity) && plan.count(entry) != 0 ? 1 : 0;
        }

        DriverProcess driver;
        driver.setExtensionCase(extCase);
        driver.setEnvironment("TMPDIR", root.file("tmp"));
        // Qt makes a runtime folder of its own in the temp folder when none is given.
        driver.setEnvironment("XDG_RUNTIME_DIR", root.file("runtime"));
        EXPECT_TRUE(driver.Start(work, prefix, true, root.file("config")));
        std::string line;
        bool bAsked = false;
        const std::string question = "BOX 4 Total files to rename: " + std::to_string(plan.size());
        while (!bAsked && driver.ReadLine(&line, 120000)) {
            bAsked = line.rfind(question + " ", 0) == 0;
            EXPECT_TRUE(bAsked || line.rfind("BOX ", 0) != 0) << "unexpected box: " << line;
        }
        EXPECT_TRUE(bAsked) << "the driver did not ask; last line: " << line;
        // The question is answered once the line is out: from here on the pass renames.
        const auto started = std::chrono::steady_clock::now();
        if (killAfter >= 0) {
            std::this_thread::sleep_for(std::chrono::duration<double>(killAfter));
            driver.Kill();
        }
        const int status = driver.Wait();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        bool bDone = false;
        while (driver.ReadLine(&line, 1000)) {
            bDone = bDone || line == "DONE";
            EXPECT_TRUE(line.rfind("BOX ", 0) != 0) << "unexpected box: " << line;
        }
        *pKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !bDone;

        EXPECT_EQ(NamesIn(root.file("tmp")), std::vector<std::string>{})
            << "the run left something in the temp folder";
        const Tally tally = Check(before, plan, Identities(seen, bByContent));
        EXPECT_EQ(tally.nLost, 0) << "files lost";
        EXPECT_EQ(tally.nWrong, 0) << "names that are neither old nor new";
        if (*pKilled) {
            afterKills.nTwoNames += std::max(0L, tally.nTwoNames - nTwoNames);
            afterKills.nTemporary += tally.nTemporary;
            afterKills.nReservations += tally.nReservations;
            renamedAtKill.push_back(tally.nRenamed);
        } else {
            // It finished first: every file renamed, under one name, and nothing left over;
            // the next kill comes sooner.
            EXPECT_EQ(tally.nRenamed, nPhotos)
                << "for instance " << ::testing::PrintToString(tally.others);
            EXPECT_EQ(tally.nTemporary, nTemporaryBefore)
                << "files under a temporary name after a whole run";
            EXPECT_EQ(tally.nReservations, nMarksBefore) << "reservations left after a whole run";
            passSeconds = std::max(0.05, elapsed * 0.8);
        }
        nTwoNames = tally.nTwoNames;
        return tally;
    };

    while (nSurvived < nKills && nAttempts < nKills * 3 && !HasFailure()) {
        std::uniform_real_distribution<double> moment(0.0, passSeconds);
        bool bKilled = false;
        run(moment(rnd), &bKilled);
        nSurvived += bKilled ? 1 : 0;
    }
    // The next run, to its end.
    bool bKilled = false;
    const Tally last = HasFailure() ? Tally{} : run(-1, &bKilled);
    EXPECT_FALSE(bKilled);

    dirFd = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        RemoveEntries(dirFd, InodesIn(work));
        close(dirFd);
    }
    EXPECT_EQ(nSurvived, nKills) << "runs that ended before their kill: "
                                 << nAttempts - nSurvived - (HasFailure() ? 0 : 1);
    std::string counts;
    for (long n : renamedAtKill) {
        counts += (counts.empty() ? "" : ", ") + std::to_string(n);
    }
    std::printf(
        "[ figures  ] %s: kills survived: %ld of %ld runs (files renamed when killed: "
        "%s), files lost: %s; left by the kills in all: %ld more files under two names, %ld under "
        "a temporary name, %ld reservations; after the next whole run: %ld under two "
        "names, %ld under a temporary name\n",
        road.title, nSurvived, nAttempts, counts.c_str(), HasFailure() ? "see above" : "0",
        afterKills.nTwoNames, afterKills.nTemporary, afterKills.nReservations, last.nTwoNames,
        last.nTemporary);
}

INSTANTIATE_TEST_SUITE_P(Roads, KillTest, ::testing::ValuesIn(kRoads),
                         [](const auto& row) { return std::string(row.param.title); });

} // namespace
