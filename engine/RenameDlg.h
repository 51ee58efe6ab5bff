// The main dialog: every option of the renamer lives in its fields, and every user action is
// one of its handlers. Methods live in the folder of the subsystem that owns them:
// engine/ (data, naming rules, the rename run, list editing), settings/ (load, save, OK),
// ui/ (start-up, message map, painting, help, interlocks, system menu), browse/ (the folder
// browser button).
#pragma once

#include "platform/text/String.h"
#include "platform/window/Button.h"
#include "platform/window/ComboBox.h"
#include "platform/window/DataExchange.h"
#include "platform/window/Dialog.h"
#include "platform/window/ProgressCtrl.h"
#include "res/resource.h"

#include <string>
#include <vector>

namespace tolvane {
struct FolderEntry;
class RunStart;
} // namespace tolvane

class CRenameDlg : public CDialog {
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

    // The rename run (the Rename button) and its steps.
    void OnRename();
    bool CheckRenameOptions();
    // journaledTokens: the tokens of the user's journals (see RunOptions).
    int CountFilesForRun(const CString& strFolder, const std::vector<std::string>& journaledTokens);
    void SwitchToListedExtensions();
    // Whether a run may start with the token and the lock run took (the user is told why not).
    bool CheckRunCanStart(const tolvane::RunStart& run);
    // Steps 9 and 10: the summary and the confirmation, with the plan on offer. True on Yes.
    bool ConfirmRun(const CString& strFolder, int nCount, const tolvane::RunStart& run);
    CString BuildConfirmationText(int nCount, const CString& strSummary);
    void ShowProgressBar(int nCount);
    // The number of qualifying entries of the folder, or -1 when it cannot be searched.
    int CountQualifyingFiles(const CString& strFolder,
                             const std::vector<std::string>& journaledTokens = {});
    // The renaming pass of the run: at most nCount rename attempts, with the progress bar. False
    // when it ended the run itself (the folder could not be read, or the user cancelled or
    // stopped it).
    bool RenameQualifyingFiles(const CString& strFolder, int nCount, const tolvane::RunStart& run);

    // The journals of the runs: Undo of the newest run not undone from the window menu, and the
    // question at start-up when a run was cut short.
    void OnUndoLastRun();
    void RecoverInterruptedRun();
    BOOL CanUndoLastRun();
    // Greys the Undo entry of the window menu, or makes it usable: after what the journal
    // says (nCanUndo -1), or as the caller knows (TRUE, FALSE).
    void UpdateUndoMenuEntry(int nCanUndo = -1);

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
    // A folder from outside the form (the command line, a drop): TRUE when the folder field can
    // hold it; otherwise the user is told, and it is not used.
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
};
