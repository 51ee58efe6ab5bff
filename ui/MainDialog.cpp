#include "ui/RenameDlg.h"

#include "platform/MessageBox.h"
#include "platform/files/PathSyntax.h"
#include "platform/shell/Help.h"
#include "platform/window/Edit.h"
#include "platform/window/Menu.h"
#include "platform/window/Static.h"
#include "res/Resources.h"
#include "ui/AboutDlg.h"
#include "ui/Companions.h"

namespace {

constexpr const char* kUndoMenuText = "&Undo last rename...";

} // namespace

BEGIN_MESSAGE_MAP(CRenameDlg, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BROWSE, OnBrowseFolder)
ON_BN_CLICKED(IDC_HELP_BUTTON, OnHelpButton)
ON_BN_CLICKED(IDC_RENAME, OnRename)
ON_BN_CLICKED(IDC_AUTO_NUMBER, OnAutoNumber)
ON_BN_CLICKED(IDC_USE_CURRENT_NAME, OnUseCurrentName)
ON_EN_CHANGE(IDC_FOLDER, OnChangeFolder)
ON_EN_CHANGE(IDC_PREFIX, OnChangePrefix)
ON_EN_CHANGE(IDC_START_NUMBER, OnChangeStartNumber)
ON_EN_CHANGE(IDC_SUFFIX, OnChangeSuffix)
ON_BN_CLICKED(IDC_ALL_FILES, OnAllFiles)
ON_BN_CLICKED(IDC_LISTED_EXTENSIONS, OnListedExtensions)
ON_BN_CLICKED(IDC_ADD_EXT, OnAddExt)
ON_BN_CLICKED(IDC_REMOVE_EXT, OnRemoveExt)
ON_CBN_DBLCLK(IDC_EXTENSIONS, OnDblclkExtensions)
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_NAME_LOWER, OnNameLower)
ON_BN_CLICKED(IDC_NAME_UPPER, OnNameUpper)
ON_BN_CLICKED(IDC_EXT_LOWER, OnExtLower)
ON_BN_CLICKED(IDC_EXT_UPPER, OnExtUpper)
ON_BN_CLICKED(IDC_CHANGE_EXT, OnChangeExtCheck)
ON_EN_CHANGE(IDC_NEW_EXT, OnChangeNewExt)
END_MESSAGE_MAP()

BOOL CRenameDlg::OnInitDialog() {
    CDialog::OnInitDialog();

    // The run's confirmation shows its plan in our own window.
    tolvane::UsePlanWindow();

    // A folder path cut to the field's limit can name a folder above the one meant, whose files
    // a run would then rename: the folder field takes typed or pasted text whole or not at all.
    tolvane::SetEditOverflow(GetDlgItem(IDC_FOLDER), tolvane::EditOverflow::Refuse);

    // The About entry goes at the end of the window menu.
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu = LoadStringResource(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
        // Under it, the way back from the last run; greyed until there is one.
        pSysMenu->AppendMenu(MF_STRING | MF_GRAYED, IDM_UNDOLASTRUN, kUndoMenuText);
        // Under it, the names the options would give, as they are typed, where the build has
        // the preview window.
        if (tolvane::HasPreviewWindow()) {
            pSysMenu->AppendMenu(MF_STRING, IDM_PREVIEW, LoadStringResource(IDS_PREVIEW));
        }
    }
    tolvane::AddPreviewKeyTo(*this);

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_hBrowseBitmap = LoadBitmapResource("EXPLORER");
    m_btnBrowse.SetBitmap(m_hBrowseBitmap);

    // The file system's root: "C:\" on Windows, "/" on Linux.
    m_strFolder = tolvane::StartFolder();
    m_nFileScope = 1;
    m_strStartNumber = "1";
    m_bAutoNumber = 1;
    m_bUseCurrentName = 0;

    m_cbExtensions.LimitText(5);

    m_bChangeExt = 0;
    m_strNewExt = "";

    if (!LoadSettings()) {
        SetDefaultExtensions();
        SaveSettings();
    }
    // Named from outside, the folder wins over the stored one for this run; OK stores it.
    if (!m_strFolderFromOutside.IsEmpty() && CheckFolderFromOutside(m_strFolderFromOutside)) {
        m_strFolder = m_strFolderFromOutside;
    }

    // A run cut short by a crash is dealt with before the form is used.
    RecoverInterruptedRun();
    UpdateUndoMenuEntry();

    UpdateExtensionSummary();
    UpdateData(FALSE);
    tolvane::AcceptFolderDropsOn(
        this, [this](const CString& strFolder) { return TakeDroppedFolder(strFolder) != FALSE; });
    return TRUE;
}

// The field's limit is set by the exchange that CDialog::OnInitDialog runs. A folder longer than
// that would fail every later exchange at the folder field, the fields after it keeping stale
// values, so that a run would go with options other than those shown: like a typed or pasted
// one, it is refused whole (cut short, it could name a folder above the one meant), whether it
// comes from the command line, a drop, the stored settings or the picker.
BOOL CRenameDlg::CheckFolderFromOutside(const CString& strFolder) {
    auto* pEdit = static_cast<CEdit*>(GetDlgItem(IDC_FOLDER));
    const int nLimit = pEdit ? pEdit->GetLimitText() : 0;
    if (nLimit <= 0 || strFolder.GetLength() <= nLimit) {
        return TRUE;
    }
    CString strMessage;
    strMessage.Format("The folder is too long for the folder field (at most %d characters) and "
                      "is not used:\n%s",
                      nLimit, strFolder.GetString());
    AfxMessageBox(strMessage, MB_OK);
    return FALSE;
}

BOOL CRenameDlg::TakeDroppedFolder(const CString& strFolder) {
    if (!CheckFolderFromOutside(strFolder)) {
        return FALSE;
    }
    if (CWnd* pEdit = GetDlgItem(IDC_FOLDER)) {
        // As typing it would: the field's change handler runs.
        pEdit->SetWindowText(strFolder);
    }
    return TRUE;
}

void CRenameDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // The icon goes in the middle of the client area.
    int cxIcon = GetSystemMetrics(SM_CXICON);
    int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    int x = (rect.right - rect.left - cxIcon + 1) / 2;
    int y = (rect.bottom - rect.top - cyIcon + 1) / 2;

    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CRenameDlg::OnQueryDragIcon() {
    return m_hIcon;
}

void CRenameDlg::OnHelpButton() {
    WinHelpA(m_hWnd, "Glenwick.hlp>cmd", HELP_CONTEXT, 3080);
}

void CRenameDlg::OnDestroy() {
    CDialog::OnDestroy();
    WinHelp(0, HELP_QUIT);
}

void CRenameDlg::UpdateUndoMenuEntry() {
    EnableUndoMenuEntry(CanUndoLastRun());
}

void CRenameDlg::EnableUndoMenuEntry(BOOL bCanUndo) {
    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        pSysMenu->EnableMenuItem(IDM_UNDOLASTRUN,
                                 MF_BYCOMMAND | (bCanUndo ? MF_ENABLED : MF_GRAYED));
    }
}

void CRenameDlg::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg dlgAbout;
        dlgAbout.DoModal();
    } else if ((nID & 0xFFF0) == IDM_UNDOLASTRUN) {
        OnUndoLastRun();
        // The files have their old names again.
        tolvane::RelistPreviewOf(*this);
    } else if ((nID & 0xFFF0) == IDM_PREVIEW) {
        tolvane::OpenPreviewOf(*this);
    } else {
        CDialog::OnSysCommand(nID, lParam);
    }
}

BOOL CRenameDlg::OnCommand(UINT nID, UINT nCode) {
    const BOOL bHandled = CDialog::OnCommand(nID, nCode);
    // After a run the folder holds other names; any other command may have changed a field.
    if (nID == IDC_RENAME) {
        tolvane::RelistPreviewOf(*this);
    } else {
        tolvane::FollowPreviewOf(*this);
    }
    return bHandled;
}
