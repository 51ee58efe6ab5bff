// The plan of a run: every file the run is about to rename, in the order it renames them, with
// the name each one will get. It is worked out by the walk of the renaming pass itself, the
// renames played out on a picture of the folder with the same collision search, so that a run
// on a folder that nobody changes meanwhile gives exactly these names.
#pragma once

#include "engine/RunOptions.h"
#include "platform/MessageBox.h"
#include "platform/files/FolderCase.h"
#include "platform/files/FolderListing.h"
#include "platform/text/String.h"

#include <functional>
#include <optional>
#include <system_error>
#include <vector>

class QWidget;

namespace tolvane {

// Why a new name is what it is, where there is more to it than the naming options.
enum class PlanMark {
    None,     // the wanted name
    Taken,    // the wanted name is taken: a numbered name
    Same,     // the name stays as it is
    CaseOnly, // only the case of its letters changes
    Invalid,  // the new name is not a name a file can have: the rename will fail
    TooLong,  // the new name is too long for the folder: the rename will fail
    NoRoom,   // taken, and the extension leaves no room for a numbered name: will fail
    AllTaken, // taken, and so is every numbered name tried: will fail
};

// The words of the details' third column for a mark ("" for None).
const char* PlanMarkText(PlanMark mark);

struct PlanRow {
    CString strFrom; // the file's name now
    CString strTo;   // the name it will have (its own when the rename will fail)
    PlanMark mark;
};

struct RenamePlan {
    bool bRead = false; // false: the folder could not be read, and there are no rows
    FolderCase folderCase = FolderCase::Unknown;
    std::vector<PlanRow> rows;
};

// A folder as a plan reads it: its listing, taken whole, and its way with case, probed once, so
// that plans of other options can be played on it again without reading the folder afresh.
struct PlanFolder {
    FolderListing listing;
    FolderCase folderCase = FolderCase::Unknown;
};

// Lists the folder (with its separator) and probes its case; says why when it cannot be read.
std::error_code ReadPlanFolder(const CString& strFolder, PlanFolder& folder);

// The plan of a run with these options and the count of the counting pass, played on a folder
// as it was read. Renames nothing, reads nothing from the disk but the folder's name limit.
RenamePlan PlayRenamePlan(const PlanFolder& folder, const RunOptions& options, int nCount);

// Works out the plan of a run with these options on the folder (with its separator) and the
// count of the counting pass, as the run stands at its confirmation. Lists the folder afresh;
// renames nothing.
RenamePlan MakeRenamePlan(const RunOptions& options, const CString& strFolder, int nCount);

// The rows as the details show them: current name, new name, note.
std::vector<std::vector<CString>> PlanTable(const RenamePlan& plan);

// How the details of a plan are shown over the box that offers them (pOwner), returning when
// they are closed; makePlan works the plan out the first time it is called (a large folder takes
// a moment: the viewer shows the wait). The windows of the application set it when the form
// starts, so that the run itself needs none of them; until then the details are worked out and
// nothing is shown.
using PlanViewer =
    std::function<void(const std::function<const RenamePlan&()>& makePlan, QWidget* pOwner)>;
void SetPlanViewer(PlanViewer viewer);

// What the run's confirmation offers: the plan, worked out the first time it is asked for.
class PlanDetails {
public:
    PlanDetails(RunOptions options, const CString& strFolder, int nCount);
    PlanDetails(const PlanDetails&) = delete;
    PlanDetails& operator=(const PlanDetails&) = delete;

    const MessageBoxDetails* details() const { return &m_details; }
    const RenamePlan& plan();

private:
    RunOptions m_options;
    CString m_strFolder;
    int m_nCount;
    std::optional<RenamePlan> m_plan;
    MessageBoxDetails m_details;
};

} // namespace tolvane
