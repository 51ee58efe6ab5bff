// The Windows side of platform/files/RoadSteps.h. MoveFileExW without MOVEFILE_REPLACE_EXISTING
// is one atomic step that refuses a taken name on every file system Windows renames on (NTFS,
// FAT, exFAT, SMB shares), so the road the program takes (Auto) never needs a fallback there.
// The fallback roads (a hard link then the removal of the old name; a reservation then a rename
// over it) exist for Linux file systems without a no-replace rename, and each would open a
// window the atomic rename does not have: on Windows they are refused (function_not_supported)
// with nothing touched, rather than carried as roads nothing takes.
#include "platform/files/RoadSteps.h"

#include "platform/files/windows/FolderHandle.h"
#include "platform/files/windows/NoReplaceRename.h"
#include "platform/files/windows/WideNames.h"

namespace tolvane {

RoadOutcome RenameByRoad(RoadKind kind, int dirFd, const std::string& token,
                         const std::string& from, const std::string& to, const RoadHooks& hooks) {
    // No mark is made on this road, so neither the token nor the hooks of the fallback steps
    // have anything to serve (the kernel's rename on Linux calls no hook either).
    (void)token;
    (void)hooks;
    if (kind != RoadKind::Auto) {
        return {std::make_error_code(std::errc::function_not_supported), {}};
    }
    Expected<std::wstring> fromPath = EntryPathIn(dirFd, from);
    if (!fromPath) {
        return {fromPath.error().code, {}};
    }
    Expected<std::wstring> toPath = EntryPathIn(dirFd, to);
    if (!toPath) {
        return {toPath.error().code, {}};
    }
    // The paths go back to WTF-8 only to be made extended again: the rename words its errors
    // with them, and every name round-trips.
    const Status status = RenameNoReplace(WideToWtf8(*fromPath), WideToWtf8(*toPath));
    return {status.code, {}};
}

} // namespace tolvane
