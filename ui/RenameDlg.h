// The main dialog: every option of the renamer lives in its fields, and every user action is
// one of its handlers. The work is done below the form, on a value of its fields: the naming
// rules, the run, Undo and the recovery in engine/ (which ask the dialog, as their host, what
// they ask of the person), the stored settings in settings/, the folder picker in browse/. The
// members here take the fields to that work and what it leaves back into the fields.
#pragma once

#include "engine/FormFields.h"
#include "engine/RunHost.h"
#include "platform/text/String.h"
#include "platform/window/Button.h"
#include "platform/window/ComboBox.h"
#include "platform/window/DataExchange.h"
#include "platform/window/Dialog.h"
#include "platform/window/ProgressCtrl.h"
#include "res/resource.h"

#include <memory>

class CWaitCursor;

namespace tolvane {
struct FolderEntry;
struct RunLeftover;
struct RunOptions;
class RunWatch;
} // namespace tolvane

class CRenameDlg : public CDialog, public tolvane::RunHost {
public:
    enum { IDD = IDD_RENAME_DIALOG };

    explicit CRenameDlg(CWnd* pParent = nullptr);
    ~CRenameDlg() override;

    // Data fields, in the order the exchange and the rest of the program rely on.
    CComboBox m_cbExtensions;
    CButton m_btnBrowse;
    CProgressCtrl m_progress;
    int m_bAutoNumber;
    int m_bUseCurrentName;
    CString m_strFolder;
    CString m_strPrefix;
    CString m_strStartNumber;
    CString m_strSuffix;
    int m_nFileScope;
    int m_bNameLower;
    int m_bNameUpper;
    int m_bExtLower;
    int m_bExtUpper;
    int m_bChangeExt;
    CString m_strNewExt;
    CString m_strNewExtDotted;
    CString m_strExtList;
    HBITMAP m_hBrowseBitmap;
    HICON m_hIcon;
    int m_nNextNumber;
    int m_nNumberLimit;
    CString m_strCurrentName;
    // A folder named from outside (the command line), shown in place of the stored folder when
    // the folder field can hold it.
    CString m_strFolderFromOutside;

    // Overrides.
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    // Every notification of a control, as the dialog's own map handles it; then an open live
    // preview (ui/) follows the fields as the handler has left them.
    BOOL OnCommand(UINT nID, UINT nCode) override;

    // Naming rules, on the fields as they stand (the rules themselves: engine/NewNames.h and
    // engine/QualifyingEntry.h, on the options a run takes from the fields).
    int IsListedExtension(CString strExtension);
    CString FormatNumber(int nNumber, int nLimit);
    CString BuildNewBaseName();
    // The rules the run applies in its own steps.
    bool IsQualifyingEntry(const tolvane::FolderEntry& entry, const CString& strExtension);
    static void SplitExtension(const CString& strName, CString& strExtension, int& nBaseLength);
    CString BuildExtensionPart(const CString& strExtension);
    CString BuildNameFormatSummary();
    static CString DottedExtension(const CString& strNewExt);

    // The rename run (the Rename button): the engine's run on the form's fields, with the dialog
    // as its host.
    void OnRename();
    // The form's fields as a value, as the data exchange has left them, with the extension list
    // as its box holds it.
    tolvane::FormFields GetFormFields() const;
    // The options of the fields as they stand: the numbers as the last run set them
    // (m_nNextNumber, m_nNumberLimit), the replacement extension as it dotted it.
    tolvane::RunOptions GetRunOptions() const;
    // What a run left for the form, put into the fields (and the scope buttons, the Undo entry):
    // the host's part, which the run calls as it goes.
    void TakeRunLeftover(const tolvane::RunLeftover& left) override;
    // The drive rule's change of scope, shown on the form as the run now uses it.
    void SwitchToListedExtensions();

    // The journals of the runs: Undo of the newest run not undone from the window menu, and the
    // question at start-up when a run was cut short.
    void OnUndoLastRun();
    void RecoverInterruptedRun();
    BOOL CanUndoLastRun();
    // Greys the Undo entry of the window menu, or makes it usable: after what the journal says,
    // or as the caller knows.
    void UpdateUndoMenuEntry();
    void EnableUndoMenuEntry(BOOL bCanUndo);

    // The host of a run, of Undo and of the recovery: the boxes, the wait cursor, the progress
    // bar, the title while a run lasts and the input of its time, the end sound.
    bool AskYesNo(const CString& strText,
                  const tolvane::MessageBoxDetails* pDetails = nullptr) override;
    void Tell(const CString& strText) override;
    bool AskGoOnAfterFailure(const CString& strText) override;
    void BeginWait() override;
    void EndWait() override;
    void ShowProgress(int nCount) override;
    void HideProgress() override;
    void AdvanceProgress(int nSteps) override;
    void BeginRun(int nCount, tolvane::RunKind kind) override;
    void FollowCounts(const tolvane::RunCounts* pCounts) override;
    bool AdvanceRun(int nSteps) override;
    void EndRun() override;
    void PlayEndSound() override;

    // The extension list.
    void OnAddExt();
    void OnRemoveExt();
    void OnDblclkExtensions();
    void UpdateExtensionSummary();

    // Settings.
    BOOL LoadSettings();
    void SetDefaultExtensions();
    void SaveSettings();

    // The form.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnHelpButton();
    void OnDestroy();
    // A folder from outside the form (the command line, a drop, the stored settings, the
    // picker): TRUE when the folder field can hold it; otherwise the user is told, and it is not
    // used.
    BOOL CheckFolderFromOutside(const CString& strFolder);
    // A dropped folder goes into the folder field as typing it would; FALSE when it is refused.
    BOOL TakeDroppedFolder(const CString& strFolder);

    // Option interlocks.
    void OnAutoNumber();
    void OnUseCurrentName();
    void OnChangeFolder();
    void OnChangePrefix();
    void OnChangeStartNumber();
    void OnChangeSuffix();
    void OnAllFiles();
    void OnListedExtensions();
    void OnNameLower();
    void OnNameUpper();
    void OnExtLower();
    void OnExtUpper();
    void OnChangeExtCheck();
    void OnChangeNewExt();

    // The folder browser.
    void OnBrowseFolder();
    static CString StripTrailingBackslash(const char* pszPath);

    DECLARE_MESSAGE_MAP()

private:
    std::unique_ptr<tolvane::RunWatch> m_pRunWatch; // while a run lasts
    std::unique_ptr<CWaitCursor> m_pWait;           // while the host's work waits
    int m_nWaits = 0;
};
