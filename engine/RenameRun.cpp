#include "engine/RenameDlg.h"

#include "engine/JournalWords.h"
#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RenamePass.h"
#include "engine/RenamePlan.h"
#include "engine/RunChecks.h"
#include "engine/RunJournal.h"
#include "engine/RunOptions.h"
#include "engine/RunWords.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/CollisionNames.h"
#include "platform/files/FolderListing.h"
#include "platform/window/Accessibility.h"
#include "platform/window/RunInputGuard.h"
#include "platform/window/WaitCursor.h"

#include <cctype>
#include <chrono>
#include <optional>

namespace {

constexpr char kSeparator = '/';

void HideProgressBar(CWnd& dlg) {
    if (CWnd* pBar = dlg.GetDlgItem(IDC_PROGRESS)) {
        pBar->ShowWindow(SW_HIDE);
    }
}

// The fields a run leaves set, as the form and the next run know them: the pieces as the names
// carry them (once a file had its name made), the next number and the current name of the last
// file the walk came to, or, after a cancel or a stop, of the last file tried, as if no rename
// had been held back behind it. A run stopped before its first rename keeps the number it would
// have started with.
void KeepFieldsOfWalk(CRenameDlg& dlg, const tolvane::RunOptions& options,
                      const tolvane::FolderListing& listing, const tolvane::WalkEnd& walk,
                      const tolvane::JournaledPass& pass) {
    const std::optional<tolvane::JournaledPass::CancelledRename>& cancelled = pass.Cancelled();
    const bool bNoneTried = pass.Stopped() && !cancelled;
    CString strExtension;
    int nBaseLength = 0;
    if (walk.nLast >= 0) {
        dlg.m_strPrefix = options.strPrefix;
        dlg.m_strSuffix = options.strSuffix;
    }
    if (walk.nLast >= 0 && !bNoneTried) {
        dlg.m_nNextNumber = options.nStartNumber + walk.nVisited;
        const CString strName(listing.GetName(walk.nLast));
        tolvane::SplitExtension(strName, strExtension, nBaseLength);
        dlg.m_strCurrentName = tolvane::CurrentNameAsUsed(options, strName.Left(nBaseLength));
    }
    if (cancelled) {
        dlg.m_nNextNumber = cancelled->nNumber + 1;
        tolvane::SplitExtension(cancelled->strName, strExtension, nBaseLength);
        dlg.m_strCurrentName = cancelled->strName.Left(nBaseLength);
    }
}

// The run as the user follows it, from its listing to its end: the bar; once it has lasted a
// moment, the count and the time left in the window's title and in the bar's value; and Esc or
// the close box, which ask whether to stop. The input of the run's time is taken by the guard,
// so that nothing pressed meanwhile acts in the middle of the run or after it.
class RunWatch {
public:
    RunWatch(CRenameDlg& dlg, int nCount)
        : m_dlg(dlg), m_nCount(nCount), m_guard(dlg), m_start(Clock::now()) {
        dlg.GetWindowText(m_strCaption);
        m_guard.OnEachTurn([this] { ShowProgress(); });
    }
    ~RunWatch() { End(); }
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    void Follow(const tolvane::JournaledPass& pass) { m_pPass = &pass; }

    // Moves the bar on by nSteps (0: gives it its turn); false when the user asked to stop and
    // answered Yes.
    bool Advance(int nSteps) {
        m_dlg.m_progress.OffsetPos(nSteps);
        return !m_guard.TakeStopRequest() || !AskToStop();
    }

    // The title is the dialog's caption again, however the run ended.
    void End() {
        m_guard.OnEachTurn({});
        if (!m_strShown.IsEmpty()) {
            m_dlg.SetWindowText(m_strCaption);
            tolvane::SetProgressWords(m_dlg.m_progress, CString());
            m_strShown.Empty();
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    // The words change at a pace a person can read, and a screen reader need not follow more.
    static constexpr std::chrono::milliseconds kWordsInterval{500};

    bool AskToStop() {
        const tolvane::RunInputGuard::Asking asking(m_guard);
        const int nNamed = m_pPass ? m_pPass->Named() : 0;
        return AfxMessageBox(tolvane::StopQuestionText(nNamed, m_nCount), MB_YESNO) == IDYES;
    }

    void ShowProgress() {
        const Clock::time_point now = Clock::now();
        if (!m_strShown.IsEmpty() && now - m_shownAt < kWordsInterval) {
            return;
        }
        const CString strWords =
            tolvane::RunProgressText(m_pPass ? m_pPass->Attempted() : 0, m_nCount, now - m_start);
        if (strWords.IsEmpty() || strWords == m_strShown) {
            return;
        }
        m_dlg.SetWindowText(strWords);
        tolvane::SetProgressWords(m_dlg.m_progress, strWords);
        m_strShown = strWords;
        m_shownAt = now;
    }

    CRenameDlg& m_dlg;
    const int m_nCount;
    tolvane::RunInputGuard m_guard;
    const Clock::time_point m_start;
    const tolvane::JournaledPass* m_pPass = nullptr;
    CString m_strCaption;
    CString m_strShown; // the words the title shows now; empty: the caption
    Clock::time_point m_shownAt;
};

} // namespace

int CRenameDlg::CountQualifyingFiles(const CString& strFolder,
                                     const std::vector<std::string>& journaledTokens) {
    // Counting needs no order and no list: the entries are tested as they are read. It changes
    // nothing in the folder: before Yes, nothing may.
    const tolvane::RunOptions options = tolvane::OptionsForRun(*this, journaledTokens);
    int nCount = 0;
    CString strExtension;
    int nBaseLength = 0;
    std::error_code error =
        tolvane::FolderListing::ForEachEntry(strFolder, [&](const tolvane::FolderEntry& entry) {
            if (tolvane::RoleOfEntry(options, entry) == tolvane::EntryRole::File) {
                SplitExtension(entry.cFileName, strExtension, nBaseLength);
                nCount += tolvane::IsInScope(options, strExtension) ? 1 : 0;
            }
        });
    return error ? -1 : nCount;
}

bool CRenameDlg::RenameQualifyingFiles(const CString& strFolder, int nCount,
                                       const tolvane::RunStart& run) {
    // The listing is taken whole before the first rename, so that a file renamed here cannot
    // come up again and another be left out. The renames are made inside the folder that was
    // opened, whatever happens to its path meanwhile.
    RunWatch watch(*this, nCount);
    tolvane::FolderListing listing;
    // A folder of many thousand files takes a while to read and sort; the bar is kept painted
    // meanwhile (a step of 0 only gives it its turn to be drawn).
    if (listing.Open(strFolder, [this] { m_progress.OffsetPos(0); })) {
        watch.End();
        HideProgressBar(*this);
        AfxMessageBox("The folder can no longer be read. No file was renamed.", MB_OK);
        return false;
    }
    const tolvane::RunOptions options = tolvane::OptionsForRun(*this, run.JournaledTokens());
    // Each rename waits until its batch is in the journal of the run, which records how the
    // folder takes case, as the plan decides it.
    const tolvane::FolderCase folderCase = tolvane::FolderCaseOf(listing);
    const tolvane::RunOrder order = tolvane::OrderOfRun(listing, options, nCount, folderCase);
    tolvane::JournaledPass pass(listing, m_strFolder, nCount, run, folderCase,
                                tolvane::ListingIndicesInOrder(order),
                                [&watch](int nSteps) { return watch.Advance(nSteps); });
    watch.Follow(pass);
    const tolvane::WalkEnd walk = tolvane::ForEachFileToRename(
        listing, options, order, [&pass] { pass.Step(); },
        [&pass](const tolvane::FileToRename& file) {
            return pass.Rename(file.nIndex, file.strTo, file.nNumber);
        });
    const bool bEnded = !walk.bStopped && pass.Finish();
    watch.End();
    KeepFieldsOfWalk(*this, options, listing, walk, pass);
    if (!bEnded) {
        AfxMessageBox("Aborted!", MB_OK);
        HideProgressBar(*this);
    }
    if (const std::optional<bool> bCanUndo = pass.CanUndo()) {
        UpdateUndoMenuEntry(*bCanUndo ? TRUE : FALSE);
    }
    return bEnded;
}

// Steps 1 and the refusals of typed pieces: false, after telling the user, when the options
// cannot give a useful or a safe name.
bool CRenameDlg::CheckRenameOptions() {
    const CString strRefusal = tolvane::RefusalOfOptions(*this);
    if (!strRefusal.IsEmpty()) {
        AfxMessageBox(strRefusal, MB_OK);
        return false;
    }
    return true;
}

// Steps 5 to 7: the number of files the run will rename, or 0 when there is nothing to do
// (the user has been told why). The drive rule may switch the scope to listed extensions.
int CRenameDlg::CountFilesForRun(const CString& strFolder,
                                 const std::vector<std::string>& journaledTokens) {
    // 5. Counting pass.
    int nCount = CountQualifyingFiles(strFolder, journaledTokens);
    if (nCount < 0) {
        AfxMessageBox(tolvane::kFolderNotValidText, MB_OK);
        return 0;
    }

    // 6. Nothing to rename.
    if (nCount < 1) {
        AfxMessageBox(tolvane::NoFilesTextFor(m_nFileScope), MB_OK);
        return 0;
    }

    // 7. Never all files of a whole drive.
    if (m_nFileScope == 0 && tolvane::IsDrivePath(strFolder)) {
        AfxMessageBox(tolvane::kDriveAllFilesText, MB_OK);
        SwitchToListedExtensions();
        // The count of all files says nothing about the listed ones: count those.
        nCount = CountQualifyingFiles(strFolder, journaledTokens);
        if (nCount < 0) {
            AfxMessageBox(tolvane::kFolderNotValidText, MB_OK);
            return 0;
        }
        if (nCount < 1) {
            AfxMessageBox(tolvane::kNoSelectedFilesText, MB_OK);
            return 0;
        }
    }
    return nCount;
}

// The drive rule's change of scope, shown on the form as the run now uses it.
void CRenameDlg::SwitchToListedExtensions() {
    m_nFileScope = 1;
    if (auto* pAll = static_cast<CButton*>(GetDlgItem(IDC_ALL_FILES))) {
        pAll->SetCheck(0);
    }
    if (auto* pListed = static_cast<CButton*>(GetDlgItem(IDC_LISTED_EXTENSIONS))) {
        pListed->SetCheck(1);
    }
    for (int nID : {IDC_EXTENSIONS, IDC_REMOVE_EXT, IDC_ADD_EXT}) {
        if (CWnd* pControl = GetDlgItem(nID)) {
            pControl->ShowWindow(SW_SHOW);
        }
    }
}

// Step 10: the question, from the count, the folder and the summary of step 9.
CString CRenameDlg::BuildConfirmationText(int nCount, const CString& strSummary) {
    CString strMessage = "Total files to rename: ";
    strMessage += CString(std::to_string(nCount));
    strMessage += "    Folder: ";
    strMessage += m_strFolder;
    strMessage += "     New name format: ";
    strMessage += strSummary;
    strMessage += "\n";
    if (m_bNameUpper != 0 || m_bNameLower != 0 || m_bExtLower != 0 || m_bExtUpper != 0) {
        strMessage += "with case change.\n";
    }
    if (m_bChangeExt != 0) {
        strMessage += "All extensions will be changed to: ' ";
        strMessage += m_strNewExtDotted;
        strMessage += " '\n";
    }
    strMessage += "       Begin renaming?";
    return strMessage;
}

// Step 11: the bar, empty, drawn at once: the pass does not return to the event loop until it
// ends.
void CRenameDlg::ShowProgressBar(int nCount) {
    m_progress.SetRange(0, nCount);
    m_progress.SetPos(0);
    if (CWnd* pBar = GetDlgItem(IDC_PROGRESS)) {
        pBar->ShowWindow(SW_SHOW);
        pBar->UpdateWindow();
    }
}

bool CRenameDlg::CheckRunCanStart(const tolvane::RunStart& run) {
    if (run.Token().empty()) {
        AfxMessageBox(tolvane::kNoTokenText, MB_OK);
        return false;
    }
    if (run.IsBusy()) {
        AfxMessageBox(tolvane::kBusyText, MB_OK);
        return false;
    }
    return true;
}

bool CRenameDlg::ConfirmRun(const CString& strFolder, int nCount, const tolvane::RunStart& run) {
    // 9. Summary; 10. Confirmation. The box offers the plan; it is worked out only when the
    // user asks to see it.
    const CString strSummary = BuildNameFormatSummary();
    tolvane::PlanDetails plan(tolvane::OptionsForRun(*this, run.JournaledTokens()), strFolder,
                              nCount);
    tolvane::ScopedMessageBoxDetails offer(plan.details());
    return AfxMessageBox(BuildConfirmationText(nCount, strSummary), MB_YESNO) != IDNO;
}

void CRenameDlg::OnRename() {
    if (!CheckRenameOptions()) {
        return;
    }

    // 2. The replacement extension as the run uses it.
    if (m_bChangeExt != 0) {
        m_strNewExtDotted = DottedExtension(m_strNewExt);
    }

    // 3. The folder, ending in its separator.
    CString strFolder = m_strFolder;
    if (strFolder.Right(1) != CString(kSeparator)) {
        strFolder += kSeparator;
    }

    // 4. From here on the user waits.
    CWaitCursor wait;

    // The run's token and the lock of the runs, from the counting pass to the run's end.
    const tolvane::RunStart run;
    if (!CheckRunCanStart(run)) {
        return;
    }

    const int nCount = CountFilesForRun(strFolder, run.JournaledTokens());
    if (nCount < 1) {
        return;
    }

    // 8. Numbers.
    m_nNextNumber = tolvane::StartNumberValue(m_strStartNumber);
    m_nNumberLimit = nCount + m_nNextNumber;
    m_strCurrentName = "Current_Filename";

    if (!ConfirmRun(strFolder, nCount, run)) {
        return;
    }

    // 11. Progress bar; 12. Renaming pass.
    ShowProgressBar(nCount);
    if (!RenameQualifyingFiles(strFolder, nCount, run)) {
        return;
    }

    // 13. End.
    HideProgressBar(*this);
    tolvane::PlaySystemSound("SystemEnd");
}
