// The folder as the one-file rename sees it: the few questions it asks and the one change it
// makes. The real folder (RenameRoad.h) answers them with system calls; the plan of a run answers
// them from its picture of the folder, so that it plays the very decisions the run will take.
#pragma once

#include "platform/files/FolderCase.h"

#include <cstddef>
#include <string>
#include <system_error>

namespace tolvane {

// What a failed step of a rename could not undo, so that the folder holds more than the file
// under one of its names.
enum class LeftBehind {
    Nothing,
    TwoNames,    // the file could be taken off neither name: it is under name and secondName
    Reservation, // the file of our own that held the new name stays under name
};

struct Leftover {
    LeftBehind what = LeftBehind::Nothing;
    std::string name;
    std::string secondName;

    explicit operator bool() const { return what != LeftBehind::Nothing; }
};

// What a rename that never replaces a name did. A failed one either leaves the folder as it
// found it, or says in left what it could not undo; only then is the file anywhere but under its
// old name.
struct RoadOutcome {
    std::error_code error;
    Leftover left;
};

class RenameFolder {
public:
    virtual ~RenameFolder() = default;

    // Why nothing can be renamed in the folder at all (it could not be opened); empty when it
    // can.
    virtual std::error_code OpenError() const = 0;
    // Renames from to to, never replacing an existing name: file_exists when to is taken, on a
    // folder that ignores case also by the file itself under another case.
    virtual RoadOutcome RenameNoReplace(const std::string& from, const std::string& to) = 0;
    // Empty when an entry answers to the name (on a folder that ignores case, under any case);
    // else why not.
    virtual std::error_code LookUp(const std::string& name) = 0;
    // Whether both names are one entry of the folder.
    virtual bool SameEntry(const std::string& a, const std::string& b) = 0;
    // Whether an entry is spelt exactly like name, byte for byte; true when it cannot tell.
    virtual bool SpeltExactlyLikeIt(const std::string& name) = 0;
    // The longest name, in bytes, the folder takes.
    virtual size_t NameMax() = 0;
    // Whether the folder tells case apart, as the plan decided it once for the run: a change of
    // case alone takes the road that answer calls for, with no look-up per file of its own
    // (only where it is Unknown is the folder asked, file by file).
    virtual FolderCase Case() const = 0;
    // The next temporary name for the file under from, for a change of case through a step in
    // between (TemporaryName.h): the run's token, and a count of the run's own. Empty when no
    // such name can be made (the run has no token): then no step is taken.
    virtual std::string NextTemporaryName(const std::string& from) = 0;
};

} // namespace tolvane
