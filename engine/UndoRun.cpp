#include "engine/UndoRun.h"

#include "engine/JournalWords.h"
#include "engine/RenameDlg.h"
#include "engine/TemporaryNames.h"
#include "platform/MessageBox.h"
#include "platform/files/ErrorText.h"
#include "platform/files/FileIdentity.h"
#include "platform/files/OpenedFolder.h"
#include "platform/files/Process.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/TemporaryName.h"
#include "platform/shell/ShellRename.h"
#include "platform/window/WaitCursor.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>
#include <unordered_set>

namespace {

// Whether the entry was made after the given moment (nanoseconds since 1970): then it is not a
// file of a run that began then, whatever inode number the file system has given it again.
bool BornAfter(int fd, const std::string& name, std::int64_t moment) {
    tolvane::FileIdentity identity;
    if (tolvane::IdentityAt(fd, name, &identity) || identity.birthNs == 0) {
        return false; // the file system keeps no birth time: the inode has to do
    }
    return identity.birthNs > moment;
}

} // namespace

namespace tolvane::undo {

bool IsRunStillGoing(const journal::Run& run) {
    if (run.end != journal::End::None || run.pid == 0 ||
        static_cast<long>(run.pid) == ThisProcessId()) {
        return false;
    }
    // A number the system has given to another program since does not count.
    return IsProcessAlive(run.pid) && RunsThisProgram(run.pid);
}

namespace {

// The folder as it stands, read once: its names, the names of each inode, and the names in
// between of a change of case by the name they stand for.
struct FolderNow {
    std::unordered_set<std::string> names;
    std::unordered_map<std::uint64_t, std::vector<std::string>> byInode;
    std::unordered_map<std::string, std::string> temporaryOf;
    std::unordered_set<std::string> claimed; // names already given to a file of the journal

    explicit FolderNow(const FolderListing& listing) {
        for (int i = 0; i < listing.GetCount(); ++i) {
            const FolderEntry& entry = listing.GetEntry(i);
            if (IsDotEntry(entry) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                continue;
            }
            const std::string& name = entry.cFileName.str();
            names.insert(name);
            if (entry.nInode != 0) {
                byInode[entry.nInode].push_back(name);
            }
            if (std::optional<std::string> original = OriginalOfTemporaryName(name)) {
                temporaryOf.emplace(*original, name);
            }
        }
    }
    bool Has(const std::string& name) const { return names.count(name) != 0; }
    // Gives the name to one file only.
    bool Claim(const std::string& name) { return claimed.insert(name).second; }
    const std::vector<std::string>* NamesOf(std::uint64_t inode) const {
        auto it = byInode.find(inode);
        return it == byInode.end() ? nullptr : &it->second;
    }
};

// Whether the file is still under its old name (and, where inodes tell, is the same file).
bool StillUnderOldName(const FolderNow& now, const journal::Entry& entry) {
    if (!now.Has(entry.oldName)) {
        return false;
    }
    const std::vector<std::string>* pNames = entry.inode != 0 ? now.NamesOf(entry.inode) : nullptr;
    return entry.inode == 0 || now.byInode.empty() ||
           (pNames && std::find(pNames->begin(), pNames->end(), entry.oldName) != pNames->end());
}

// By inode: the file under whatever name it has now, and a second name left beside the old
// one by a rename that made its new link and stopped before removing the old name.
void LocateByInode(int fd, const journal::Run& run, const journal::Entry& entry, bool bShared,
                   FolderNow& now, Located& located) {
    const std::vector<std::string>* pNames = now.NamesOf(entry.inode);
    if (!pNames) {
        return; // gone
    }
    for (const std::string& name : *pNames) {
        if (name != entry.oldName && BornAfter(fd, name, run.startTime)) {
            continue; // the number is the same, the file is another
        }
        if (located.current.empty() && now.Claim(name)) {
            located.current = name;
        } else if (name != located.current && located.current == entry.oldName && !bShared &&
                   now.Claim(name)) {
            located.secondName = name;
        }
    }
}

// Without inodes: the name the run wanted, then a name in between.
void LocateByName(int fd, const journal::Run& run, const journal::Entry& entry, FolderNow& now,
                  Located& located) {
    if (now.Has(entry.wantedName) && !BornAfter(fd, entry.wantedName, run.startTime) &&
        now.Claim(entry.wantedName)) {
        located.current = entry.wantedName;
        return;
    }
    for (const std::string* pName : {&entry.oldName, &entry.wantedName}) {
        auto it = now.temporaryOf.find(*pName);
        if (it != now.temporaryOf.end() && now.Claim(it->second)) {
            located.current = it->second;
            return;
        }
    }
}

} // namespace

void Locate(const journal::Run& run, Survey* pSurvey) {
    Survey& survey = *pSurvey;
    survey.files.clear();
    survey.nElsewhere = 0;
    if (std::error_code error = survey.listing.Open(CString(run.folder))) {
        survey.why = "the folder " + run.folder + " cannot be read: " + ReasonText(error);
        return;
    }
    const int fd = survey.listing.GetDirFd();
    std::unordered_map<std::uint64_t, int> journaled; // files of the journal per inode
    for (const journal::Entry& entry : run.entries) {
        ++journaled[entry.inode];
    }
    const bool bInodes = std::any_of(run.entries.begin(), run.entries.end(),
                                     [](const journal::Entry& entry) { return entry.inode != 0; });
    FileIdentity folder;
    if (IdentityOf(fd, &folder) || folder.device != run.folderDevice ||
        (bInodes && folder.inode != run.folderInode)) {
        survey.why = "the folder " + run.folder + " is not the one that was renamed";
        return;
    }

    FolderNow now(survey.listing);
    survey.files.resize(run.entries.size());
    // Files still under their old name take theirs first, so that a name a later file wanted
    // is not taken from them.
    for (size_t i = 0; i < run.entries.size(); ++i) {
        const journal::Entry& entry = run.entries[i];
        survey.files[i].pEntry = &entry;
        if (StillUnderOldName(now, entry) && now.Claim(entry.oldName)) {
            survey.files[i].current = entry.oldName;
        }
    }
    for (Located& located : survey.files) {
        const journal::Entry& entry = *located.pEntry;
        if (entry.inode != 0 && !now.byInode.empty()) {
            LocateByInode(fd, run, entry, journaled[entry.inode] > 1, now, located);
        } else if (located.current.empty()) {
            LocateByName(fd, run, entry, now, located);
        }
        located.bTemporary = !located.current.empty() && located.current != entry.oldName &&
                             OriginalOfTemporaryName(located.current).has_value();
        if (!located.current.empty() && located.current != entry.oldName) {
            ++survey.nElsewhere;
        }
    }
    for (const journal::Entry& entry : run.entries) {
        if (now.Has(entry.wantedName) && now.claimed.count(entry.wantedName) == 0 &&
            IsLeftReservation(fd, entry.wantedName) && now.Claim(entry.wantedName)) {
            survey.reservations.push_back(entry.wantedName);
        }
    }
}

void DropLeftReservations(Survey* pSurvey) {
    for (const std::string& name : pSurvey->reservations) {
        RemoveEntry(pSurvey->listing.GetDirFd(), name);
    }
    pSurvey->reservations.clear();
}

} // namespace tolvane::undo

// --- The dialog's side -----------------------------------------------------------------------

namespace {

using tolvane::ShellRename;
using tolvane::ShellRenameFile;
using tolvane::undo::Located;
using tolvane::undo::Survey;
namespace journal = tolvane::journal;

// At most this many files are named in the closing box; the rest are counted.
constexpr size_t kNamedFailures = 20;

CString Number(size_t n) {
    return CString(std::to_string(n));
}

CString Files(size_t n) {
    return Number(n) + (n == 1 ? " file" : " files");
}

// Removes the name a rename cut short between its two steps left beside the one to keep.
void DropSecondName(int fd, const std::string& keep, const std::string& drop) {
    if (!drop.empty() && tolvane::SameFile(fd, keep, drop)) {
        tolvane::RemoveEntry(fd, drop);
    }
}

// Puts every file that has two names, or a name in between, under one name, without taking
// the run back: what the run meant for it.
void SettleInBetween(Survey& survey, const std::string& folder) {
    const int fd = survey.listing.GetDirFd();
    tolvane::RenameRoad road = tolvane::MakeRenameRoad(fd);
    for (Located& located : survey.files) {
        const journal::Entry& entry = *located.pEntry;
        if (!located.secondName.empty()) {
            // The new name was made; the old one goes, as the rename would have done.
            DropSecondName(fd, located.secondName, located.current);
            located.current = located.secondName;
            located.secondName.clear();
            ++survey.nElsewhere;
        } else if (located.bTemporary) {
            ShellRename op;
            op.pRoad = &road;
            op.strFolder = CString(folder);
            op.strFrom = CString(located.current);
            op.strTo = CString(entry.wantedName);
            ShellRenameFile(&op);
            located.current = op.strResultName.str();
            located.bTemporary = false;
        }
    }
}

struct Outcome {
    size_t nBack = 0;
    std::vector<std::string> failures;
    bool bCancelled = false;
};

// Renames every file found under another name back to its old one, with the run's rules: no
// name is ever replaced, and a failure shows the run's error box.
Outcome TakeBack(CRenameDlg& dlg, Survey& survey, const std::string& folder) {
    Outcome outcome;
    const int fd = survey.listing.GetDirFd();
    dlg.m_progress.SetRange(0, survey.nElsewhere);
    dlg.m_progress.SetPos(0);
    CWnd* pBar = dlg.GetDlgItem(IDC_PROGRESS);
    if (pBar && survey.nElsewhere > 0) {
        pBar->ShowWindow(SW_SHOW);
        pBar->UpdateWindow();
    }
    tolvane::RenameRoad road = tolvane::MakeRenameRoad(fd);
    ShellRename op;
    op.pRoad = &road;
    op.strFolder = CString(folder);
    for (Located& located : survey.files) {
        const journal::Entry& entry = *located.pEntry;
        if (located.current.empty()) {
            outcome.failures.push_back(entry.oldName + ": gone from the folder");
            continue;
        }
        if (located.current == entry.oldName) {
            DropSecondName(fd, entry.oldName, located.secondName);
            continue;
        }
        if (outcome.bCancelled) {
            outcome.failures.push_back(located.current + ": left as it is (Undo was cancelled)");
            continue;
        }
        dlg.m_progress.OffsetPos(1);
        // Taken by another file: a name that differs only in case may be the file itself, on
        // a file system that ignores case, which the rename tells apart.
        if (tolvane::HasEntry(fd, entry.oldName) &&
            CString(entry.oldName).CompareNoCase(CString(located.current)) != 0) {
            outcome.failures.push_back(located.current + ": its old name " + entry.oldName +
                                       " is taken now");
            continue;
        }
        op.strFrom = CString(located.current);
        op.strTo = CString(entry.oldName);
        ShellRenameFile(&op);
        if (op.bRenamed && op.strResultName.str() == entry.oldName) {
            ++outcome.nBack;
        } else if (op.bRenamed) {
            outcome.failures.push_back(located.current + ": its old name " + entry.oldName +
                                       " is taken now; it is named " + op.strResultName.str());
        } else {
            outcome.failures.push_back(located.current + ": could not be renamed");
        }
        outcome.bCancelled = op.bAnyOperationsAborted;
    }
    if (pBar) {
        pBar->ShowWindow(SW_HIDE);
    }
    return outcome;
}

void ShowOutcome(const Outcome& outcome, const std::string& folder) {
    CString strMessage = Files(outcome.nBack);
    strMessage +=
        outcome.nBack == 1 ? " got its old name back in " : " got their old names back in ";
    strMessage += CString(folder);
    strMessage += ".";
    if (!outcome.failures.empty()) {
        strMessage += outcome.failures.size() == 1 ? "\nThis one could not:" : "\nThese could not:";
        for (size_t i = 0; i < outcome.failures.size() && i < kNamedFailures; ++i) {
            strMessage += "\n";
            strMessage += CString(outcome.failures[i]);
        }
        if (outcome.failures.size() > kNamedFailures) {
            strMessage += "\n... and ";
            strMessage += Number(outcome.failures.size() - kNamedFailures);
            strMessage += " more.";
        }
    }
    AfxMessageBox(strMessage, MB_OK);
}

// Takes the run back and records that it was, unless the user stopped it half way.
void UndoSurveyed(CRenameDlg& dlg, Survey& survey, const journal::Run& run) {
    tolvane::undo::DropLeftReservations(&survey);
    Outcome outcome = TakeBack(dlg, survey, run.folder);
    // Cancelled in an error box: the rest can still be undone later.
    if (!outcome.bCancelled) {
        if (journal::Fault fault = journal::AppendUndone(
                journal::JournalPath(), static_cast<std::uint32_t>(outcome.nBack),
                static_cast<std::uint32_t>(outcome.failures.size()))) {
            // The files are back all the same; without the record Undo would be offered again,
            // and would find nothing left to do but what failed.
            outcome.failures.push_back(
                "(the journal could not record the undo: " + tolvane::JournalWhy(fault) + ")");
        }
    }
    ShowOutcome(outcome, run.folder);
}

// The journal, or nothing after telling the user why it cannot be used.
bool ReadUsableJournal(journal::ReadResult* pResult, bool bSayMissing) {
    const std::string path = tolvane::journal::JournalPath();
    *pResult = journal::Read(path);
    switch (pResult->status) {
    case journal::Status::Ok:
        return true;
    case journal::Status::Missing:
        if (bSayMissing) {
            AfxMessageBox("There is no rename to undo.", MB_OK);
        }
        return false;
    case journal::Status::Damaged: {
        // Put aside, so that it is told once; the bytes stay for whoever wants to look.
        std::string aside;
        const bool bAside = !journal::PutAside(path, &aside);
        CString strMessage = "The journal of the last rename, ";
        strMessage += CString(path);
        strMessage += ", cannot be used: ";
        strMessage += CString(tolvane::JournalWhy(pResult->fault));
        strMessage += bAside ? ". It was put aside as " + CString(aside) + "." : CString(".");
        strMessage += " The last rename cannot be undone.";
        AfxMessageBox(strMessage, MB_OK);
        return false;
    }
    case journal::Status::Foreign:
    case journal::Status::Unreadable: {
        CString strMessage = "The journal of the last rename, ";
        strMessage += CString(path);
        strMessage += ", is not used: ";
        strMessage += CString(tolvane::JournalWhy(pResult->fault));
        strMessage += ". The last rename cannot be undone.";
        AfxMessageBox(strMessage, MB_OK);
        return false;
    }
    }
    return false;
}

} // namespace

BOOL CRenameDlg::CanUndoLastRun() {
    journal::ReadResult result = journal::Read(journal::JournalPath());
    return result.status == journal::Status::Ok && !result.run.undone &&
                   !tolvane::undo::IsRunStillGoing(result.run)
               ? TRUE
               : FALSE;
}

void CRenameDlg::OnUndoLastRun() {
    journal::ReadResult result;
    if (!ReadUsableJournal(&result, true)) {
        UpdateUndoMenuEntry();
        return;
    }
    const journal::Run& run = result.run;
    if (run.undone) {
        AfxMessageBox("The last rename has been undone already.", MB_OK);
        UpdateUndoMenuEntry();
        return;
    }
    if (tolvane::undo::IsRunStillGoing(run)) {
        AfxMessageBox("The last rename is still going on in another window. Undo it when it has "
                      "ended.",
                      MB_OK);
        return;
    }
    CWaitCursor wait;
    Survey survey;
    tolvane::undo::Locate(run, &survey);
    if (!survey.usable()) {
        AfxMessageBox("The last rename cannot be undone: " + CString(survey.why) + ".", MB_OK);
        return;
    }
    CString strQuestion = "Undo the last rename in ";
    strQuestion += CString(run.folder);
    strQuestion += "?\n";
    strQuestion += Files(static_cast<size_t>(survey.nElsewhere));
    strQuestion +=
        survey.nElsewhere == 1 ? " gets its old name back." : " get their old names back.";
    if (AfxMessageBox(strQuestion, MB_YESNO) == IDNO) {
        return;
    }
    UndoSurveyed(*this, survey, run);
    UpdateUndoMenuEntry();
}

void CRenameDlg::RecoverInterruptedRun() {
    journal::ReadResult result;
    if (!ReadUsableJournal(&result, false)) {
        return;
    }
    const journal::Run& run = result.run;
    if (run.end != journal::End::None || run.undone || tolvane::undo::IsRunStillGoing(run)) {
        return;
    }
    CWaitCursor wait;
    Survey survey;
    tolvane::undo::Locate(run, &survey);
    if (!survey.usable()) {
        AfxMessageBox(
            "The last rename did not finish, and it cannot be undone: " + CString(survey.why) + ".",
            MB_OK);
        journal::AppendEnd(journal::JournalPath(), journal::End::CutShort, 0);
        return;
    }
    CString strQuestion = "The last rename did not finish: in ";
    strQuestion += CString(run.folder);
    strQuestion += ", ";
    strQuestion += Number(static_cast<size_t>(survey.nElsewhere));
    strQuestion += " of ";
    strQuestion += Files(run.total);
    strQuestion += " had been renamed when it stopped.\nUndo it, so that they get their old names "
                   "back?";
    if (AfxMessageBox(strQuestion, MB_YESNO) != IDNO) {
        UndoSurveyed(*this, survey, run);
        return;
    }
    // Kept for the Undo entry; every file is under one name now.
    tolvane::undo::DropLeftReservations(&survey);
    SettleInBetween(survey, run.folder);
    journal::AppendEnd(journal::JournalPath(), journal::End::CutShort,
                       static_cast<std::uint32_t>(survey.nElsewhere));
}
