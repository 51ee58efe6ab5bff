// A power cut in the middle of a run, as near as a test gets to one: the real run renames a
// folder of 100,000 files in a process of its own, which is killed (SIGKILL, no chance to tidy
// up) at a random moment of its renaming pass. Afterwards every file must be there exactly
// once, under the name it had before the run or the name the run meant to give it.
//
// TOLVANE_KILLS=<n> sets the number of kills (5 by default, 20 with TOLVANE_LONG=1);
// TOLVANE_KILL_SEED=<n> repeats the moments of an earlier run.
#include "ReliabilitySupport.h"

#include "platform/files/FolderListing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <set>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::TempFolder;

namespace {

constexpr int kFiles = 100000;

// The names a run with this prefix, the current name and numbering from 1 gives the files of
// the folder as it stands, by inode: (old name, new name).
std::map<ino_t, std::pair<std::string, std::string>> Plan(const std::string& folder,
                                                          const std::string& prefix) {
    auto inodes = InodesIn(folder);
    tolvane::FolderListing listing; // the order the run takes them in
    EXPECT_TRUE(listing.Open(CString(folder)));
    std::map<ino_t, std::pair<std::string, std::string>> plan;
    int number = 1;
    char digits[16];
    for (int i = 0; i < listing.GetCount(); ++i) {
        const std::string& name = listing.GetEntry(i).cFileName.str();
        if (name == "." || name == "..") {
            continue;
        }
        size_t dot = name.rfind('.');
        snprintf(digits, sizeof digits, "%06d", number++); // 100,001 numbers: six digits
        plan[inodes.at(name)] = {name, prefix + name.substr(0, dot) + digits + name.substr(dot)};
    }
    return plan;
}

TEST(KillTest, KilledRunLeavesEveryFileUnderItsOldOrItsNewName) {
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    const long nKills = EnvNumber("TOLVANE_KILLS", EnvNumber("TOLVANE_LONG", 0) ? 20 : 5);
    const auto seed = static_cast<uint32_t>(
        EnvNumber("TOLVANE_KILL_SEED", static_cast<long>(std::random_device{}() & 0x7fffffff)));
    std::mt19937 rnd(seed);
    std::printf("[ kills    ] moments from TOLVANE_KILL_SEED=%u\n", seed);

    TempFolder root;
    const std::string work = root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    root.mkdir("config");
    int dirFd = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirFd, 0);
    ASSERT_TRUE(MakeEmptyPhotos(dirFd, kFiles));

    // How long a renaming pass takes is learnt from the first run that ends before its kill.
    double passSeconds = 3.0;
    long nSurvived = 0;
    long nAttempts = 0;
    std::vector<long> renamedAtKill;
    while (nSurvived < nKills && nAttempts < nKills * 3) {
        ++nAttempts;
        SCOPED_TRACE("run " + std::to_string(nAttempts));
        // Each run adds its own prefix to the names the last one left.
        const std::string prefix = "K" + std::to_string(nAttempts) + "_";
        const auto plan = Plan(work, prefix);
        EXPECT_EQ(plan.size(), static_cast<size_t>(kFiles));

        // A run that cannot go on ends the runs, as a lost file does below; the files are
        // still counted and the figures printed.
        DriverProcess driver;
        if (!driver.Start(work, prefix, true, root.file("config"))) {
            ADD_FAILURE() << "the driver did not start";
            break;
        }
        std::string line;
        bool bAsked = false;
        while (!bAsked && driver.ReadLine(&line, 120000)) {
            bAsked = line.rfind("BOX 4 Total files to rename: 100000 ", 0) == 0;
            // The run killed before asks at start-up whether to take it back (No: the files
            // stay where the kill left them).
            const bool bCutShort = line.rfind("BOX 4 The last rename did not finish: ", 0) == 0;
            EXPECT_TRUE(bAsked || bCutShort || line.rfind("BOX ", 0) != 0)
                << "unexpected box: " << line;
        }
        if (!bAsked) {
            ADD_FAILURE() << "the driver did not ask; last line: " << line;
            break;
        }
        // The question is answered once the line is out: from here on the pass renames.
        const auto started = std::chrono::steady_clock::now();
        std::uniform_real_distribution<double> moment(0.0, passSeconds);
        std::this_thread::sleep_for(std::chrono::duration<double>(moment(rnd)));
        driver.Kill();
        const int status = driver.Wait();
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        const bool bKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        bool bDone = false;
        while (driver.ReadLine(&line, 1000)) {
            bDone = bDone || line == "DONE";
            EXPECT_TRUE(line.rfind("BOX ", 0) != 0) << "unexpected box: " << line;
        }

        // Every file is there exactly once, under its old or its new name.
        const auto after = InodesIn(work);
        EXPECT_EQ(after.size(), static_cast<size_t>(kFiles)) << "files in the folder";
        long nRenamed = 0;
        long nWrong = 0;
        std::set<ino_t> seen;
        for (const auto& [now, inode] : after) {
            auto it = plan.find(inode);
            bool bKnown = it != plan.end() && seen.insert(inode).second;
            if (bKnown && now == it->second.second) {
                ++nRenamed;
            } else if (!bKnown || now != it->second.first) {
                if (++nWrong <= 10) {
                    ADD_FAILURE() << "after the kill " << now << " is not where it should be";
                }
            }
        }
        EXPECT_EQ(nWrong, 0);
        EXPECT_EQ(seen.size(), static_cast<size_t>(kFiles)) << "files lost";
        if (HasFailure()) {
            break;
        }
        if (bKilled && !bDone) {
            ++nSurvived;
            renamedAtKill.push_back(nRenamed);
        } else {
            // It finished first: every file renamed, and the next kill comes sooner.
            EXPECT_EQ(nRenamed, kFiles);
            passSeconds = std::max(0.05, elapsed * 0.8);
        }
    }
    RemoveEntries(dirFd, InodesIn(work));
    close(dirFd);
    EXPECT_EQ(nSurvived, nKills) << "runs that ended before their kill: " << nAttempts - nSurvived;
    std::string counts;
    for (long n : renamedAtKill) {
        counts += (counts.empty() ? "" : ", ") + std::to_string(n);
    }
    std::printf("[ figures  ] kills survived: %ld of %ld runs (files renamed when killed: %s), "
                "files lost: %s\n",
                nSurvived, nAttempts, counts.c_str(), HasFailure() ? "see above" : "0");
}

} // namespace
