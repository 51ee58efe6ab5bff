#include "ui/RenameApp.h"

#include "engine/RenameDlg.h"

CRenameApp theApp;

CRenameApp::CRenameApp() : CWinApp(nullptr) {}

BOOL CRenameApp::InitInstance() {
    Enable3dControls();
    CRenameDlg dlg;
    dlg.m_strFolderFromOutside = m_commandLine.strFolder;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog was the whole program: do not enter a message loop.
    return FALSE;
}
