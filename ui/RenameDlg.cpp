#include "ui/RenameDlg.h"

#include "engine/RenameRun.h"
#include "engine/RunOptions.h"
#include "platform/window/WaitCursor.h"
#include "platform/window/WinApp.h"
#include "ui/RunWatch.h"

CRenameDlg::CRenameDlg(CWnd* pParent) : CDialog(IDD, pParent) {
    m_bAutoNumber = 0;
    m_bUseCurrentName = 0;
    m_strFolder = "";
    m_strPrefix = "";
    m_strStartNumber = "";
    m_strSuffix = "";
    m_nFileScope = -1;
    m_bNameLower = 0;
    m_bNameUpper = 0;
    m_bExtLower = 0;
    m_bExtUpper = 0;
    m_bChangeExt = 0;
    m_strNewExt = "";
    // Set before any run or the start-up reads them; given values so that they are never read
    // uninitialised.
    m_hBrowseBitmap = nullptr;
    m_nNextNumber = 0;
    m_nNumberLimit = 0;
    m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

CRenameDlg::~CRenameDlg() = default;

void CRenameDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EXTENSIONS, m_cbExtensions);
    DDX_Control(pDX, IDC_BROWSE, m_btnBrowse);
    DDX_Control(pDX, IDC_PROGRESS, m_progress);
    DDX_Check(pDX, IDC_AUTO_NUMBER, m_bAutoNumber);
    DDX_Check(pDX, IDC_USE_CURRENT_NAME, m_bUseCurrentName);
    DDX_Text(pDX, IDC_FOLDER, m_strFolder);
    DDV_MaxChars(pDX, m_strFolder, 200);
    DDX_Text(pDX, IDC_PREFIX, m_strPrefix);
    DDV_MaxChars(pDX, m_strPrefix, 30);
    DDX_Text(pDX, IDC_START_NUMBER, m_strStartNumber);
    DDV_MaxChars(pDX, m_strStartNumber, 5);
    DDX_Text(pDX, IDC_SUFFIX, m_strSuffix);
    DDV_MaxChars(pDX, m_strSuffix, 30);
    DDX_Radio(pDX, IDC_ALL_FILES, m_nFileScope);
    DDX_Check(pDX, IDC_NAME_LOWER, m_bNameLower);
    DDX_Check(pDX, IDC_NAME_UPPER, m_bNameUpper);
    DDX_Check(pDX, IDC_EXT_LOWER, m_bExtLower);
    DDX_Check(pDX, IDC_EXT_UPPER, m_bExtUpper);
    DDX_Check(pDX, IDC_CHANGE_EXT, m_bChangeExt);
    DDX_Text(pDX, IDC_NEW_EXT, m_strNewExt);
    DDV_MaxChars(pDX, m_strNewExt, 10);
}

tolvane::FormFields CRenameDlg::GetFormFields() const {
    tolvane::FormFields form;
    form.bAutoNumber = m_bAutoNumber;
    form.bUseCurrentName = m_bUseCurrentName;
    form.strFolder = m_strFolder;
    form.strPrefix = m_strPrefix;
    form.strStartNumber = m_strStartNumber;
    form.strSuffix = m_strSuffix;
    form.nFileScope = m_nFileScope;
    form.bNameLower = m_bNameLower;
    form.bNameUpper = m_bNameUpper;
    form.bExtLower = m_bExtLower;
    form.bExtUpper = m_bExtUpper;
    form.bChangeExt = m_bChangeExt;
    form.strNewExt = m_strNewExt;
    const int nCount = m_cbExtensions.GetCount();
    form.extensionItems.reserve(static_cast<size_t>(nCount > 0 ? nCount : 0));
    CString strItem;
    for (int i = 0; i < nCount; ++i) {
        m_cbExtensions.GetLBText(i, strItem);
        form.extensionItems.push_back(strItem);
    }
    return form;
}

tolvane::RunOptions CRenameDlg::GetRunOptions() const {
    return tolvane::OptionsFromForm(GetFormFields(), m_nNextNumber, m_nNumberLimit,
                                    m_strNewExtDotted);
}
