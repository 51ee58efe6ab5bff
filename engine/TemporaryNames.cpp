#include "engine/TemporaryNames.h"

#include "platform/MessageBox.h"
#include "platform/files/FolderListing.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/shell/ShellRename.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// The box names this many files at most, then says how many more there are.
constexpr size_t kNamesShown = 20;

// Whether the process that made a temporary name may still be using it. Our own runs end before
// the next one begins, so a name of this process is always a leftover.
bool StillInUse(long pid) {
    if (pid <= 0 || pid > INT_MAX || pid == static_cast<long>(::getpid())) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

std::string Reason(int err) {
    const char* psz = ::strerrordesc_np(err);
    return psz ? std::string(psz) : "Error " + std::to_string(err);
}

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Why a file keeps its temporary name, or empty when it got its own name back.
std::string PutBack(RenameRoad& road, const std::string& name) {
    const int dirFd = road.DirFd();
    const std::string original = OriginalOfTemporaryName(name).value_or(std::string());
    const long pid = OwnerOfTemporaryName(name).value_or(0);
    if (StillInUse(pid)) {
        return "a rename run (process " + std::to_string(pid) + ") may still be working on it";
    }
    // The run was killed while it held the temporary name with a reservation: the file itself
    // never left its own name.
    if (IsLeftReservation(dirFd, name)) {
        return ::unlinkat(dirFd, name.c_str(), 0) == 0 ? std::string() : Reason(errno);
    }
    RoadOutcome back = road.RenameNoReplace(name, original);
    // Killed while it held the file's own name (in its new case) with a reservation: that
    // reservation is in the way.
    if (back.error == std::errc::file_exists && !back.left && IsLeftReservation(dirFd, original) &&
        ::unlinkat(dirFd, original.c_str(), 0) == 0) {
        back = road.RenameNoReplace(name, original);
    }
    if (!back.error) {
        return {};
    }
    std::string why = back.error == std::errc::file_exists ? "another file has that name"
                                                           : Reason(back.error.value());
    const std::string left = LeftBehindText(back.left);
    return left.empty() ? why : why + ". " + left;
}

} // namespace

bool IsLeftReservation(int dirFd, const std::string& name) {
    int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[128];
    struct stat st;
    ssize_t n = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size < 128) {
        n = ::read(fd, buffer, sizeof buffer);
    }
    ::close(fd);
    if (n < 0) {
        return false;
    }
    const std::string_view content(buffer, static_cast<size_t>(n));
    auto owner = OwnerOfReservation(content);
    return IsReservationContent(content) && !(owner && StillInUse(*owner));
}

bool IsLeftUnderTemporaryName(const FolderEntry& entry) {
    return (entry.dwFileAttributes &
            (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_HIDDEN)) == 0 &&
           OwnerOfTemporaryName(entry.cFileName.str()).has_value();
}

bool PutBackTemporaryNames(const CString& strFolder, const CString& strShownFolder,
                           const std::vector<std::string>& names) {
    int dirFd = ::open(strFolder.GetString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return false; // the count that follows says what is wrong with the folder
    }
    RenameRoad road = MakeRenameRoad(dirFd);
    bool bAnyBack = false;
    std::vector<std::string> sorted = names; // the box lists them in a steady order
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> kept;
    for (const std::string& name : sorted) {
        std::string why = PutBack(road, name);
        if (why.empty()) {
            bAnyBack = true;
        } else {
            kept.push_back(Quoted(name) + " (was " +
                           Quoted(OriginalOfTemporaryName(name).value_or(std::string())) +
                           "): " + why + ".");
        }
    }
    ::close(dirFd);
    if (!kept.empty()) {
        std::string text = "These files in " + strShownFolder.str() +
                           " are still under the temporary name of a rename that did not end, "
                           "and are left out of this run:";
        for (size_t i = 0; i < kept.size() && i < kNamesShown; ++i) {
            text += "\n" + kept[i];
        }
        if (kept.size() > kNamesShown) {
            text += "\n... and " + std::to_string(kept.size() - kNamesShown) + " more.";
        }
        AfxMessageBox(text.c_str(), MB_OK);
    }
    return bAnyBack;
}

} // namespace tolvane
