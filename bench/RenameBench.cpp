// The rename benchmark. In a fresh folder on a file system the user names, for N files of one
// of three kinds, it times in one process, run after run with the order of the contestants
// rotated:
//
//   dialog   a CRenameDlg made offscreen and filled in as a user would, the Rename button
//            clicked and the confirmation answered Yes: the time from the click to the end of
//            OnRename;
//   hidden   the same run with the window hidden, so that the progress bar never repaints: the
//            difference to "dialog" is what the repaint path costs;
//   everyday the dialog on the same folder with numbering added, so that every file gets a name
//            of its own: what the kind's own difficulty costs over an ordinary run (not for
//            the photos, which are the ordinary run);
//   limit    one readdir of the folder and one renameat2(RENAME_NOREPLACE) per file, to the
//            names the dialog leaves, in the order the folder lists them: what the file
//            system needs;
//   ordered  the same in the order of the names, which is the order the dialog renames in;
//   plan     the same dialog, its confirmation's details asked for: the time to work out the
//            plan (every file's new name, collisions played out) and read its rows, after
//            which the box is answered No; it is not part of the run's time, which is the same
//            whether the details are opened or not;
//   rename   Debian's rename (the Perl file-rename), the names given on its standard input in
//            name order, timed as a whole process;
//   mmv      mmv with one pattern, timed as a whole process (where a pattern can say it);
//   nojournal the dialog's run with its journal turned off: dialog/nojournal is what writing
//            the run ahead to disk costs;
//
// The kinds: photos, named like a camera's (IMG_0001.JPG ...) with a few sidecar files of
// unlisted types mixed in, renamed to prefix + current name + number (the everyday run);
// collide, files x.100001 ... whose extension becomes "txt", so that every file wants x.txt and
// all but the first get "x (2).txt", "x (3).txt", ...; case, the photos with their names and
// extensions lowered and nothing else, a change of case only; chain, IMG_1.JPG ... renumbered
// from 2, a series shifted up by one, whose limit renames from the highest number down.
//
// With --share it does the same on a share: a folder of the temp folder seen through the
// suites' tolvane_delayfs (FUSE), every request answered after a millisecond, as over a network,
// where each rename, lookup and listing is a round trip (the "fs" column says "share").
//
// It prints the medians and their ratios in one table, with the dialog's peak resident growth
// per file and how often the progress bar repainted while the files were being renamed.
// The figures are ratios within one run of this program; they are never a pass or fail.
#include "engine/NewNames.h"
#include "engine/RenamePlan.h"
#include "engine/RunOptions.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/journal/Store.h"
#include "platform/shell/Help.h"
#include "platform/window/QtMessageBox.h"
#include "res/ProgramResources.h"
#include "ui/RenameDlg.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <optional>
#include <poll.h>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

const char* const kContestants[] = {"dialog",  "hidden", "everyday", "plan",     "limit",
                                    "ordered", "rename", "mmv",      "nojournal"};

// The kinds of folder, each a test of its own (see the top of this file).
enum class Kind { Photos, Collide, Case, Chain };

struct KindName {
    Kind kind;
    const char* name;
};
const KindName kKinds[] = {{Kind::Photos, "photos"},
                           {Kind::Collide, "collide"},
                           {Kind::Case, "case"},
                           {Kind::Chain, "chain"}};

const char* NameOf(Kind kind) {
    for (const KindName& k : kKinds) {
        if (k.kind == kind) {
            return k.name;
        }
    }
    return "?";
}

// The million-file point of --huge, and the largest N any kind takes: the dialog's numbers
// have six digits at most, and a million photos leave 980,000 of them to number.
constexpr int kHugeCount = 1000000;

// What the share's row runs unless the options say otherwise: a round trip a request makes a
// file cost milliseconds, so the everyday run at two sizes, the dialog beside the limit and the
// two peers, three runs at 1,000 files and one at 10,000.
const std::vector<int> kShareCounts{1000, 10000};
const char* const kShareContestants[] = {"dialog", "limit", "rename", "mmv"};
constexpr long kShareDelayUs = 1000;
int ShareRuns(int nFiles) {
    return nFiles >= 10000 ? 1 : 3;
}

struct Options {
    std::vector<std::string> dirs;
    std::vector<int> counts{1000, 10000, 100000};
    std::vector<Kind> kinds{Kind::Photos, Kind::Collide, Kind::Case, Kind::Chain};
    bool huge = false; // the photos again at a million files
    int runs = 5;
    std::set<std::string> only; // empty: every contestant
    bool share = false;         // a row on the delayed share
    long shareDelayUs = kShareDelayUs;
    bool countsGiven = false; // --n, --kinds and --runs given: the share's row follows them too
    bool kindsGiven = false;
    bool runsGiven = false;
    int peerTimeoutSeconds = 900;
    bool verbose = false;
};

[[noreturn]] void Usage(int status) {
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: tolvane_bench [--dir DIR]... [--share [--share-delay-us US]]\n"
                 "                     [--n N[,N...]] [--large] [--huge]\n"
                 "                     [--kinds KIND[,KIND...]] [--runs K]\n"
                 "                     [--only NAME[,NAME...]] [--peer-timeout SECONDS] [-v]\n"
                 "  --dir DIR    make the test folders under DIR (repeatable; default: the\n"
                 "               system temp folder, unless only --share is given)\n"
                 "  --share      also on a share: a folder of the temp folder seen through\n"
                 "               tolvane_delayfs, every request answered after a delay; unless\n"
                 "               given: the photos at 1000 and 10000 files, the dialog, limit,\n"
                 "               rename and mmv, 3 runs at 1000 and 1 at 10000\n"
                 "  --share-delay-us US  the share's delay per request (default 1000)\n"
                 "  --n LIST     file counts (default 1000,10000,100000)\n"
                 "  --large      add 300000 to the counts\n"
                 "  --huge       add the photos at 1000000 files\n"
                 "  --kinds LIST kinds of folder: photos, collide, case, chain (default: all)\n"
                 "  --runs K     runs per contestant, the median is shown (default 5)\n"
                 "  --only LIST  contestants to run: dialog, hidden, everyday, plan, limit,\n"
                 "               ordered, rename, mmv, nojournal\n"
                 "  --peer-timeout SECONDS  stop a peer that takes longer (default 900)\n"
                 "  -v           print every single time\n");
    std::exit(status);
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        if (!part.empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    bool bLarge = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage(2);
            }
            return argv[++i];
        };
        if (arg == "--dir") {
            options.dirs.push_back(value());
        } else if (arg == "--share") {
            options.share = true;
        } else if (arg == "--share-delay-us") {
            options.shareDelayUs = std::max(0L, std::atol(value().c_str()));
        } else if (arg == "--n") {
            options.countsGiven = true;
            options.counts.clear();
            for (const std::string& part : SplitList(value())) {
                options.counts.push_back(std::atoi(part.c_str()));
            }
        } else if (arg == "--large") {
            bLarge = true;
        } else if (arg == "--huge") {
            options.huge = true;
        } else if (arg == "--kinds") {
            options.kindsGiven = true;
            options.kinds.clear();
            for (const std::string& part : SplitList(value())) {
                auto it = std::find_if(std::begin(kKinds), std::end(kKinds),
                                       [&](const KindName& k) { return part == k.name; });
                if (it == std::end(kKinds)) {
                    Usage(2);
                }
                options.kinds.push_back(it->kind);
            }
        } else if (arg == "--runs") {
            options.runsGiven = true;
            options.runs = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "--only") {
            for (const std::string& part : SplitList(value())) {
                if (std::find(std::begin(kContestants), std::end(kContestants), part) ==
                    std::end(kContestants)) {
                    Usage(2);
                }
                options.only.insert(part);
            }
        } else if (arg == "--peer-timeout") {
            options.peerTimeoutSeconds = std::max(1, std::atoi(value().c_str()));
        } else if (arg == "-v" || arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "-h" || arg == "--help") {
            Usage(0);
        } else {
            Usage(2);
        }
    }
    if (bLarge &&
        std::find(options.counts.begin(), options.counts.end(), 300000) == options.counts.end()) {
        options.counts.push_back(300000);
    }
    for (int n : options.counts) {
        // The numbers must fit the six digits the dialog's numbering goes up to.
        if (n < 50 || n > kHugeCount) {
            std::fprintf(stderr, "tolvane_bench: N must lie between 50 and %d\n", kHugeCount);
            std::exit(2);
        }
    }
    if (options.dirs.empty() && !options.share) {
        options.dirs.push_back(QDir::tempPath().toStdString());
    }
    return options;
}

// --- The folder ------------------------------------------------------------------------------

// What the dialog is set to for a run: the current name is always used.
struct DialogSettings {
    std::string prefix;
    bool bCurrentName = true;
    bool bAutoNumber = false; // from nStart
    int nStart = 1;
    bool bAllFiles = false; // else the listed extensions, with the default list
    bool bLowerName = false;
    bool bLowerExt = false;
    std::string newExt; // empty: extensions kept
};

// What a run of the dialog must leave: how many files its confirmation counts, and every name
// of the folder afterwards, in byte order.
struct DialogRun {
    DialogSettings settings;
    int nCount = 0;
    std::vector<std::string> expected;
};

// One folder of a kind and N: its files, the dialog's run and the everyday run on it, the names
// the limit renames to, and what the peers are given.
struct TestSet {
    Kind kind = Kind::Photos;
    int nTotal = 0;
    std::vector<std::string> names;       // every file, in natural order (here the byte order)
    std::vector<std::string> sortedNames; // the same in byte order: the folder untouched
    DialogRun run;
    std::optional<DialogRun> everyday;                    // the same folder, numbered
    std::unordered_map<std::string, std::string> targets; // file -> the name the run gives it
    std::string perl;                 // file-rename's expression; empty: not for this kind
    std::vector<std::string> mmvArgs; // empty: no mmv pattern says this renaming
    // The limit renames from the highest name down, the order that frees each name of a series
    // shifted up, rather than in the folder's order or the names' order, where each file would
    // find its name still taken.
    bool bFreeEndFirst = false;
};

// The width of the dialog's numbers, which follows from start + count.
int NumberWidth(int nLimit) {
    return tolvane::FormatNumber(0, nLimit).GetLength();
}

// n (not negative) in at least width digits.
std::string Padded(int n, int width) {
    std::string digits = std::to_string(n);
    const size_t nWidth = static_cast<size_t>(width);
    return digits.size() < nWidth ? std::string(nWidth - digits.size(), '0') + digits : digits;
}

// The options the dialog's run takes from the form that RunDialog fills in, for a run of
// nFiles files.
tolvane::RunOptions OptionsOf(const DialogSettings& settings, int nFiles) {
    tolvane::RunOptions options;
    options.strPrefix = CString(settings.prefix).Trim();
    options.bUseCurrentName = settings.bCurrentName;
    options.bAutoNumber = settings.bAutoNumber;
    options.bNameLower = settings.bLowerName;
    options.bExtLower = settings.bLowerExt;
    options.bChangeExt = !settings.newExt.empty();
    options.strNewExtDotted = CRenameDlg::DottedExtension(CString(settings.newExt));
    options.scope =
        settings.bAllFiles ? tolvane::FileScope::AllFiles : tolvane::FileScope::ListedExtensions;
    options.nStartNumber = settings.nStart;
    options.nNumberLimit = nFiles + settings.nStart;
    return options;
}

// The name the dialog's naming rules give the k-th file of such a run.
std::string NewNameOf(const tolvane::RunOptions& options, const std::string& name, int k) {
    return tolvane::NewFileName(options, CString(name), k).str();
}

const char* const kPrefix = "Trip_";

// nPhotos listed photos IMG_<k>.JPG and every 49th of them with an unlisted sidecar (.THM or
// .MOV), nTotal files in all. The photos get their new names from the run's settings; the
// sidecars keep theirs.
void AddPhotos(TestSet& set, DialogRun& run, int nTotal, bool bTargets) {
    int nSidecars = nTotal / 50;
    int nPhotos = nTotal - nSidecars;
    int nDigits = std::max(4, NumberWidth(nPhotos + 1));
    run.nCount = nPhotos;
    const tolvane::RunOptions options = OptionsOf(run.settings, nPhotos);
    for (int k = 1; k <= nPhotos; ++k) {
        std::string base = "IMG_" + Padded(k, nDigits);
        std::string photo = base + ".JPG";
        std::string target = NewNameOf(options, photo, k);
        if (bTargets) {
            set.names.push_back(photo);
            set.targets.emplace(photo, target);
        }
        run.expected.push_back(target);
        if (k % 49 == 0 && k / 49 <= nSidecars) {
            std::string sidecar = base + ((k / 49) % 2 != 0 ? ".THM" : ".MOV");
            if (bTargets) {
                set.names.push_back(sidecar);
            }
            run.expected.push_back(sidecar);
        }
    }
    std::sort(run.expected.begin(), run.expected.end());
}

TestSet MakePhotoSet(int nTotal) {
    TestSet set;
    set.kind = Kind::Photos;
    set.nTotal = nTotal;
    set.run.settings.prefix = kPrefix;
    set.run.settings.bAutoNumber = true;
    AddPhotos(set, set.run, nTotal, true);
    // rename counts in Perl; mmv cannot count, so the photo numbers are padded to the width of
    // the dialog's numbers and mmv copies the number it finds.
    int nPhotos = set.run.nCount;
    int nWidth = NumberWidth(nPhotos + 1);
    int nDigits = std::max(4, nWidth);
    std::string zeros(static_cast<size_t>(nDigits - nWidth), '0');
    set.perl = "s/^IMG_(\\d+)\\.JPG\\z/sprintf(\"" + std::string(kPrefix) + "IMG_%s%0" +
               std::to_string(nWidth) + "d.JPG\", $1, ++$main::n)/e";
    set.mmvArgs = {"-r", "-p", "IMG_" + zeros + "*.JPG",
                   std::string(kPrefix) + "IMG_" + zeros + "#1#1.JPG"};
    return set;
}

TestSet MakeCaseSet(int nTotal) {
    TestSet set;
    set.kind = Kind::Case;
    set.nTotal = nTotal;
    set.run.settings.bLowerName = true;
    set.run.settings.bLowerExt = true;
    AddPhotos(set, set.run, nTotal, true);
    DialogRun everyday;
    everyday.settings = set.run.settings;
    everyday.settings.bAutoNumber = true;
    AddPhotos(set, everyday, nTotal, false);
    set.everyday = everyday;
    set.perl = "s/^IMG_(\\d+)\\.JPG\\z/img_$1.jpg/";
    set.mmvArgs = {"-r", "-p", "IMG_*.JPG", "img_#1.jpg"};
    return set;
}

// x.100001 ... (more digits where N needs them, the same number of digits in every name), the
// extension changed to "txt": every file wants x.txt, and in the order of the names the first
// gets it and the k-th "x (k).txt".
TestSet MakeCollideSet(int nTotal) {
    TestSet set;
    set.kind = Kind::Collide;
    set.nTotal = nTotal;
    set.run.settings.bAllFiles = true;
    set.run.settings.newExt = "txt";
    set.run.nCount = nTotal;
    DialogRun everyday;
    everyday.settings = set.run.settings;
    everyday.settings.bAutoNumber = true;
    everyday.nCount = nTotal;
    const tolvane::RunOptions everydayOptions = OptionsOf(everyday.settings, nTotal);
    int base = 100000;
    while (base + nTotal >= 10 * base) {
        base *= 10;
    }
    for (int k = 1; k <= nTotal; ++k) {
        std::string name = "x." + std::to_string(base + k);
        std::string target = k == 1 ? "x.txt" : "x (" + std::to_string(k) + ").txt";
        set.names.push_back(name);
        set.targets.emplace(name, target);
        set.run.expected.push_back(target);
        everyday.expected.push_back(NewNameOf(everydayOptions, name, k));
    }
    std::sort(set.run.expected.begin(), set.run.expected.end());
    std::sort(everyday.expected.begin(), everyday.expected.end());
    set.everyday = everyday;
    set.perl = "s/^x\\.\\d+\\z/$main::n++ ? \"x ($main::n).txt\" : \"x.txt\"/e";
    return set;
}

// IMG_<n>.JPG numbered from 1, renumbered from 2 without the current name, all files: a series
// shifted up by one, each file wanting the name the next one holds until it has moved on. The
// numbers take the width the dialog gives them, so that every file is one of the series.
TestSet MakeChainSet(int nTotal) {
    TestSet set;
    set.kind = Kind::Chain;
    set.nTotal = nTotal;
    set.bFreeEndFirst = true;
    set.run.settings.prefix = "IMG_";
    set.run.settings.bCurrentName = false;
    set.run.settings.bAutoNumber = true;
    set.run.settings.nStart = 2;
    set.run.settings.bAllFiles = true;
    set.run.nCount = nTotal;
    const tolvane::RunOptions options = OptionsOf(set.run.settings, nTotal);
    for (int k = 1; k <= nTotal; ++k) {
        const std::string name = NewNameOf(options, "x.JPG", k);
        set.names.push_back(name);
        set.targets.emplace(name, NewNameOf(options, "x.JPG", k + 1));
        set.run.expected.push_back(set.targets[name]);
    }
    std::sort(set.run.expected.begin(), set.run.expected.end());
    // Neither peer renames a chain from its free end: rename refuses each taken name, and mmv
    // cannot count.
    return set;
}

TestSet MakeKindSet(Kind kind, int nTotal) {
    switch (kind) {
    case Kind::Chain:
        return MakeChainSet(nTotal);
    case Kind::Collide:
        return MakeCollideSet(nTotal);
    case Kind::Case:
        return MakeCaseSet(nTotal);
    case Kind::Photos:
        break;
    }
    return MakePhotoSet(nTotal);
}

TestSet MakeSet(Kind kind, int nTotal) {
    TestSet set = MakeKindSet(kind, nTotal);
    set.sortedNames = set.names;
    std::sort(set.sortedNames.begin(), set.sortedNames.end());
    return set;
}

[[noreturn]] void Die(const std::string& what) {
    std::fprintf(stderr, "tolvane_bench: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* pDir = ::opendir(folder.c_str());
    if (!pDir) {
        Die("cannot list " + folder);
    }
    while (const dirent* pEntry = ::readdir(pDir)) {
        if (std::strcmp(pEntry->d_name, ".") != 0 && std::strcmp(pEntry->d_name, "..") != 0) {
            names.emplace_back(pEntry->d_name);
        }
    }
    ::closedir(pDir);
    return names;
}

// A fresh folder holding the photo set, written through to the disk so that the timed run
// does not share the disk with the write-back of its own files.
std::string MakeFolder(const std::string& parent, const TestSet& set) {
    std::string path = parent + "/tolvane-bench-XXXXXX";
    if (!::mkdtemp(path.data())) {
        Die("cannot make a folder in " + parent);
    }
    int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        Die("cannot open " + path);
    }
    for (const std::string& name : set.names) {
        int fd = ::openat(dirFd, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            Die("cannot create " + name);
        }
        ::close(fd);
    }
    ::syncfs(dirFd);
    ::close(dirFd);
    return path;
}

void RemoveFolder(const std::string& path) {
    int dirFd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        for (const std::string& name : ListNames(path)) {
            ::unlinkat(dirFd, name.c_str(), 0);
        }
        ::syncfs(dirFd);
        ::close(dirFd);
    }
    ::rmdir(path.c_str());
}

// Whether the folder holds exactly the names the renaming must leave.
bool HoldsExpected(const std::string& folder, const std::vector<std::string>& expected,
                   std::string* pWhy) {
    std::vector<std::string> names = ListNames(folder);
    std::sort(names.begin(), names.end());
    if (names == expected) {
        return true;
    }
    std::vector<std::string> missing;
    std::set_difference(expected.begin(), expected.end(), names.begin(), names.end(),
                        std::back_inserter(missing));
    *pWhy = std::to_string(missing.size()) + " expected names missing" +
            (missing.empty() ? "" : " (first: " + missing.front() + ")");
    return false;
}

// The file system's name as statfs reports it; ext2, ext3 and ext4 share a magic number, so
// for those the mount table says which.
std::string FileSystemName(const std::string& path) {
    struct statfs st;
    if (::statfs(path.c_str(), &st) != 0) {
        return "?";
    }
    static const std::map<unsigned long, const char*> kNames = {
        {0xEF53, "ext2/3/4"},     {0x01021994, "tmpfs"},   {0x9123683E, "btrfs"},
        {0x58465342, "xfs"},      {0xF2F52010, "f2fs"},    {0x2FC12FC1, "zfs"},
        {0x6969, "nfs"},          {0x794C7630, "overlay"}, {0x4D44, "vfat"},
        {0x2011BAB0, "exfat"},    {0x7366746E, "ntfs3"},   {0x65735546, "fuse"},
        {0xFF534D42, "cifs"},     {0x858458F6, "ramfs"},   {0x73717368, "squashfs"},
        {0x5346544E, "ntfs"},     {0x3153464A, "jfs"},     {0x52654973, "reiserfs"},
        {0xCA451A4E, "bcachefs"}, {0x6A656A63, "virtiofs"}};
    auto type = static_cast<unsigned long>(st.f_type);
    auto it = kNames.find(type);
    if (it == kNames.end()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "0x%lx", type);
        return buf;
    }
    std::string name = it->second;
    if (type == 0xEF53) {
        // The longest mount point above the folder is the one it lives on.
        char resolved[PATH_MAX];
        std::string real = ::realpath(path.c_str(), resolved) ? resolved : path;
        std::ifstream mounts("/proc/self/mountinfo");
        std::string line;
        size_t best = 0;
        while (std::getline(mounts, line)) {
            std::istringstream fields(line);
            std::string id, parent, dev, root, point, field;
            fields >> id >> parent >> dev >> root >> point;
            while (fields >> field && field != "-") {
            }
            std::string fsType;
            fields >> fsType;
            bool bAbove = real == point || (real.compare(0, point.size(), point) == 0 &&
                                            (point == "/" || real[point.size()] == '/'));
            if (bAbove && point.size() >= best && fsType.rfind("ext", 0) == 0) {
                best = point.size();
                name = fsType;
            }
        }
    }
    return name;
}

// --- Memory ----------------------------------------------------------------------------------

long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    size_t n = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') {
            return std::atol(line.c_str() + n + 1);
        }
    }
    return -1;
}

// Sets the peak resident size back to the present one, so that the peak after a run is the
// run's own.
bool ResetPeakResident() {
    int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool bDone = ::write(fd, "5", 1) == 1;
    ::close(fd);
    return bDone;
}

// --- Contestants -----------------------------------------------------------------------------

struct Outcome {
    double seconds = 0;
    bool ok = true;
    std::string why;
    // The dialog's runs only:
    long peakGrowthBytes = -1;
    int paints = 0;
    double firstPaintSeconds = 0;
    double maxGapSeconds = 0;
};

// Watches the progress bar between being shown and hidden again: how many times it was painted,
// how long after being shown it was first painted, and the longest time from one paint to the
// next (while the renaming pass reads and sorts the folder, and while it renames) or to the end.
class PaintWatch : public QObject {
public:
    int paints = 0;
    Clock::duration firstPaint{};
    Clock::duration maxGap{};

    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        switch (pEvent->type()) {
        case QEvent::Show:
            m_bShown = true;
            m_shownAt = Clock::now();
            m_last = m_shownAt;
            break;
        case QEvent::Paint:
        case QEvent::Hide:
            if (m_bShown) {
                Clock::time_point now = Clock::now();
                if (paints == 0) {
                    firstPaint = now - m_shownAt;
                } else {
                    maxGap = std::max(maxGap, now - m_last);
                }
                m_last = now;
                if (pEvent->type() == QEvent::Paint) {
                    ++paints;
                } else {
                    m_bShown = false;
                }
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    bool m_bShown = false;
    Clock::time_point m_shownAt;
    Clock::time_point m_last;
};

void SetText(CRenameDlg& dlg, int nID, const char* pszText) {
    dlg.GetDlgItem(nID)->SetWindowText(pszText);
}

void SetChecked(CRenameDlg& dlg, int nID, int nCheck) {
    auto* pButton = static_cast<CButton*>(dlg.GetDlgItem(nID));
    if (pButton->GetCheck() != nCheck) {
        pButton->Click();
    }
}

// atConfirmation, when given, answers the confirmation in place of Yes.
Outcome RunDialog(const std::string& folder, const DialogRun& run, bool bShown,
                  const std::function<int()>& atConfirmation = {}) {
    Outcome outcome;
    std::vector<CString> boxes;
    SetMessageBoxHandler([&](const CString& text, unsigned type) {
        boxes.push_back(text);
        if (type == MB_YESNO && atConfirmation) {
            return atConfirmation();
        }
        return type == MB_YESNO ? IDYES : IDOK;
    });
    SetSoundHandler([](const CString&) {});

    CRenameDlg dlg;
    if (!dlg.Create()) {
        outcome.ok = false;
        outcome.why = "the dialog could not be made";
        return outcome;
    }
    const DialogSettings& settings = run.settings;
    dlg.ShowWindow(bShown ? SW_SHOW : SW_HIDE);
    SetText(dlg, IDC_FOLDER, folder.c_str());
    SetText(dlg, IDC_PREFIX, settings.prefix.c_str());
    SetText(dlg, IDC_SUFFIX, "");
    // The number on before the current name goes off: the form keeps one of them on.
    SetChecked(dlg, IDC_USE_CURRENT_NAME, 1);
    SetChecked(dlg, IDC_AUTO_NUMBER, settings.bAutoNumber ? 1 : 0);
    SetChecked(dlg, IDC_USE_CURRENT_NAME, settings.bCurrentName ? 1 : 0);
    SetText(dlg, IDC_START_NUMBER, std::to_string(settings.nStart).c_str());
    SetChecked(dlg, settings.bAllFiles ? IDC_ALL_FILES : IDC_LISTED_EXTENSIONS, 1);
    for (int nID : {IDC_NAME_UPPER, IDC_EXT_UPPER}) {
        SetChecked(dlg, nID, 0);
    }
    SetChecked(dlg, IDC_NAME_LOWER, settings.bLowerName ? 1 : 0);
    SetChecked(dlg, IDC_EXT_LOWER, settings.bLowerExt ? 1 : 0);
    SetChecked(dlg, IDC_CHANGE_EXT, settings.newExt.empty() ? 0 : 1);
    SetText(dlg, IDC_NEW_EXT, settings.newExt.c_str());
    QApplication::processEvents(); // the window is up and drawn before the click

    PaintWatch watch;
    QWidget* pBar = dlg.m_progress.m_hWnd;
    pBar->installEventFilter(&watch);

    // Memory that earlier runs freed is handed back first, so that this run's growth is its own
    // and not hidden in what the heap kept.
    ::malloc_trim(0);
    long rssBeforeKb = StatusKb("VmRSS");
    bool bPeakReset = ResetPeakResident();
    Clock::time_point start = Clock::now();
    static_cast<CButton*>(dlg.GetDlgItem(IDC_RENAME))->Click();
    outcome.seconds = Seconds(Clock::now() - start);
    long peakKb = StatusKb("VmHWM");
    if (bPeakReset && rssBeforeKb >= 0 && peakKb >= 0) {
        outcome.peakGrowthBytes = (peakKb - rssBeforeKb) * 1024;
    }
    pBar->removeEventFilter(&watch);
    outcome.paints = watch.paints;
    outcome.firstPaintSeconds = Seconds(watch.firstPaint);
    outcome.maxGapSeconds = Seconds(watch.maxGap);

    SetMessageBoxHandler({});
    SetSoundHandler({});
    std::string expectedBox = "Total files to rename: " + std::to_string(run.nCount) + " ";
    if (boxes.size() != 1 || boxes[0].str().compare(0, expectedBox.size(), expectedBox) != 0) {
        outcome.ok = false;
        outcome.why = std::to_string(boxes.size()) + " message boxes" +
                      (boxes.empty() ? "" : ", the first: " + boxes[0].str());
    }
    return outcome;
}

// The plan the confirmation offers, worked out when its details are asked for: its time alone,
// the run then answered No. The folder is left as it was.
Outcome RunPlan(const std::string& folder, const DialogRun& run) {
    double seconds = 0;
    size_t nRows = 0;
    Outcome outcome = RunDialog(folder, run, false, [&] {
        Clock::time_point start = Clock::now();
        if (const tolvane::MessageBoxDetails* pDetails = tolvane::OfferedMessageBoxDetails()) {
            nRows = pDetails->table().size();
        }
        seconds = Seconds(Clock::now() - start);
        return IDNO;
    });
    outcome.seconds = seconds;
    if (outcome.ok && nRows != static_cast<size_t>(run.nCount)) {
        outcome.ok = false;
        outcome.why = "the plan lists " + std::to_string(nRows) + " files";
    }
    return outcome;
}

// The dialog's run without the journal of the run (the journal on, it goes to the state
// folder set in main, on the file system of the temp folder).
Outcome RunDialogWithoutJournal(const std::string& folder, const DialogRun& run) {
    tolvane::journal::SetEnabled(false);
    Outcome outcome = RunDialog(folder, run, true);
    tolvane::journal::SetEnabled(true);
    return outcome;
}

// bNameOrder: rename in the order of the names (for these names the natural order is the byte
// order), as the dialog must, instead of the order the file system lists them in.
Outcome RunLimit(const std::string& folder, const TestSet& set, bool bNameOrder) {
    Outcome outcome;
    Clock::time_point start = Clock::now();
    int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* pDir = dirFd >= 0 ? ::fdopendir(::fcntl(dirFd, F_DUPFD_CLOEXEC, 0)) : nullptr;
    if (!pDir) {
        Die("cannot list " + folder);
    }
    // Listed whole first, so that no renamed file comes up again.
    std::vector<std::string> names;
    while (const dirent* pEntry = ::readdir(pDir)) {
        bool bRegular = pEntry->d_type == DT_REG;
        if (pEntry->d_type == DT_UNKNOWN) {
            struct stat st;
            bRegular = ::fstatat(dirFd, pEntry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
        }
        if (bRegular && pEntry->d_name[0] != '.') {
            names.emplace_back(pEntry->d_name);
        }
    }
    ::closedir(pDir);
    if (set.bFreeEndFirst) {
        std::sort(names.rbegin(), names.rend());
    } else if (bNameOrder) {
        std::sort(names.begin(), names.end());
    }
    int nFailed = 0;
    for (const std::string& name : names) {
        auto it = set.targets.find(name);
        if (it == set.targets.end()) {
            continue;
        }
        if (::syscall(SYS_renameat2, dirFd, name.c_str(), dirFd, it->second.c_str(),
                      RENAME_NOREPLACE) != 0) {
            ++nFailed;
        }
    }
    ::close(dirFd);
    outcome.seconds = Seconds(Clock::now() - start);
    if (nFailed != 0) {
        outcome.ok = false;
        outcome.why = std::to_string(nFailed) + " renames failed";
    }
    return outcome;
}

std::optional<std::string> FindProgram(const char* pszName) {
    const char* pszPath = std::getenv("PATH");
    std::stringstream in(pszPath ? pszPath : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(in, dir, ':')) {
        std::string candidate = (dir.empty() ? "." : dir) + "/" + pszName;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

// Runs a program in the folder and times it from its start to its end, as a user's shell would.
Outcome RunProcess(const std::string& program, const std::vector<std::string>& args,
                   const std::string& folder, const std::string& stdinFile,
                   const std::string& stderrFile, int nTimeoutSeconds) {
    Outcome outcome;
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pArgv;
    for (std::string& arg : argv) {
        pArgv.push_back(arg.data());
    }
    pArgv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(
        &actions, 0, stdinFile.empty() ? "/dev/null" : stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    Clock::time_point start = Clock::now();
    pid_t pid = 0;
    int err = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, pArgv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        outcome.ok = false;
        outcome.why = std::string("cannot start: ") + std::strerror(err);
        return outcome;
    }
    // Waits on a process descriptor, so that a peer that takes too long can be stopped.
    int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd >= 0) {
        pollfd p{pidFd, POLLIN, 0};
        if (::poll(&p, 1, nTimeoutSeconds * 1000) == 0) {
            ::kill(pid, SIGKILL);
            outcome.why = "stopped after " + std::to_string(nTimeoutSeconds) + " s";
        }
        ::close(pidFd);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    outcome.seconds = Seconds(Clock::now() - start);
    if (!outcome.why.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.ok = false;
        if (outcome.why.empty()) {
            std::ifstream errors(stderrFile);
            std::string first;
            std::getline(errors, first);
            outcome.why = "exit status " + std::to_string(WEXITSTATUS(status)) + ": " + first;
        }
    }
    return outcome;
}

// --- The table -------------------------------------------------------------------------------

double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    int n = 0;
    int runs = 0;
    Kind kind = Kind::Photos;
    std::string fileSystem;
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::string> failures;
    long maxGrowthBytes = -1;
    long maxNoJournalGrowthBytes = -1; // the same of the runs without the journal
    int minPaints = -1;
    double maxFirstPaintSeconds = 0;
    double maxGapSeconds = 0;
};

std::string Cell(const Row& row, const std::string& name) {
    auto failed = row.failures.find(name);
    if (failed != row.failures.end()) {
        return "failed";
    }
    auto it = row.seconds.find(name);
    if (it == row.seconds.end() || it->second.empty()) {
        return "-";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", Median(it->second));
    return buf;
}

// The median of a's time over b's time run by run: the contestants of one run follow each other
// closely, so that the ratio of one run is spared most of what the machine does meanwhile.
// Without failures both lists hold one time per run, in the order of the runs.
std::optional<double> PairedRatio(const Row& row, const std::string& a, const std::string& b) {
    auto ia = row.seconds.find(a);
    auto ib = row.seconds.find(b);
    if (ia == row.seconds.end() || ib == row.seconds.end() || ia->second.empty() ||
        ia->second.size() != ib->second.size() || row.failures.count(a) != 0 ||
        row.failures.count(b) != 0) {
        return std::nullopt;
    }
    std::vector<double> ratios;
    for (size_t i = 0; i < ia->second.size(); ++i) {
        ratios.push_back(ia->second[i] / ib->second[i]);
    }
    return Median(ratios);
}

std::string Ratio(const Row& row, const std::string& a, const std::string& b) {
    std::optional<double> ratio = PairedRatio(row, a, b);
    if (!ratio) {
        return "-";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", *ratio);
    return buf;
}

// What the journal adds to the dialog's run, run by run.
std::string JournalCost(const Row& row) {
    std::optional<double> ratio = PairedRatio(row, "dialog", "nojournal");
    if (!ratio) {
        return "-";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.1f%%", (*ratio - 1) * 100);
    return buf;
}

void PrintTable(const std::vector<Row>& rows, int nRuns) {
    std::printf("\nmedian seconds of %d runs, and the median of the ratios run by run; dialog/x\n"
                "below 1 means the dialog is faster\n",
                nRuns);
    for (const Row& row : rows) {
        if (row.runs != nRuns) {
            std::printf("(%s, %s, N=%d: %d run%s)\n", row.fileSystem.c_str(), NameOf(row.kind),
                        row.n, row.runs, row.runs == 1 ? "" : "s");
        }
    }
    const char* const kFormat = "%7s %-7s %-5s %7s %7s %7s %7s %7s %7s %7s %6s %6s %6s %6s %6s "
                                "%7s %6s %6s %6s %5s %5s %6s %6s %7s %7s %7s %6s\n";
    std::printf(kFormat, "N", "kind", "fs", "dialog", "everyday", "plan", "limit", "ordered",
                "rename", "mmv", "d/day", "d/lim", "d/ord", "d/ren", "d/mmv", "hidden", "paint",
                "B/file", "paints", "1st", "gap", "us/d", "us/lim", "nojrnl", "journal", "B/nojrn",
                "MB");
    for (const Row& row : rows) {
        char buf[9][32] = {"-", "-", "-", "-", "-", "-", "-", "-", "-"};
        const char* const kPerFile[] = {"dialog", "limit"};
        for (size_t k = 0; k < std::size(kPerFile); ++k) {
            auto it = row.seconds.find(kPerFile[k]);
            if (it != row.seconds.end() && !it->second.empty() &&
                row.failures.count(kPerFile[k]) == 0) {
                std::snprintf(buf[5 + k], sizeof buf[5 + k], "%.2f",
                              Median(it->second) * 1e6 / row.n);
            }
        }
        if (std::optional<double> ratio = PairedRatio(row, "dialog", "hidden")) {
            std::snprintf(buf[0], sizeof buf[0], "%+.1f%%", (*ratio - 1) * 100);
        }
        if (row.maxGrowthBytes >= 0) {
            std::snprintf(buf[1], sizeof buf[1], "%.0f",
                          static_cast<double>(row.maxGrowthBytes) / row.n);
        }
        if (row.maxNoJournalGrowthBytes >= 0) {
            std::snprintf(buf[7], sizeof buf[7], "%.0f",
                          static_cast<double>(row.maxNoJournalGrowthBytes) / row.n);
        }
        if (row.maxGrowthBytes >= 0) {
            std::snprintf(buf[8], sizeof buf[8], "%.1f",
                          static_cast<double>(row.maxGrowthBytes) / 1e6);
        }
        if (row.minPaints >= 0) {
            std::snprintf(buf[2], sizeof buf[2], "%d", row.minPaints);
            std::snprintf(buf[3], sizeof buf[3], "%.0f", row.maxFirstPaintSeconds * 1000);
            std::snprintf(buf[4], sizeof buf[4], "%.0f", row.maxGapSeconds * 1000);
        }
        std::printf(
            kFormat, std::to_string(row.n).c_str(), NameOf(row.kind), row.fileSystem.c_str(),
            Cell(row, "dialog").c_str(), Cell(row, "everyday").c_str(), Cell(row, "plan").c_str(),
            Cell(row, "limit").c_str(), Cell(row, "ordered").c_str(), Cell(row, "rename").c_str(),
            Cell(row, "mmv").c_str(), Ratio(row, "dialog", "everyday").c_str(),
            Ratio(row, "dialog", "limit").c_str(), Ratio(row, "dialog", "ordered").c_str(),
            Ratio(row, "dialog", "rename").c_str(), Ratio(row, "dialog", "mmv").c_str(),
            Cell(row, "hidden").c_str(), buf[0], buf[1], buf[2], buf[3], buf[4], buf[5], buf[6],
            Cell(row, "nojournal").c_str(), JournalCost(row).c_str(), buf[7], buf[8]);
    }
    std::printf(
        "kinds: photos, the everyday run (prefix, current name, number); collide, every file\n"
        "wants x.txt; case, names and extensions lowered, nothing else; chain, IMG_1 ... IMG_n\n"
        "renumbered from 2, each file wanting the name the next one gives up (its limit and\n"
        "ordered rename from the highest number down, the order that frees each name);\n"
        "everyday: the dialog on the same folder with numbering added, every name its own;\n"
        "plan: working out the confirmation's plan when its details are opened (not part of\n"
        "the dialog's time);\n"
        "limit: readdir once, then renameat2(RENAME_NOREPLACE) per file in the folder's order,\n"
        "to the names the dialog leaves; ordered: the same in name order, the order the dialog\n"
        "renames in; d/x: dialog/x; hidden: the dialog's run with its window hidden, so that\n"
        "the bar never paints; paint: dialog/hidden - 1, what painting the bar costs; B/file:\n"
        "the dialog's largest peak resident growth per file; paints: fewest paints of the bar\n"
        "in a run; 1st: the longest wait in ms from showing the bar to its first paint; gap: the\n"
        "longest time in ms between two paints of the bar (the renaming pass reads and sorts\n"
        "the folder, then renames), or from the last one to the end of the run; us/d, us/lim:\n"
        "microseconds per file of the dialog's and the limit's median run; nojrnl: the dialog's\n"
        "run without its journal; journal: dialog/nojrnl - 1, what the journal of the run costs;\n"
        "B/nojrn: B/file of the runs without the journal (B/file - B/nojrn is the journal's\n"
        "share); MB: the dialog's largest peak resident growth in megabytes (10^6 bytes)\n");
}

struct Peers {
    std::optional<std::string> fileRename;
    std::optional<std::string> mmv;
};

// Whether a contestant has something to do on this set.
bool Applies(const std::string& name, const TestSet& set) {
    return (name != "everyday" || set.everyday.has_value()) &&
           (name != "rename" || !set.perl.empty()) && (name != "mmv" || !set.mmvArgs.empty());
}

Outcome RunContestant(const std::string& name, const TestSet& set, const Peers& peers,
                      const std::string& folder, const std::string& namesFile,
                      const std::string& scratch, int nTimeoutSeconds) {
    if (name == "dialog" || name == "hidden") {
        return RunDialog(folder, set.run, name == "dialog");
    }
    if (name == "everyday") {
        return RunDialog(folder, *set.everyday, true);
    }
    if (name == "plan") {
        return RunPlan(folder, set.run);
    }
    if (name == "nojournal") {
        return RunDialogWithoutJournal(folder, set.run);
    }
    if (name == "limit" || name == "ordered") {
        return RunLimit(folder, set, name == "ordered");
    }
    if (name == "rename") {
        return RunProcess(*peers.fileRename, {set.perl}, folder, namesFile, scratch + "/stderr",
                          nTimeoutSeconds);
    }
    return RunProcess(*peers.mmv, set.mmvArgs, folder, "", scratch + "/stderr", nTimeoutSeconds);
}

// Where a row's folders are: renamed under dir, made and checked under makeDir. The two are
// the same but for the share, whose folders are made and checked in the folder it shows, so
// that only the contestants pay its delay.
struct Place {
    std::string dir;
    std::string makeDir;
    std::string fileSystem;
};

// Every run of every contestant on one set, each in a folder of its own made afresh.
Row MeasureRow(const Options& options, int nRuns, const Peers& peers,
               const std::vector<std::string>& allContestants, const std::string& scratch,
               const Place& place, const TestSet& set) {
    const std::string& fileSystem = place.fileSystem;
    Row row;
    row.n = set.nTotal;
    row.runs = nRuns;
    row.kind = set.kind;
    row.fileSystem = fileSystem;
    std::vector<std::string> contestants;
    for (const std::string& name : allContestants) {
        if (Applies(name, set)) {
            contestants.push_back(name);
        }
    }

    std::string namesFile = scratch + "/names";
    {
        std::ofstream out(namesFile);
        for (const std::string& name : set.names) {
            out << name << '\n';
        }
    }
    for (int run = 0; run < nRuns; ++run) {
        for (size_t i = 0; i < contestants.size(); ++i) {
            // The order turns from run to run, so no contestant always comes first.
            const std::string& name =
                contestants[(i + static_cast<size_t>(run)) % contestants.size()];
            const std::string made = MakeFolder(place.makeDir, set);
            const std::string folder = place.dir + made.substr(place.makeDir.size());
            Outcome outcome = RunContestant(name, set, peers, folder, namesFile, scratch,
                                            options.peerTimeoutSeconds);
            std::string why;
            // The plan renames nothing: the folder must hold what it was made with.
            const std::vector<std::string>& expected = name == "everyday" ? set.everyday->expected
                                                       : name == "plan"   ? set.sortedNames
                                                                          : set.run.expected;
            if (outcome.ok && !HoldsExpected(made, expected, &why)) {
                outcome.ok = false;
                outcome.why = why;
            }
            RemoveFolder(made);
            if (!outcome.ok) {
                row.failures[name] = outcome.why;
                std::fprintf(stderr, "tolvane_bench: %s, %s N=%d, %s: %s\n", fileSystem.c_str(),
                             NameOf(set.kind), set.nTotal, name.c_str(), outcome.why.c_str());
                continue;
            }
            row.seconds[name].push_back(outcome.seconds);
            if (name == "nojournal") {
                row.maxNoJournalGrowthBytes =
                    std::max(row.maxNoJournalGrowthBytes, outcome.peakGrowthBytes);
            }
            if (name == "dialog") {
                row.maxGrowthBytes = std::max(row.maxGrowthBytes, outcome.peakGrowthBytes);
                row.minPaints =
                    row.minPaints < 0 ? outcome.paints : std::min(row.minPaints, outcome.paints);
                row.maxFirstPaintSeconds =
                    std::max(row.maxFirstPaintSeconds, outcome.firstPaintSeconds);
                row.maxGapSeconds = std::max(row.maxGapSeconds, outcome.maxGapSeconds);
            }
            if (options.verbose) {
                std::fprintf(stderr, "%s %s N=%d run %d %-8s %.4f s", fileSystem.c_str(),
                             NameOf(set.kind), set.nTotal, run + 1, name.c_str(), outcome.seconds);
                if (name == "dialog" || name == "hidden" || name == "everyday") {
                    std::fprintf(stderr, "  peak +%ld B  paints %d  first %.1f ms  max gap %.1f ms",
                                 outcome.peakGrowthBytes, outcome.paints,
                                 outcome.firstPaintSeconds * 1000, outcome.maxGapSeconds * 1000);
                }
                std::fprintf(stderr, "\n");
            }
        }
    }
    return row;
}

// The share: a folder of the scratch folder seen through tolvane_delayfs, every request answered
// after the delay, mounted for the object's lifetime. When the machine or the build does not
// allow it, mounted() is false and why() says what was missing.
class ShareMount {
public:
    ShareMount(const std::string& scratch, long nDelayUs)
        : m_backing(scratch + "/share-backing"), m_point(scratch + "/share") {
#ifdef TOLVANE_DELAYFS
        const std::string program = TOLVANE_DELAYFS;
#else
        const std::string program;
#endif
        if (program.empty()) {
            m_why = "this build has no tolvane_delayfs (libfuse3-dev was not installed)";
        } else if (::access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = std::string("no /dev/fuse to use: ") + std::strerror(errno);
        } else if (::mkdir(m_backing.c_str(), 0755) != 0 || ::mkdir(m_point.c_str(), 0755) != 0) {
            m_why = "cannot make the share's folders in " + scratch;
        } else {
            // It goes into the background once the mount is in place.
            Outcome outcome =
                RunProcess(program, {m_backing, m_point, "--delay-us", std::to_string(nDelayUs)},
                           scratch, "", scratch + "/share-stderr", 60);
            m_bMounted = outcome.ok;
            m_why = outcome.ok ? "" : "tolvane_delayfs could not mount: " + outcome.why;
        }
    }
    ~ShareMount() {
        if (m_bMounted && ::umount2(m_point.c_str(), 0) != 0) {
            ::umount2(m_point.c_str(), MNT_DETACH);
        }
        ::rmdir(m_point.c_str());
        ::rmdir(m_backing.c_str());
    }
    ShareMount(const ShareMount&) = delete;
    ShareMount& operator=(const ShareMount&) = delete;

    bool mounted() const {
        return m_bMounted;
    }
    const std::string& why() const {
        return m_why;
    }
    Place place() const {
        return Place{m_point, m_backing, "share"};
    }

private:
    std::string m_backing;
    std::string m_point;
    std::string m_why;
    bool m_bMounted = false;
};

// The rows of one place: every kind at every count.
void MeasurePlace(const Options& options, const Peers& peers,
                  const std::vector<std::string>& contestants, const std::string& scratch,
                  const Place& place, const std::vector<Kind>& kinds,
                  const std::vector<int>& counts, const std::function<int(int)>& runsAt,
                  std::vector<Row>* pRows) {
    for (Kind kind : kinds) {
        std::vector<int> kindCounts = counts;
        if (options.huge && kind == Kind::Photos &&
            std::find(kindCounts.begin(), kindCounts.end(), kHugeCount) == kindCounts.end()) {
            kindCounts.push_back(kHugeCount);
        }
        for (int n : kindCounts) {
            pRows->push_back(MeasureRow(options, runsAt(n), peers, contestants, scratch, place,
                                        MakeSet(kind, n)));
            std::fprintf(stderr, "tolvane_bench: %s %s N=%d done\n", place.fileSystem.c_str(),
                         NameOf(kind), n);
        }
    }
}

// The share's row: what the options name, or its own defaults (see kShareCounts).
void MeasureShare(const Options& options, const Peers& peers,
                  const std::vector<std::string>& contestants, const std::string& scratch,
                  std::vector<Row>* pRows) {
    ShareMount share(scratch, options.shareDelayUs);
    if (!share.mounted()) {
        std::fprintf(stderr, "tolvane_bench: no share row: %s\n", share.why().c_str());
        return;
    }
    std::vector<std::string> shareContestants;
    for (const std::string& name : contestants) {
        if (!options.only.empty() ||
            std::find(std::begin(kShareContestants), std::end(kShareContestants), name) !=
                std::end(kShareContestants)) {
            shareContestants.push_back(name);
        }
    }
    Options shareOptions = options;
    shareOptions.huge = false; // a million round trips and more: hours
    MeasurePlace(
        shareOptions, peers, shareContestants, scratch, share.place(),
        options.kindsGiven ? options.kinds : std::vector<Kind>{Kind::Photos},
        options.countsGiven ? options.counts : kShareCounts,
        [&](int n) { return options.runsGiven ? options.runs : ShareRuns(n); }, pRows);
}

} // namespace

int main(int argc, char** argv) {
    Options options = ParseOptions(argc, argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("CANBERRA_DRIVER", "null", 0);

    // The settings the dialog loads and saves go to a folder of our own.
    std::string scratch = QDir::tempPath().toStdString() + "/tolvane-bench-home-XXXXXX";
    if (!::mkdtemp(scratch.data())) {
        Die("cannot make a settings folder");
    }
    setenv("XDG_CONFIG_HOME", scratch.c_str(), 1);
    setenv("XDG_STATE_HOME", (scratch + "/state").c_str(), 1); // the runs' journal
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1); // mkdtemp made it private, as Qt wants
    }
    QApplication app(argc, argv);
    tolvane::UseProgramResources();
    tolvane::UseWindowBoxes();
    tolvane::UseHelpViewer();

    std::optional<std::string> fileRename = FindProgram("file-rename");
    std::optional<std::string> mmv = FindProgram("mmv");
    auto wanted = [&](const std::string& name) {
        if (!options.only.empty() && options.only.count(name) == 0) {
            return false;
        }
        if (name == "rename" && !fileRename) {
            return false;
        }
        return !(name == "mmv" && !mmv);
    };
    std::vector<std::string> contestants;
    for (const char* pszName : kContestants) {
        if (wanted(pszName)) {
            contestants.push_back(pszName);
        }
    }
    if (options.only.empty() && (!fileRename || !mmv)) {
        std::fprintf(stderr,
                     "tolvane_bench: %s not installed (scripts/setup-bench.sh installs "
                     "them); its columns stay empty\n",
                     !fileRename && !mmv ? "file-rename and mmv"
                     : !fileRename       ? "file-rename"
                                         : "mmv");
    }

    Peers peers{fileRename, mmv};
    std::vector<Row> rows;
    for (const std::string& dir : options.dirs) {
        MeasurePlace(
            options, peers, contestants, scratch, Place{dir, dir, FileSystemName(dir)},
            options.kinds, options.counts, [&](int) { return options.runs; }, &rows);
    }
    if (options.share) {
        MeasureShare(options, peers, contestants, scratch, &rows);
    }
    PrintTable(rows, options.runs);
    bool bFailed =
        std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.failures.empty(); });

    QDir(QString::fromStdString(scratch)).removeRecursively();
    // A contestant that left other names than the dialog's, or failed, makes its figures void.
    return bFailed ? 1 : 0;
}
