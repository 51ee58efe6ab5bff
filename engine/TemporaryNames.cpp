#include "engine/TemporaryNames.h"

#include "platform/MessageBox.h"
#include "platform/files/ErrorText.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/Process.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/shell/ShellRename.h"

#include <algorithm>
#include <cerrno>

namespace tolvane {

namespace {

// The box names this many files at most, then says how many more there are.
constexpr size_t kNamesShown = 20;

// A reservation is one short line; a file of this many bytes or more is not one.
constexpr size_t kReservationLimit = 128;

// Whether the process that made a temporary name may still be using it. Our own runs end before
// the next one begins, so a name of this process is always a leftover.
bool StillInUse(long pid) {
    return pid != ThisProcessId() && IsProcessAlive(pid);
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
        const std::error_code removed = RemoveEntry(dirFd, name);
        return removed ? ReasonText(removed) : std::string();
    }
    RoadOutcome back = road.RenameNoReplace(name, original);
    // Killed while it held the file's own name (in its new case) with a reservation: that
    // reservation is in the way.
    if (back.error == std::errc::file_exists && !back.left && IsLeftReservation(dirFd, original) &&
        !RemoveEntry(dirFd, original)) {
        back = road.RenameNoReplace(name, original);
    }
    if (!back.error) {
        return {};
    }
    std::string why = back.error == std::errc::file_exists ? "another file has that name"
                                                           : ReasonText(back.error);
    const std::string left = LeftBehindText(back.left);
    return left.empty() ? why : why + ". " + left;
}

} // namespace

bool IsLeftReservation(int dirFd, const std::string& name) {
    std::string content;
    if (ReadSmallFile(dirFd, name, kReservationLimit, &content)) {
        return false;
    }
    auto owner = OwnerOfReservation(content);
    return IsReservationContent(content) && !(owner && StillInUse(*owner));
}

bool PutBackTemporaryNames(const CString& strFolder, const CString& strShownFolder,
                           const std::vector<std::string>& names) {
    OpenedFolder folder(strFolder.str());
    const int dirFd = folder.fd();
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
    folder.Close();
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
