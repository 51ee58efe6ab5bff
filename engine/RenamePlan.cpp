#include "engine/RenamePlan.h"

#include "engine/RenamePass.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderListing.h"
#include "platform/window/WaitCursor.h"

#include <cerrno>
#include <unordered_set>
#include <utility>

namespace tolvane {

namespace {

struct MarkText {
    PlanMark mark;
    const char* pszText;
};

const MarkText kMarkTexts[] = {
    {PlanMark::None, ""},
    {PlanMark::Taken, "The name is taken"},
    {PlanMark::Same, "Stays as it is"},
    {PlanMark::CaseOnly, "Only the case changes"},
    {PlanMark::Invalid, "Cannot be renamed: not a valid file name"},
    {PlanMark::TooLong, "Cannot be renamed: the name is too long"},
    {PlanMark::NoRoom,
     "Cannot be renamed: the name is taken, and the extension leaves no room for a number"},
    {PlanMark::AllTaken, "Cannot be renamed: the name and its numbered names are taken"},
};

// The names of the folder as the run will find them, file after file: a rename is a move in
// this picture, refused where the name is taken, as the file system would refuse it.
class FolderPicture {
public:
    FolderPicture(const FolderListing& listing, bool bIgnoresCase) : m_bIgnoresCase(bIgnoresCase) {
        m_names.reserve(static_cast<size_t>(listing.GetCount()));
        for (int i = 0; i < listing.GetCount(); ++i) {
            const FolderEntry& entry = listing.GetEntry(i);
            if (!IsDotEntry(entry)) {
                m_names.insert(Key(entry.cFileName.str()));
            }
        }
    }
    int Rename(const std::string& from, const std::string& to) {
        std::string foldedTo;
        std::string foldedFrom;
        const std::string& keyTo = m_bIgnoresCase ? (foldedTo = AsciiFolded(to)) : to;
        const std::string& keyFrom = m_bIgnoresCase ? (foldedFrom = AsciiFolded(from)) : from;
        // Where case does not count, the file's own name in another case is no obstacle.
        if (keyTo != keyFrom && m_names.count(keyTo) != 0) {
            return EEXIST;
        }
        m_names.erase(keyFrom);
        m_names.insert(keyTo);
        return 0;
    }

private:
    std::string Key(const std::string& name) const {
        return m_bIgnoresCase ? AsciiFolded(name) : name;
    }
    bool m_bIgnoresCase;
    std::unordered_set<std::string> m_names;
};

// What the one-file rename will do with the file, in the order it decides it.
PlanRow PlayRename(const std::string& from, const std::string& wanted, size_t nameMax,
                   FolderPicture& picture, CollisionMemo& memo) {
    const std::string to = StoredName(wanted);
    auto row = [&](const std::string& name, PlanMark mark) {
        return PlanRow{CString(from), CString(name), mark};
    };
    if (!IsPlainName(from) || !IsPlainName(to)) {
        return row(from, PlanMark::Invalid);
    }
    if (from == to) {
        return row(from, PlanMark::Same);
    }
    if (to.size() > nameMax) {
        return row(from, PlanMark::TooLong);
    }
    if (picture.Rename(from, to) == 0) {
        memo.Vacated(from);
        bool bCaseOnly = CString(from).CompareNoCase(CString(to)) == 0;
        return row(to, bCaseOnly ? PlanMark::CaseOnly : PlanMark::None);
    }
    CollisionResult found =
        FindCollisionName(from, to, nameMax, &memo, [&](const std::string& candidate) {
            return picture.Rename(from, candidate);
        });
    if (found.err == 0) {
        if (found.name == from) {
            return row(from, PlanMark::Same); // it already carries its numbered name
        }
        memo.Vacated(from);
        return row(found.name, PlanMark::Taken);
    }
    return row(from, found.err == ENAMETOOLONG ? PlanMark::NoRoom : PlanMark::AllTaken);
}

// How the details are shown; the application's windows set it.
PlanViewer& Viewer() {
    static PlanViewer viewer;
    return viewer;
}

} // namespace

const char* PlanMarkText(PlanMark mark) {
    for (const MarkText& entry : kMarkTexts) {
        if (entry.mark == mark) {
            return entry.pszText;
        }
    }
    return "";
}

void SetPlanViewer(PlanViewer viewer) {
    Viewer() = std::move(viewer);
}

RenamePlan MakeRenamePlan(const RunOptions& options, const CString& strFolder, int nCount) {
    RenamePlan plan;
    FolderListing listing;
    if (!listing.Open(strFolder)) {
        return plan;
    }
    plan.bRead = true;
    plan.folderCase = FolderCaseOf(listing);
    // A folder whose way with case cannot be told is taken to tell case apart. That is a folder
    // whose names cannot be looked up (its renames fail as well), or one without an ASCII letter
    // in any name: there no entry and no other file's new name can take a wanted name through
    // the case of ASCII letters (new names differ in their current names, which have none).
    FolderPicture picture(listing, plan.folderCase == FolderCase::Insensitive);
    CollisionMemo memo;
    const size_t nameMax = FolderNameMax(listing.GetDirFd());
    plan.rows.reserve(static_cast<size_t>(nCount));

    ForEachFileToRename(
        listing, options, nCount, [] {},
        [&](const FileToRename& file) {
            plan.rows.push_back(
                PlayRename(file.entry.cFileName.str(), file.strTo.str(), nameMax, picture, memo));
            return true;
        });
    return plan;
}

std::vector<std::vector<CString>> PlanTable(const RenamePlan& plan) {
    std::vector<std::vector<CString>> table;
    table.reserve(plan.rows.size());
    for (const PlanRow& row : plan.rows) {
        table.push_back({row.strFrom, row.strTo, CString(PlanMarkText(row.mark))});
    }
    return table;
}

PlanDetails::PlanDetails(RunOptions options, const CString& strFolder, int nCount)
    : m_options(std::move(options)), m_strFolder(strFolder), m_nCount(nCount) {
    m_details.strButton = "Show Details...";
    m_details.show = [this](QWidget* pBox) {
        {
            CWaitCursor wait; // a large folder takes a moment to list and play out
            plan();
        }
        if (const PlanViewer& viewer = Viewer()) {
            viewer(plan(), pBox);
        }
    };
    m_details.table = [this] { return PlanTable(plan()); };
}

const RenamePlan& PlanDetails::plan() {
    if (!m_plan) {
        m_plan = MakeRenamePlan(m_options, m_strFolder, m_nCount);
    }
    return *m_plan;
}

} // namespace tolvane
