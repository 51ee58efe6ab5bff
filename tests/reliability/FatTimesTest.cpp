// fusefat stamps a file with the time of its rename. A renamer must not make a folder of photos
// look changed today, and the journal knows a file on FAT by its size and that time: a run, and
// Undo after it, leave every file's time as it was, so that Undo finds each file again.
#include "ReliabilitySupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>
#include <sys/time.h>

using namespace tolvane::reliability;
using tolvane::test::TempFolder;

namespace {

struct TimesCase {
    const char* title;
    ScratchFileSystem::Kind kind;
    const char* prefix;               // each file gets it, with its current name and a number
    const char* extCase;              // or its extension's case changes; nullptr: a prefix
    std::vector<std::string> renamed; // the names afterwards
};

const TimesCase kCases[] = {
    {"a change of case, caches off",
     ScratchFileSystem::Kind::FuseFat,
     "",
     "lower",
     {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}},
    {"a change of case, the default caches",
     ScratchFileSystem::Kind::FuseFatDefaultCaches,
     "",
     "lower",
     {"IMG_1.jpg", "IMG_2.jpg", "IMG_3.jpg"}},
    {"a prefix",
     ScratchFileSystem::Kind::FuseFatDefaultCaches,
     "K_",
     nullptr,
     {"K_IMG_11.JPG", "K_IMG_22.JPG", "K_IMG_33.JPG"}},
};

constexpr time_t kTaken = 1577872800; // 2020-01-01 10:00:00, an even second for FAT

// name -> the time of its last change, in seconds.
std::map<std::string, time_t> TimesIn(const std::string& folder) {
    std::map<std::string, time_t> times;
    for (const auto& [name, content] : FilesIn(folder)) {
        struct stat st;
        times[name] = lstat((folder + "/" + name).c_str(), &st) == 0 ? st.st_mtime : 0;
    }
    return times;
}

std::map<std::string, time_t> AllTaken(const std::vector<std::string>& names) {
    std::map<std::string, time_t> times;
    for (const std::string& name : names) {
        times[name] = kTaken;
    }
    return times;
}

TEST(FatTimesTest, ARunAndItsUndoLeaveEveryFilesTime) {
    if (DriverProcess::Path().empty()) {
        GTEST_SKIP() << "this build has no rename driver";
    }
    for (const TimesCase& c : kCases) {
        SCOPED_TRACE(c.title);
        ScratchFileSystem fs(c.kind, 16);
        if (!fs.mounted()) {
            GTEST_SKIP() << "cannot mount FAT: " << fs.why();
        }
        const std::string folder = fs.path() + "/photos";
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0) << strerror(errno);
        const std::vector<std::string> names = {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG"};
        for (const std::string& name : names) {
            const std::string path = folder + "/" + name;
            ASSERT_TRUE(tolvane::test::WriteFile(path, "photo " + name));
            const timeval times[2] = {{kTaken, 0}, {kTaken, 0}};
            ASSERT_EQ(utimes(path.c_str(), times), 0) << strerror(errno);
        }
        ASSERT_EQ(TimesIn(folder), AllTaken(names));
        TempFolder home;
        std::vector<std::string> args = {folder, c.prefix, "1"};
        if (c.extCase) {
            args.emplace_back(c.extCase);
        }
        RunDriver(args, home.path());
        EXPECT_EQ(TimesIn(folder), AllTaken(c.renamed)) << "after the run on " << fs.driver();
        const std::vector<std::string> boxes = RunDriver({"--undo"}, home.path());
        EXPECT_EQ(TimesIn(folder), AllTaken(names)) << "after Undo on " << fs.driver() << ":\n"
                                                    << ::testing::PrintToString(boxes);
    }
}

} // namespace
