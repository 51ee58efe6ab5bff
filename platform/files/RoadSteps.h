// The rename of one road (RenameRoad.h) as the system takes it: RoadSteps.cpp with POSIX calls
// relative to the open folder, windows/RoadSteps.cpp with Win32 calls on its entries' paths. What
// the road is and whose run it serves is the same on both systems (RenameRoad.cpp).
#pragma once

#include "platform/files/RenameRoad.h"

#include <string>

namespace tolvane {

// What a road hands to its steps: the test seams and the hook that names a reservation ahead.
struct RoadHooks {
    const RenameStepHook& hook;
    const RenameStepDoneHook& done;
    const MarkAheadHook& markAhead;
};

// Renames from to to inside the folder open as dirFd by the road of that kind, never replacing
// a name; token is the run's, which every mark the road leaves carries.
RoadOutcome RenameByRoad(RoadKind kind, int dirFd, const std::string& token,
                         const std::string& from, const std::string& to, const RoadHooks& hooks);

} // namespace tolvane
