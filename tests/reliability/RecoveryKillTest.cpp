// The journal against a power cut, as near as a test gets to one: the real run is killed
// (SIGKILL) at a random moment of its renaming pass, on ext4, tmpfs, FAT through FUSE, a
// bindfs view of a folder and a delayed share (tolvane_delayfs, a millisecond a request, as
// over a network), and the program is started again. Answering Yes to its question
// must bring every content back under its original name, once; answering No must leave every
// content under exactly one visible name, and Undo must then take the run back.
//
// The way back renames only what the journal's evidence proves. FAT through fusefat keeps
// neither inode numbers nor birth times and stamps a file with the time of its rename, which the
// road puts back right after (a kill in between leaves a file the size and time the run recorded
// no longer know), and its road holds a wanted name with a file of its own that a kill may leave
// empty, which nothing proves to be the run's. There every content must still be there once,
// besides such empty files, and every file that is not back must be counted in the closing box,
// which names why.
//
// TOLVANE_RECOVERY_KILLS=<n> sets the kills per file system and answer (2 by default, 10 with
// TOLVANE_LONG=1); TOLVANE_KILL_SEED=<n> repeats the moments of an earlier run.
#include "ReliabilitySupport.h"

#include "platform/files/TemporaryName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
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

void Clear(const std::string& folder) {
    for (const std::string& name : tolvane::test::ReadNames(folder).value_or({})) {
        unlink((folder + "/" + name).c_str());
    }
}

// Whether content is all a file a run's road reserves a name with may hold: its line, or the
// beginning of it (nothing at all included).
bool IsMarkContent(const std::string& content) {
    return tolvane::TokenOfReservation(content) || tolvane::CouldBeCutReservation(content);
}

// The files the closing box of a way back says were left: the lines after "These could not:"
// (or "This one could not:"), and the "... and N more." at their end. The boxes as RunDriver
// gives them, with their line feeds written as \n.
size_t LeftInClosingBox(const std::vector<std::string>& boxes) {
    for (const std::string& box : boxes) {
        if (box.find(" got their old names back in ") == std::string::npos &&
            box.find(" got its old name back in ") == std::string::npos) {
            continue;
        }
        size_t nLeft = 0;
        size_t at = box.find("could not:");
        while (at != std::string::npos && (at = box.find("\\n", at)) != std::string::npos) {
            at += 2;
            const std::string_view rest = std::string_view(box).substr(at);
            if (rest.rfind("... and ", 0) == 0) {
                nLeft += std::stoul(std::string(rest.substr(8)));
                break;
            }
            ++nLeft;
        }
        return nLeft;
    }
    return 0;
}

// The originals that are not under their own names with their own content.
size_t NotBack(const std::string& folder, const std::map<std::string, std::string>& originals) {
    const std::map<std::string, std::string> now = FilesIn(folder);
    size_t n = 0;
    for (const auto& [name, content] : originals) {
        auto it = now.find(name);
        n += it == now.end() || it->second != content ? 1 : 0;
    }
    return n;
}

// One file system: folders killed in their renaming pass and started again, answered in turn.
// The files live in a folder below the root, which FAT would hold to 512 entries.
// bProvable: every file keeps what identifies it through its renames, and no road leaves a
// file of its own that a kill can cut short (see the top). realRoot: where the files' link counts
// are true; through bindfs the kernel keeps a file's count for a second after a name of it goes,
// so they are read in the folder it shows. passSeconds: a first guess of how long a renaming
// pass takes, the span the first kill falls in (it shrinks when a run ends before its kill).
void KillAndRecover(const std::string& root, const std::string& realRoot,
                    const std::string& driverName, int nFiles, bool bProvable,
                    double passSeconds = 1.0) {
    const std::string folder = root + "/photos";
    const std::string realFolder = realRoot + "/photos";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
    const long nKills = EnvNumber("TOLVANE_RECOVERY_KILLS", EnvNumber("TOLVANE_LONG", 0) ? 10 : 2);
    const auto seed = static_cast<uint32_t>(
        EnvNumber("TOLVANE_KILL_SEED", static_cast<long>(std::random_device{}() & 0x7fffffff)));
    std::mt19937 rnd(seed);
    std::printf("[ kills    ] %s, %d files, moments from TOLVANE_KILL_SEED=%u\n",
                driverName.c_str(), nFiles, seed);
    TempFolder home;
    std::map<std::string, std::string> originals;
    for (int i = 1; i <= nFiles; ++i) {
        std::string name = "IMG_" + std::to_string(i) + ".JPG";
        originals[name] = "content of " + name;
    }
    std::multiset<std::string> contents;
    for (const auto& [name, content] : originals) {
        contents.insert(content);
    }

    std::string figures;
    for (const bool bYes : {true, false}) {
        long nKilled = 0;
        for (long nAttempt = 0; nKilled < nKills && nAttempt < nKills * 4; ++nAttempt) {
            SCOPED_TRACE(std::string(bYes ? "Yes" : "No") + ", attempt " +
                         std::to_string(nAttempt));
            Clear(folder);
            for (const auto& [name, content] : originals) {
                FILE* f = fopen((folder + "/" + name).c_str(), "wb");
                ASSERT_NE(f, nullptr) << name;
                fputs(content.c_str(), f);
                fclose(f);
            }
            DriverProcess driver;
            const std::int64_t startedNs = NowNs();
            ASSERT_TRUE(driver.Start(folder, "K_", true, home.path()));
            std::string line;
            bool bAsked = false;
            while (!bAsked && driver.ReadLine(&line, 120000)) {
                bAsked = line.rfind("BOX 4 Total files to rename: ", 0) == 0;
            }
            ASSERT_TRUE(bAsked) << "the driver did not ask; last line: " << line;
            const auto started = std::chrono::steady_clock::now();
            std::uniform_real_distribution<double> moment(0.0, passSeconds);
            std::this_thread::sleep_for(std::chrono::duration<double>(moment(rnd)));
            driver.Kill();
            const int status = driver.Wait();
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            bool bDone = false;
            while (driver.ReadLine(&line, 1000)) {
                bDone = bDone || line == "DONE";
            }
            const bool bKilled = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL && !bDone &&
                                 !NewestRunEnded(home.path(), startedNs);
            if (!bKilled) {
                // It ended first: the next kill comes sooner. The run is taken back by Undo,
                // so that the next attempt starts from the original names.
                passSeconds = std::max(0.02, elapsed * 0.8);
                RunDriver({"--undo"}, home.path());
                continue;
            }
            ++nKilled;
            const size_t nRenamed = [&] {
                size_t n = 0;
                for (const auto& [name, entry] : Look(folder)) {
                    n += originals.count(name) == 0 ? 1 : 0;
                }
                return n;
            }();

            std::vector<std::string> boxes =
                RunDriver({"--start", bYes ? "yes" : "no"}, home.path());
            const std::string question = "BOX 4 The last rename did not finish: ";
            if (nRenamed > 0) {
                ASSERT_FALSE(boxes.empty())
                    << "no question after a kill with " << nRenamed << " files renamed";
                EXPECT_EQ(boxes[0].rfind(question, 0), 0u) << boxes[0];
            }
            auto after = Look(folder);
            const auto real = Look(realFolder);
            std::multiset<std::string> seen;
            for (const auto& [name, entry] : after) {
                auto it = real.find(name);
                EXPECT_EQ(it == real.end() ? 0u : it->second.links, 1u)
                    << name << " has another name too";
                if (!bProvable && IsMarkContent(entry.content)) {
                    continue; // perhaps the run's, perhaps not: left as it is
                }
                seen.insert(entry.content);
                // Where a file of the road held its name, a file may wait under the run's
                // temporary name for Undo.
                EXPECT_TRUE(!bProvable || !tolvane::OriginalOfTemporaryName(name).has_value())
                    << name;
            }
            EXPECT_EQ(seen.size(), contents.size()) << "files in the folder";
            std::vector<std::string> missing;
            std::vector<std::string> extra;
            std::set_difference(contents.begin(), contents.end(), seen.begin(), seen.end(),
                                std::back_inserter(missing));
            std::set_difference(seen.begin(), seen.end(), contents.begin(), contents.end(),
                                std::back_inserter(extra));
            EXPECT_TRUE(missing.empty() && extra.empty())
                << "every content, under exactly one name: " << missing.size() << " missing ("
                << (missing.empty() ? "" : missing[0]) << "), " << extra.size()
                << " more than once (" << (extra.empty() ? "" : extra[0]) << ")";
            if (bYes) {
                std::map<std::string, std::string> now;
                for (const auto& [name, entry] : after) {
                    now[name] = entry.content;
                }
                size_t nWrong = 0;
                std::string first;
                for (const auto& [name, content] : originals) {
                    auto it = now.find(name);
                    if (it == now.end() || it->second != content) {
                        first = first.empty() ? name : first;
                        ++nWrong;
                    }
                }
                if (bProvable) {
                    EXPECT_EQ(nWrong, 0u)
                        << "not back under their original names, the first: " << first;
                    EXPECT_EQ(now.size(), originals.size()) << "files in the folder";
                } else {
                    EXPECT_LE(nWrong, LeftInClosingBox(boxes))
                        << "not back and not in the closing box, the first: " << first;
                }
            } else {
                const std::vector<std::string> undone = RunDriver({"--undo"}, home.path());
                if (bProvable) {
                    EXPECT_TRUE(FilesIn(folder) == originals) << "Undo after No";
                } else {
                    EXPECT_LE(NotBack(folder, originals), LeftInClosingBox(undone))
                        << "Undo after No: not back and not in the closing box";
                }
            }
            figures += (figures.empty() ? "" : ", ") + std::to_string(nRenamed);
            if (::testing::Test::HasFailure()) {
                return;
            }
        }
        EXPECT_EQ(nKilled, nKills) << "runs that ended before their kill";
    }
    std::printf("[ figures  ] %s: files renamed when killed: %s\n", driverName.c_str(),
                figures.c_str());
    Clear(folder);
    rmdir(folder.c_str());
}

TEST(RecoveryKillTest, Ext4) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Ext4, 128);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    KillAndRecover(fs.path(), fs.path(), fs.driver(), 5000, true);
}

TEST(RecoveryKillTest, Tmpfs) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Tmpfs, 256);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    KillAndRecover(fs.path(), fs.path(), "tmpfs", 20000, true);
}

TEST(RecoveryKillTest, Fat) {
    // Through fusefat and without its caches, never the kernel's vfat, on an image with the
    // clusters of 32 KB that keep the test's folder within one.
    ScratchFileSystem fs(ScratchFileSystem::Kind::FuseFat, 64);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    // FAT through FUSE renames slowly, and finds files by name only: a small folder.
    KillAndRecover(fs.path(), fs.path(), "vfat (fusefat)", 200, false);
}

TEST(RecoveryKillTest, Bindfs) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Bindfs, 0);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    KillAndRecover(fs.path(), fs.backing(), "bindfs", 3000, true);
}

TEST(RecoveryKillTest, DelayedShare) {
    ScratchFileSystem fs(ScratchFileSystem::Kind::Delayed, 0);
    if (!fs.mounted()) {
        GTEST_SKIP() << fs.why();
    }
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    // A round trip for every look and every rename: a small folder, whose pass takes seconds,
    // most of the first one spent before the first rename. The counts are read in the folder it
    // shows, which is quicker and the same.
    KillAndRecover(fs.path(), fs.backing(), fs.driver(), 100, true, 1.5);
}

} // namespace
