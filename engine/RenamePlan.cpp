#include "engine/RenamePlan.h"

#include "engine/RenamePass.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderListing.h"
#include "platform/files/OneFileRename.h"
#include "platform/files/TemporaryName.h"
#include "platform/files/journal/Token.h"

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

// The names of the folder as the run will find them, file after file, as the one-file rename
// asks after them: a rename is a move in this picture, refused where the name is taken, as the
// file system would refuse it. Where case does not count, a name is known by its folded key only,
// and the file's own name in another case is taken too, as a folder that ignores case answers.
class FolderPicture final : public RenameFolder {
public:
    FolderPicture(const FolderListing& listing, FolderCase folderCase)
        : m_case(folderCase), m_bIgnoresCase(folderCase == FolderCase::Insensitive),
          m_nameMax(FolderNameMax(listing.GetDirFd())) {
        m_names.reserve(static_cast<size_t>(listing.GetCount()));
        for (int i = 0; i < listing.GetCount(); ++i) {
            const FolderEntry& entry = listing.GetEntry(i);
            if (!IsDotEntry(entry)) {
                std::string folded;
                m_names.insert(Key(entry.cFileName.str(), folded));
            }
        }
    }
    std::error_code OpenError() const override { return {}; }
    RoadOutcome RenameNoReplace(const std::string& from, const std::string& to) override {
        if (to.size() > m_nameMax) {
            return {std::make_error_code(std::errc::filename_too_long), {}};
        }
        std::string foldedTo;
        const std::string& keyTo = Key(to, foldedTo);
        if (m_names.count(keyTo) != 0) {
            return {std::make_error_code(std::errc::file_exists), {}};
        }
        std::string foldedFrom;
        if (m_names.erase(Key(from, foldedFrom)) == 0) {
            return {std::make_error_code(std::errc::no_such_file_or_directory), {}};
        }
        m_names.insert(keyTo);
        return {};
    }
    std::error_code LookUp(const std::string& name) override {
        std::string folded;
        return m_names.count(Key(name, folded)) != 0
                   ? std::error_code()
                   : std::make_error_code(std::errc::no_such_file_or_directory);
    }
    bool SameEntry(const std::string& a, const std::string& b) override {
        std::string foldedA;
        std::string foldedB;
        const std::string& keyA = Key(a, foldedA);
        return keyA == Key(b, foldedB) && m_names.count(keyA) != 0;
    }
    // The picture knows a name by its key: one it holds under any spelling counts, as a folder
    // that cannot tell counts it.
    bool SpeltExactlyLikeIt(const std::string& name) override { return !LookUp(name); }
    size_t NameMax() override { return m_nameMax; }
    FolderCase Case() const override { return m_case; }
    // The run's temporary names, counted as the run counts them, with a token of a token's
    // length: the picture makes none, but a name too long for the folder must be too long here.
    std::string NextTemporaryName(const std::string& from) override {
        return MakeTemporaryName(from, m_token, ++m_nTemporary);
    }

private:
    // The name itself where case counts, else its folded form, made in folded.
    const std::string& Key(const std::string& name, std::string& folded) const {
        return m_bIgnoresCase ? (folded = AsciiFolded(name)) : name;
    }
    FolderCase m_case;
    bool m_bIgnoresCase;
    size_t m_nameMax;
    std::unordered_set<std::string> m_names;
    const std::string m_token = std::string(2 * journal::kTokenBytes, '0');
    unsigned long m_nTemporary = 0;
};

// The mark of a rename that will fail. The picture refuses only names that are taken, or too
// long for the folder or for the step in between of a change of case.
PlanMark FailureMark(const RenameOutcome& outcome) {
    if (outcome.way == RenameWay::BadName) {
        return PlanMark::Invalid;
    }
    if (outcome.way != RenameWay::Numbered) {
        return PlanMark::TooLong;
    }
    const bool bNoRoom = outcome.error == std::errc::filename_too_long && outcome.tried.empty();
    return bNoRoom ? PlanMark::NoRoom : PlanMark::AllTaken;
}

PlanMark SuccessMark(const std::string& from, const RenameOutcome& outcome) {
    if (outcome.name == from) {
        return PlanMark::Same; // also a file that already carries its numbered name
    }
    if (outcome.way == RenameWay::Numbered) {
        return PlanMark::Taken;
    }
    return CString(from).CompareNoCase(CString(outcome.name)) == 0 ? PlanMark::CaseOnly
                                                                   : PlanMark::None;
}

// What the one-file rename will do with the file: its own decisions, played on the picture.
PlanRow PlayRename(const std::string& from, const std::string& wanted, FolderPicture& picture,
                   CollisionMemo& memo) {
    RenameOutcome outcome = RenameOneFile(picture, from, wanted, &memo);
    if (outcome.error) {
        return PlanRow{CString(from), CString(from), FailureMark(outcome)};
    }
    const PlanMark mark = SuccessMark(from, outcome);
    return PlanRow{CString(from), CString(std::move(outcome.name)), mark};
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

std::error_code ReadPlanFolder(const CString& strFolder, PlanFolder& folder) {
    if (std::error_code error = folder.listing.Open(strFolder)) {
        return error;
    }
    folder.folderCase = FolderCaseOf(folder.listing);
    return {};
}

RenamePlan PlayRenamePlan(const PlanFolder& folder, const RunOptions& options, int nCount) {
    RenamePlan plan;
    plan.bRead = true;
    plan.folderCase = folder.folderCase;
    // A folder whose way with case cannot be told is taken to tell case apart. That is a folder
    // whose names cannot be looked up (its renames fail as well), or one without an ASCII letter
    // in any name: there no entry and no other file's new name can take a wanted name through
    // the case of ASCII letters (new names differ in their current names, which have none).
    FolderPicture picture(folder.listing, plan.folderCase);
    CollisionMemo memo;
    plan.rows.reserve(static_cast<size_t>(nCount));

    ForEachFileToRename(
        folder.listing, options, nCount, plan.folderCase, [] {},
        [&](const FileToRename& file) {
            plan.rows.push_back(
                PlayRename(file.entry.cFileName.str(), file.strTo.str(), picture, memo));
            return true;
        });
    return plan;
}

RenamePlan MakeRenamePlan(const RunOptions& options, const CString& strFolder, int nCount) {
    PlanFolder folder;
    if (ReadPlanFolder(strFolder, folder)) {
        return RenamePlan{};
    }
    return PlayRenamePlan(folder, options, nCount);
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
        if (const PlanViewer& viewer = Viewer()) {
            viewer([this]() -> const RenamePlan& { return plan(); }, pBox);
        } else {
            plan();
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
