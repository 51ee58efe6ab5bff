#include "engine/TemporaryNames.h"

#include "platform/MessageBox.h"
#include "platform/files/FolderListing.h"
#include "platform/files/ShellRename.h"
#include "platform/files/TemporaryName.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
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

std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

// Why a file keeps its temporary name, or empty when it got its own name back.
std::string PutBack(int dirFd, const std::string& name) {
    const std::string original = OriginalOfTemporaryName(name).value_or(std::string());
    const long pid = OwnerOfTemporaryName(name).value_or(0);
    if (StillInUse(pid)) {
        return "a rename run (process " + std::to_string(pid) + ") may still be working on it";
    }
    std::string left;
    int err = RenameNoReplaceAt(dirFd, name, original, &left);
    if (err == 0) {
        return {};
    }
    std::string why = err == EEXIST
                          ? "another file has that name"
                          : std::string(::strerrordesc_np(err) ? ::strerrordesc_np(err) : "error");
    return left.empty() ? why : why + ". " + left;
}

} // namespace

bool IsLeftUnderTemporaryName(const FOLDER_ENTRY& entry) {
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
    bool bAnyBack = false;
    std::vector<std::string> sorted = names; // the box lists them in a steady order
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> kept;
    for (const std::string& name : sorted) {
        std::string why = PutBack(dirFd, name);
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
