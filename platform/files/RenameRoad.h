// The road by which a rename in one open folder avoids replacing an existing name, and the real
// folder that the one-file rename (OneFileRename.h) works on.
#pragma once

#include "platform/files/RenameFolder.h"
#include "platform/files/UniqueFd.h"
#include "platform/text/String.h"

#include <functional>
#include <string>
#include <system_error>

namespace tolvane {

class FolderListing;

// Auto asks the kernel for a rename that refuses to replace (renameat2 with RENAME_NOREPLACE)
// and, on a file system that does not offer it, falls back to LinkThenUnlink, and where hard
// links are refused too, to CheckThenRename. The others are that fallback taken at once, so that
// tests can run each road on a real folder. On Windows, Auto is MoveFileExW without
// MOVEFILE_REPLACE_EXISTING, which refuses a taken name on every file system there, and the
// fallbacks are refused (function_not_supported) with nothing touched (windows/RoadSteps.cpp).
enum class RoadKind {
    Auto,
    LinkThenUnlink, // hard link under the new name, then remove the old one: never replaces; a
                    // kill between the two leaves the file under both names
    CheckThenRename // reserve the new name with a file of our own (O_EXCL), then rename over it
                    // while it is still ours; a kill in between leaves that file
};

// The steps of the roads other than the kernel's no-replace rename.
enum class RenameStep {
    Link,                  // linkat: the file under its new name as well
    UnlinkOld,             // unlinkat of the old name, once the link is there
    UnlinkNew,             // unlinkat of the new name again, when the old one would not go
    Reserve,               // openat(O_CREAT | O_EXCL) of a file of our own under the new name
    RenameOverReservation, // renameat over that reservation, once it is seen to be still ours
    RemoveReservation,     // unlinkat of the reservation, when the rename failed
};

// Test seam: called before each of those steps with the folder and the name the step makes or
// removes. It may act on the folder itself (a racing program) and returns an empty code to let
// the step run, or the error that the step then fails with.
using RenameStepHook =
    std::function<std::error_code(RenameStep step, int dirFd, const std::string& name)>;

// Test seam: called after each of those steps that ran, with what it returned, before anything
// else is done: the moment between one step and the next (a reservation made and its line not
// yet written, say), which a test that stops the process there must be able to reach.
using RenameStepDoneHook = std::function<void(RenameStep step, int dirFd, const std::string& name,
                                              std::error_code result)>;

// Called by the reservation road right before it tries to make a reservation under name: the
// journal of the run names it there before it exists, so that what a kill leaves under it (a file
// whose line was never written) is known for the run's own. The name may turn out to be taken;
// the journal's record says when it was written, and a file older than that is not the run's.
// Not called for a temporary name of the run's token, which says whose it is by itself.
using MarkAheadHook = std::function<void(const std::string& name)>;

// What a road serves: the run whose token every mark it leaves carries (a temporary name, a
// reservation; see TemporaryName.h), in a folder whose way with case the plan decided.
struct RoadRun {
    std::string token;                           // empty: the road makes a fresh one of its own
    FolderCase folderCase = FolderCase::Unknown; // Unknown: the road asks the folder per file
};

class RenameRoad final : public RenameFolder {
public:
    // The road of that kind in the folder open as dirFd, which stays the caller's, for the run.
    RenameRoad(int dirFd, RoadKind kind, RenameStepHook hook = {}, RoadRun run = {});
    // The program's own road (MakeRenameRoad) on a folder opened by its path as typed ("" is
    // the current folder), closed with the road. A folder that cannot be opened makes a road
    // that renames nothing and says why (OpenError).
    static RenameRoad OnFolder(const CString& strFolder);
    ~RenameRoad() override;
    RenameRoad(RenameRoad&& other) noexcept;
    RenameRoad& operator=(RenameRoad&&) = delete;
    RenameRoad(const RenameRoad&) = delete;
    RenameRoad& operator=(const RenameRoad&) = delete;

    int DirFd() const { return m_fd; }
    RoadKind Kind() const { return m_kind; }
    // The hook called after each step (the seam above); empty: none.
    void SetStepDoneHook(RenameStepDoneHook hook) { m_done = std::move(hook); }
    // The hook called ahead of each reservation (the seam above); empty: none.
    void SetMarkAheadHook(MarkAheadHook hook) { m_markAhead = std::move(hook); }
    // The token of the run the road serves, which its marks carry (empty only when the system
    // gave no random bytes for a fresh one: then the road makes no mark at all).
    const std::string& token() const { return m_token; }

    std::error_code OpenError() const override;
    // Renames from to to inside the folder by this road, never replacing a name, with no box and
    // no numbered name.
    RoadOutcome RenameNoReplace(const std::string& from, const std::string& to) override;
    std::error_code LookUp(const std::string& name) override;
    bool SameEntry(const std::string& a, const std::string& b) override;
    bool SpeltExactlyLikeIt(const std::string& name) override;
    size_t NameMax() override;
    FolderCase Case() const override { return m_case; }
    std::string NextTemporaryName(const std::string& from) override;

private:
    friend RenameRoad MakeRenameRoad(int dirFd, RoadRun run);
    void Serve(RoadRun run);

    int m_fd;
    UniqueFd m_ownedFolder; // the folder OnFolder opened, closed with the road
    std::error_code m_openError;
    RoadKind m_kind;
    RenameStepHook m_hook;
    RenameStepDoneHook m_done;
    MarkAheadHook m_markAhead;
    std::string m_token;
    FolderCase m_case = FolderCase::Unknown;
    unsigned long m_nTemporary = 0; // temporary names made so far
};

// How the program chooses the road in a folder: RoadKind::Auto, without a hook, for the run.
RenameRoad MakeRenameRoad(int dirFd, RoadRun run = {});

// The road of a run in the listed folder, its case decided by the plan's own probe
// (ProbeFolderCase over the names the listing holds: the folder is not read again), once,
// before the first rename. An empty token: a fresh one.
RenameRoad MakeRoadForFolder(const FolderListing& listing, std::string token);

// Test seam for suites that drive the whole dialog and so cannot hand a road to the run: while a
// factory is set, MakeRenameRoad (and with it every rename of the program) takes the road it
// makes, which then serves the run MakeRenameRoad was asked for (its token, where one was given,
// and its folder's case). An empty function restores the program's own choice.
using RenameRoadFactory = std::function<RenameRoad(int dirFd)>;
void SetRenameRoadFactory(RenameRoadFactory factory);

} // namespace tolvane
