#include "engine/RenameRun.h"

#include "engine/JournalWords.h"
#include "engine/NewNames.h"
#include "engine/QualifyingEntry.h"
#include "engine/RenamePass.h"
#include "engine/RenamePlan.h"
#include "engine/RunChecks.h"
#include "engine/RunHost.h"
#include "engine/RunJournal.h"
#include "engine/RunWords.h"
#include "platform/files/FolderListing.h"
#include "platform/files/PathSyntax.h"

#include <cassert>

namespace tolvane {

namespace {

// What the confirmation's summary calls the current name before the run has come to a file.
constexpr const char* kCurrentNamePlaceholder = "Current_Filename";

// The fields a run leaves set, as the form and the next run know them: the pieces as the names
// carry them (once a file had its name made), the next number and the current name of the last
// file the walk came to, or, after a cancel or a stop, of the last file tried, as if no rename
// had been held back behind it. A run stopped before its first rename keeps the number it would
// have started with.
void KeepFieldsOfWalk(RunLeftover& left, const RunOptions& options, const FolderListing& listing,
                      const WalkEnd& walk, const JournaledPass& pass) {
    const std::optional<JournaledPass::CancelledRename>& cancelled = pass.Cancelled();
    const bool bNoneTried = pass.Stopped() && !cancelled;
    CString strExtension;
    int nBaseLength = 0;
    if (walk.nLast >= 0) {
        left.strPrefix = options.strPrefix;
        left.strSuffix = options.strSuffix;
    }
    if (walk.nLast >= 0 && !bNoneTried) {
        left.nNextNumber = options.nStartNumber + walk.nVisited;
        const CString strName(listing.GetName(walk.nLast));
        SplitExtension(strName, strExtension, nBaseLength);
        left.strCurrentName = CurrentNameAsUsed(options, strName.Left(nBaseLength));
    }
    if (cancelled) {
        left.nNextNumber = cancelled->nNumber + 1;
        SplitExtension(cancelled->strName, strExtension, nBaseLength);
        left.strCurrentName = cancelled->strName.Left(nBaseLength);
    }
}

// One run of the Rename button: its steps in order, each a member, with what the run leaves
// for the form gathered as it goes.
class Run {
public:
    Run(const FormFields& form, RunHost& host)
        : m_form(form), m_host(host), m_prepared(PrepareRun(form)) {}

    RunLeftover Go() {
        if (!CheckOptions()) {
            return m_left;
        }
        if (m_form.bChangeExt != 0) {
            m_left.strNewExtDotted = m_prepared.options.strNewExtDotted;
            Keep();
        }
        // From here on the user waits.
        const HostWait wait(m_host);
        // The run's token and the lock of the runs, from the counting pass to the run's end.
        const RunStart run;
        if (!CheckCanStart(run)) {
            return m_left;
        }
        m_prepared.options.journaledTokens = run.JournaledTokens();
        const int nCount = CountFiles();
        if (nCount < 1) {
            return m_left;
        }
        SetNumbers(nCount);
        if (!Confirm(nCount)) {
            return m_left;
        }
        m_host.ShowProgress(nCount);
        if (!RenameFiles(nCount, run)) {
            return m_left;
        }
        m_host.HideProgress();
        m_host.PlayEndSound();
        return m_left;
    }

private:
    // The form shows what the run has left so far.
    void Keep() { m_host.TakeRunLeftover(m_left); }

    // The options themselves: false, after telling the user, when they cannot give a useful or
    // a safe name.
    bool CheckOptions() {
        if (!m_prepared.strRefusal.IsEmpty()) {
            m_host.Tell(m_prepared.strRefusal);
            return false;
        }
        return true;
    }

    // Whether a run may start with the token and the lock run took (the user is told why not).
    bool CheckCanStart(const RunStart& run) {
        if (run.Token().empty()) {
            m_host.Tell(kNoTokenText);
            return false;
        }
        if (run.IsBusy()) {
            m_host.Tell(kBusyText);
            return false;
        }
        return true;
    }

    // The count, or nothing after telling the user why there is nothing to do.
    std::optional<int> CountOrTell(const char* pszNoFilesText) {
        const Expected<int> count = CountQualifyingFiles(m_prepared.strFolder, m_prepared.options);
        if (!count) {
            m_host.Tell(kFolderNotValidText);
            return std::nullopt;
        }
        if (*count < 1) {
            m_host.Tell(pszNoFilesText);
            return std::nullopt;
        }
        return *count;
    }

    // The number of files the run will rename, or 0 when there is nothing to do (the user has
    // been told why). The drive rule may switch the scope to listed extensions.
    int CountFiles() {
        std::optional<int> count = CountOrTell(NoFilesTextFor(m_form.nFileScope));
        if (!count) {
            return 0;
        }
        // Never all files of a whole drive.
        if (m_form.nFileScope == 0 && IsDrivePath(m_prepared.strFolder)) {
            m_host.Tell(kDriveAllFilesText);
            SwitchToListedExtensions();
            // The count of all files says nothing about the listed ones: count those.
            count = CountOrTell(kNoSelectedFilesText);
        }
        return count.value_or(0);
    }

    void SwitchToListedExtensions() {
        m_form.nFileScope = 1;
        m_prepared.nFileScope = 1;
        m_prepared.options.scope = FileScope::ListedExtensions;
        m_left.bListedScope = true;
        Keep();
    }

    // The numbers of the run, from the start number, and the summary's current name.
    void SetNumbers(int nCount) {
        RunOptions& options = m_prepared.options;
        options.nNumberLimit = nCount + options.nStartNumber;
        m_left.nNextNumber = options.nStartNumber;
        m_left.nNumberLimit = options.nNumberLimit;
        m_left.strCurrentName = CString(kCurrentNamePlaceholder);
        Keep();
    }

    // The summary and the question, with the plan on offer: it is worked out only when the
    // user asks to see it. True on Yes.
    bool Confirm(int nCount) {
        const RunOptions& options = m_prepared.options;
        const CString strSummary = NameFormatSummary(m_form, CString(kCurrentNamePlaceholder),
                                                     options.nStartNumber, options.nNumberLimit);
        PlanDetails plan(options, m_prepared.strFolder, nCount);
        return m_host.AskYesNo(
            ConfirmationText(m_form, nCount, strSummary, options.strNewExtDotted), plan.details());
    }

    // The renaming pass: at most nCount rename attempts, with the progress. False when it ended
    // the run itself (the folder could not be read, or the user cancelled or stopped it).
    bool RenameFiles(int nCount, const RunStart& run) {
        // The listing is taken whole before the first rename, so that a file renamed here
        // cannot come up again and another be left out. The renames are made inside the folder
        // that was opened, whatever happens to its path meanwhile.
        m_host.BeginRun(nCount, RunKind::Rename);
        FolderListing listing;
        // A folder of many thousand files takes a while to read and sort; the bar is kept
        // painted meanwhile (a step of 0 only gives it its turn to be drawn).
        if (listing.Open(m_prepared.strFolder, [this] { m_host.AdvanceProgress(0); })) {
            m_host.EndRun();
            m_host.HideProgress();
            m_host.Tell(kFolderGoneText);
            return false;
        }
        const RunOptions& options = m_prepared.options;
        // Each rename waits until its batch is in the journal of the run, which records how the
        // folder takes case, as the plan decides it.
        const FolderCase folderCase = FolderCaseOf(listing);
        // The order of the renames, worked out before the first: a file whose wanted name
        // another file of the run holds comes after it.
        const RunOrder order = OrderOfRun(listing, options, nCount, folderCase);
        JournaledPass pass(listing, m_form.strFolder, nCount, run, folderCase,
                           ListingIndicesInOrder(order), m_host);
        m_host.FollowCounts(&pass);
        const WalkEnd walk = ForEachFileToRename(
            listing, options, order, [&pass] { pass.Step(); },
            [&pass](const FileToRename& file) {
                return pass.Rename(file.nIndex, file.strTo, file.nNumber);
            });
        assert(walk.nVisited <= nCount && "the walk gives no more files than the run counted");
        const bool bEnded = !walk.bStopped && pass.Finish();
        m_host.FollowCounts(nullptr);
        m_host.EndRun();
        KeepFieldsOfWalk(m_left, options, listing, walk, pass);
        m_left.bCanUndo = pass.CanUndo();
        Keep();
        if (!bEnded) {
            m_host.Tell(kAbortedText);
            m_host.HideProgress();
        }
        return bEnded;
    }

    FormFields m_form; // as the run has it: the drive rule may switch its scope
    RunHost& m_host;
    PreparedRun m_prepared;
    RunLeftover m_left;
};

} // namespace

PreparedRun PrepareRun(const FormFields& form) {
    PreparedRun prepared;
    prepared.strFolder = form.strFolder;
    const CString strSeparator(FolderSeparator());
    if (prepared.strFolder.Right(1) != strSeparator) {
        prepared.strFolder += strSeparator;
    }
    prepared.strRefusal = RefusalOfOptions(form);
    prepared.nFileScope = form.nFileScope;
    const CString strDotted = form.bChangeExt != 0 ? DottedExtension(form.strNewExt) : CString();
    prepared.options = OptionsFromForm(form, StartNumberValue(form.strStartNumber), 0, strDotted);
    return prepared;
}

RunLeftover RunRename(const FormFields& form, RunHost& host) {
    return Run(form, host).Go();
}

Expected<int> CountQualifyingFiles(const CString& strFolder, const RunOptions& options) {
    // Counting needs no order and no list: the entries are tested as they are read. It changes
    // nothing in the folder: before Yes, nothing may.
    int nCount = 0;
    CString strExtension;
    int nBaseLength = 0;
    const std::error_code error =
        FolderListing::ForEachEntry(strFolder, [&](const FolderEntry& entry) {
            if (RoleOfEntry(options, entry) == EntryRole::File) {
                SplitExtension(entry.cFileName, strExtension, nBaseLength);
                nCount += IsInScope(options, strExtension) ? 1 : 0;
            }
        });
    if (error) {
        return Error(error, "the folder " + strFolder.str() + " cannot be searched");
    }
    return nCount;
}

} // namespace tolvane
