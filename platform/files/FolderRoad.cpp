// The road on a folder the program opened by its path or listed: what stands on the folder's
// opening and its listing (FolderReader.h, FolderListing.h), kept apart from the road itself so
// that the road builds wherever those do not yet.
#include "platform/files/RenameRoad.h"

#include "platform/files/FolderCase.h"
#include "platform/files/FolderListing.h"
#include "platform/files/FolderReader.h"

#include <utility>

namespace tolvane {

RenameRoad RenameRoad::OnFolder(const CString& strFolder) {
    Expected<UniqueFd> folder = OpenFolder(strFolder.GetString());
    RenameRoad road = MakeRenameRoad(folder ? folder->get() : -1);
    if (folder) {
        road.m_ownedFolder = std::move(*folder);
    } else {
        road.m_openError = folder.error().code;
    }
    return road;
}

RenameRoad MakeRoadForFolder(const FolderListing& listing, std::string token) {
    return MakeRenameRoad(listing.GetDirFd(), RoadRun{std::move(token), ProbeFolderCase(listing)});
}

FolderCase ProbeFolderCase(const FolderListing& listing) {
    return ProbeFolderCase(
        listing.GetDirFd(), static_cast<std::size_t>(listing.GetCount()),
        [&listing](std::size_t i) { return listing.GetName(static_cast<int>(i)); });
}

} // namespace tolvane
