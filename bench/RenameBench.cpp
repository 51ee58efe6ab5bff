// The rename benchmark. For N files named like camera photos (IMG_0001.JPG ...), with a few
// sidecar files of unlisted types mixed in, in a fresh folder on a file system the user names,
// it times in one process, run after run with the order of the contestants rotated:
//
//   dialog  a CRenameDlg made offscreen and filled in as a user would (prefix, current name,
//           numbering, listed extensions with the default list), the Rename button clicked
//           and the confirmation answered Yes: the time from the click to the end of OnRename;
//   hidden  the same run with the window hidden, so that the progress bar never repaints: the
//           difference to "dialog" is what the repaint path costs;
//   limit   one readdir of the folder and one renameat2(RENAME_NOREPLACE) per photo, to the
//           same new names, in the order the folder lists them: what the file system needs;
//   ordered the same in the order of the names, which is the order the dialog renames in;
//   rename  Debian's rename (the Perl file-rename) with a running number, the names given on
//           its standard input in name order, timed as a whole process;
//   plan    the same dialog, its confirmation's details asked for: the time to work out the
//           plan (every file's new name, collisions played out) and read its rows, after
//           which the box is answered No; it is not part of the run's time, which is the same
//           whether the details are opened or not;
//   mmv     mmv with one pattern (it cannot count; the photo numbers are padded so that the
//           number it copies is the dialog's number), timed as a whole process;
//   nojournal  the dialog's run with its journal turned off: dialog/nojournal is what writing
//           the run ahead to disk costs;
//
// and prints the medians and their ratios in one table, with the dialog's peak resident growth
// per file and how often the progress bar repainted while the files were being renamed.
// The figures are ratios within one run of this program; they are never a pass or fail.
#include "engine/RenameDlg.h"
#include "engine/RenamePlan.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/Journal.h"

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

const char* const kContestants[] = {"dialog",  "hidden", "plan", "limit",
                                    "ordered", "rename", "mmv",  "nojournal"};

struct Options {
    std::vector<std::string> dirs;
    std::vector<int> counts{1000, 10000, 100000};
    int runs = 5;
    std::set<std::string> only; // empty: every contestant
    int peerTimeoutSeconds = 900;
    bool verbose = false;
};

[[noreturn]] void Usage(int status) {
    std::fprintf(status == 0 ? stdout : stderr,
                 "usage: tolvane_bench [--dir DIR]... [--n N[,N...]] [--large] [--runs K]\n"
                 "                     [--only NAME[,NAME...]] [--peer-timeout SECONDS] [-v]\n"
                 "  --dir DIR    make the test folders under DIR (repeatable; default: the\n"
                 "               system temp folder)\n"
                 "  --n LIST     file counts (default 1000,10000,100000)\n"
                 "  --large      add 300000 to the counts\n"
                 "  --runs K     runs per contestant, the median is shown (default 5)\n"
                 "  --only LIST  contestants: dialog, hidden, plan, limit, ordered, rename, mmv,\n"
                 "               nojournal\n"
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
        } else if (arg == "--n") {
            options.counts.clear();
            for (const std::string& part : SplitList(value())) {
                options.counts.push_back(std::atoi(part.c_str()));
            }
        } else if (arg == "--large") {
            bLarge = true;
        } else if (arg == "--runs") {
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
        // The photo numbers must fit the six digits the dialog's numbering goes up to.
        if (n < 50 || n >= 1000000) {
            std::fprintf(stderr, "tolvane_bench: N must lie between 50 and 999999\n");
            std::exit(2);
        }
    }
    if (options.dirs.empty()) {
        options.dirs.push_back(QDir::tempPath().toStdString());
    }
    return options;
}

// --- The folder ------------------------------------------------------------------------------

// What one N means on disk: nPhotos listed photos IMG_<k>.JPG and every 49th of them with an
// unlisted sidecar (.THM or .MOV), nTotal files in all; and the names the run must leave.
struct PhotoSet {
    int nTotal = 0;
    int nPhotos = 0;
    int nWidth = 0;  // digits of the dialog's running number (start 1, nPhotos files)
    int nDigits = 0; // digits of the photo numbers in the names
    std::vector<std::string> names;    // every file, in natural order (here the byte order)
    std::vector<std::string> expected; // every file after the run, in byte order
    std::unordered_map<std::string, std::string> targets; // photo -> new name
};

// The dialog's zero padding: the width follows from start + count, as the numbering rules say.
int NumberWidth(int nLimit) {
    return nLimit > 99999  ? 6
           : nLimit > 9999 ? 5
           : nLimit > 999  ? 4
           : nLimit > 99   ? 3
           : nLimit > 9    ? 2
                           : 1;
}

std::string Padded(int n, int width) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, n);
    return buf;
}

const char* const kPrefix = "Trip_";

PhotoSet MakePhotoSet(int nTotal) {
    PhotoSet set;
    set.nTotal = nTotal;
    int nSidecars = nTotal / 50;
    set.nPhotos = nTotal - nSidecars;
    set.nWidth = NumberWidth(set.nPhotos + 1);
    set.nDigits = std::max(4, set.nWidth);
    for (int k = 1; k <= set.nPhotos; ++k) {
        std::string base = "IMG_" + Padded(k, set.nDigits);
        std::string photo = base + ".JPG";
        std::string target = kPrefix + base + Padded(k, set.nWidth) + ".JPG";
        set.names.push_back(photo);
        set.expected.push_back(target);
        if (k % 49 == 0 && k / 49 <= nSidecars) {
            std::string sidecar = base + ((k / 49) % 2 != 0 ? ".THM" : ".MOV");
            set.names.push_back(sidecar);
            set.expected.push_back(sidecar);
        }
        set.targets.emplace(photo, target);
    }
    std::sort(set.expected.begin(), set.expected.end());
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
std::string MakeFolder(const std::string& parent, const PhotoSet& set) {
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
bool HoldsExpected(const std::string& folder, const PhotoSet& set, std::string* pWhy) {
    std::vector<std::string> names = ListNames(folder);
    std::sort(names.begin(), names.end());
    if (names == set.expected) {
        return true;
    }
    std::vector<std::string> missing;
    std::set_difference(set.expected.begin(), set.expected.end(), names.begin(), names.end(),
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
Outcome RunDialog(const std::string& folder, const PhotoSet& set, bool bShown,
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
    dlg.ShowWindow(bShown ? SW_SHOW : SW_HIDE);
    SetText(dlg, IDC_FOLDER, folder.c_str());
    SetText(dlg, IDC_PREFIX, kPrefix);
    SetText(dlg, IDC_SUFFIX, "");
    SetChecked(dlg, IDC_USE_CURRENT_NAME, 1);
    SetChecked(dlg, IDC_AUTO_NUMBER, 1);
    SetText(dlg, IDC_START_NUMBER, "1");
    SetChecked(dlg, IDC_LISTED_EXTENSIONS, 1);
    for (int nID : {IDC_NAME_LOWER, IDC_NAME_UPPER, IDC_EXT_LOWER, IDC_EXT_UPPER, IDC_CHANGE_EXT}) {
        SetChecked(dlg, nID, 0);
    }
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
    std::string expectedBox = "Total files to rename: " + std::to_string(set.nPhotos) + " ";
    if (boxes.size() != 1 || boxes[0].str().compare(0, expectedBox.size(), expectedBox) != 0) {
        outcome.ok = false;
        outcome.why = std::to_string(boxes.size()) + " message boxes" +
                      (boxes.empty() ? "" : ", the first: " + boxes[0].str());
    }
    return outcome;
}

// The plan the confirmation offers, worked out when its details are asked for: its time alone,
// the run then answered No. The folder is left as it was.
Outcome RunPlan(const std::string& folder, const PhotoSet& set) {
    double seconds = 0;
    size_t nRows = 0;
    Outcome outcome = RunDialog(folder, set, false, [&] {
        Clock::time_point start = Clock::now();
        if (const tolvane::MessageBoxDetails* pDetails = tolvane::OfferedMessageBoxDetails()) {
            nRows = pDetails->table().size();
        }
        seconds = Seconds(Clock::now() - start);
        return IDNO;
    });
    outcome.seconds = seconds;
    if (outcome.ok && nRows != static_cast<size_t>(set.nPhotos)) {
        outcome.ok = false;
        outcome.why = "the plan lists " + std::to_string(nRows) + " files";
    }
    return outcome;
}

// The dialog's run without the journal of the run (the journal on, it goes to the state
// folder set in main, on the file system of the temp folder).
Outcome RunDialogWithoutJournal(const std::string& folder, const PhotoSet& set) {
    tolvane::journal::SetEnabled(false);
    Outcome outcome = RunDialog(folder, set, true);
    tolvane::journal::SetEnabled(true);
    return outcome;
}

// bNameOrder: rename in the order of the names (for these names the natural order is the byte
// order), as the dialog must, instead of the order the file system lists them in.
Outcome RunLimit(const std::string& folder, const PhotoSet& set, bool bNameOrder) {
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
    if (bNameOrder) {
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
    std::string fileSystem;
    std::map<std::string, std::vector<double>> seconds;
    std::map<std::string, std::string> failures;
    long maxGrowthBytes = -1;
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
    const char* const kFormat =
        "%7s %-5s %7s %7s %7s %7s %7s %7s %6s %6s %6s %6s %7s %6s %6s %6s %5s %5s %7s %7s\n";
    std::printf(kFormat, "N", "fs", "dialog", "plan", "limit", "ordered", "rename", "mmv", "d/lim",
                "d/ord", "d/ren", "d/mmv", "hidden", "paint", "B/file", "paints", "1st", "gap",
                "nojrnl", "journal");
    for (const Row& row : rows) {
        char buf[5][32] = {"-", "-", "-", "-", "-"};
        if (std::optional<double> ratio = PairedRatio(row, "dialog", "hidden")) {
            std::snprintf(buf[0], sizeof buf[0], "%+.1f%%", (*ratio - 1) * 100);
        }
        if (row.maxGrowthBytes >= 0) {
            std::snprintf(buf[1], sizeof buf[1], "%.0f",
                          static_cast<double>(row.maxGrowthBytes) / row.n);
        }
        if (row.minPaints >= 0) {
            std::snprintf(buf[2], sizeof buf[2], "%d", row.minPaints);
            std::snprintf(buf[3], sizeof buf[3], "%.0f", row.maxFirstPaintSeconds * 1000);
            std::snprintf(buf[4], sizeof buf[4], "%.0f", row.maxGapSeconds * 1000);
        }
        std::printf(kFormat, std::to_string(row.n).c_str(), row.fileSystem.c_str(),
                    Cell(row, "dialog").c_str(), Cell(row, "plan").c_str(),
                    Cell(row, "limit").c_str(), Cell(row, "ordered").c_str(),
                    Cell(row, "rename").c_str(), Cell(row, "mmv").c_str(),
                    Ratio(row, "dialog", "limit").c_str(), Ratio(row, "dialog", "ordered").c_str(),
                    Ratio(row, "dialog", "rename").c_str(), Ratio(row, "dialog", "mmv").c_str(),
                    Cell(row, "hidden").c_str(), buf[0], buf[1], buf[2], buf[3], buf[4],
                    Cell(row, "nojournal").c_str(), JournalCost(row).c_str());
    }
    std::printf(
        "plan: working out the confirmation's plan when its details are opened (not part of\n"
        "the dialog's time); limit: readdir once, then renameat2(RENAME_NOREPLACE) per file in\n"
        "the folder's order;\n"
        "ordered: the same in name order, the order the dialog renames in; d/x: dialog/x;\n"
        "hidden: the dialog's run with its window hidden, so that the bar never paints;\n"
        "paint: dialog/hidden - 1, what painting the bar costs; B/file: the dialog's largest peak\n"
        "resident growth per file; paints: fewest paints of the bar in a run; 1st: the longest\n"
        "wait in ms from showing the bar to its first paint; gap: the longest time in ms between\n"
        "two paints of the bar (the renaming pass reads and sorts the folder, then renames), or\n"
        "from the last one to the end of the run; nojrnl: the dialog's run without its journal;\n"
        "journal: dialog/nojrnl - 1, what the journal of the run costs\n");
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

    std::vector<Row> rows;
    for (const std::string& dir : options.dirs) {
        std::string fileSystem = FileSystemName(dir);
        for (int n : options.counts) {
            PhotoSet set = MakePhotoSet(n);
            Row row;
            row.n = n;
            row.fileSystem = fileSystem;

            std::string namesFile = scratch + "/names";
            {
                std::ofstream out(namesFile);
                for (const std::string& name : set.names) {
                    out << name << '\n';
                }
            }
            std::string zeros(static_cast<size_t>(set.nDigits - set.nWidth), '0');
            std::string perl = "s/^IMG_(\\d+)\\.JPG\\z/sprintf(\"" + std::string(kPrefix) +
                               "IMG_%s%0" + std::to_string(set.nWidth) +
                               "d.JPG\", $1, ++$main::n)/e";
            std::vector<std::string> mmvArgs{"-r", "-p", "IMG_" + zeros + "*.JPG",
                                             std::string(kPrefix) + "IMG_" + zeros + "#1#1.JPG"};

            for (int run = 0; run < options.runs; ++run) {
                for (size_t i = 0; i < contestants.size(); ++i) {
                    // The order turns from run to run, so no contestant always comes first.
                    const std::string& name =
                        contestants[(i + static_cast<size_t>(run)) % contestants.size()];
                    std::string folder = MakeFolder(dir, set);
                    Outcome outcome;
                    if (name == "dialog" || name == "hidden") {
                        outcome = RunDialog(folder, set, name == "dialog");
                    } else if (name == "nojournal") {
                        outcome = RunDialogWithoutJournal(folder, set);
                    } else if (name == "plan") {
                        outcome = RunPlan(folder, set);
                    } else if (name == "limit" || name == "ordered") {
                        outcome = RunLimit(folder, set, name == "ordered");
                    } else if (name == "rename") {
                        outcome = RunProcess(*fileRename, {perl}, folder, namesFile,
                                             scratch + "/stderr", options.peerTimeoutSeconds);
                    } else {
                        outcome = RunProcess(*mmv, mmvArgs, folder, "", scratch + "/stderr",
                                             options.peerTimeoutSeconds);
                    }
                    std::string why;
                    if (outcome.ok && name != "plan" && !HoldsExpected(folder, set, &why)) {
                        outcome.ok = false;
                        outcome.why = why;
                    }
                    RemoveFolder(folder);
                    if (!outcome.ok) {
                        row.failures[name] = outcome.why;
                        std::fprintf(stderr, "tolvane_bench: %s, N=%d, %s: %s\n",
                                     fileSystem.c_str(), n, name.c_str(), outcome.why.c_str());
                        continue;
                    }
                    row.seconds[name].push_back(outcome.seconds);
                    if (name == "dialog") {
                        row.maxGrowthBytes = std::max(row.maxGrowthBytes, outcome.peakGrowthBytes);
                        row.minPaints = row.minPaints < 0 ? outcome.paints
                                                          : std::min(row.minPaints, outcome.paints);
                        row.maxFirstPaintSeconds =
                            std::max(row.maxFirstPaintSeconds, outcome.firstPaintSeconds);
                        row.maxGapSeconds = std::max(row.maxGapSeconds, outcome.maxGapSeconds);
                    }
                    if (options.verbose) {
                        std::fprintf(stderr, "%s N=%d run %d %-6s %.4f s", fileSystem.c_str(), n,
                                     run + 1, name.c_str(), outcome.seconds);
                        if (name == "dialog" || name == "hidden") {
                            std::fprintf(
                                stderr, "  peak +%ld B  paints %d  first %.1f ms  max gap %.1f ms",
                                outcome.peakGrowthBytes, outcome.paints,
                                outcome.firstPaintSeconds * 1000, outcome.maxGapSeconds * 1000);
                        }
                        std::fprintf(stderr, "\n");
                    }
                }
            }
            rows.push_back(row);
            std::fprintf(stderr, "tolvane_bench: %s N=%d done\n", fileSystem.c_str(), n);
        }
    }
    PrintTable(rows, options.runs);
    bool bFailed =
        std::any_of(rows.begin(), rows.end(), [](const Row& row) { return !row.failures.empty(); });

    QDir(QString::fromStdString(scratch)).removeRecursively();
    // A contestant that left other names than the dialog's, or failed, makes its figures void.
    return bFailed ? 1 : 0;
}
