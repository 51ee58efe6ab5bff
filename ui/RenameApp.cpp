#include "ui/RenameApp.h"

#include "platform/shell/Help.h"
#include "platform/window/QtMessageBox.h"
#include "res/ProgramResources.h"
#include "ui/RenameDlg.h"

BEGIN_MESSAGE_MAP(CRenameApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CRenameApp theApp;

CRenameApp::CRenameApp() : CWinApp(nullptr) {}

BOOL CRenameApp::InitInstance() {
    // The window framework builds the dialog from the program's own templates; the boxes on
    // the screen and the help viewer answer the seams below them from now on.
    tolvane::UseProgramResources();
    tolvane::UseWindowBoxes();
    tolvane::UseHelpViewer();
    Enable3dControls();
    CRenameDlg dlg;
    dlg.m_strFolderFromOutside = m_commandLine.strFolder;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog was the whole program: do not enter a message loop.
    return FALSE;
}
