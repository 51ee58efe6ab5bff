#include "platform/window/WinApp.h"

#include "platform/MessageBox.h"
#include "platform/WinHelp.h"
#include "platform/window/Accessibility.h"
#include "platform/window/Resources.h"

#include <QApplication>

namespace {
CWinApp*& TheApp() {
    static CWinApp* app = nullptr;
    return app;
}
} // namespace

CWinApp::CWinApp(const char* /*pszAppName*/) {
    if (!TheApp()) {
        TheApp() = this;
    }
}

CWinApp::~CWinApp() {
    if (TheApp() == this) {
        TheApp() = nullptr;
    }
}

BOOL CWinApp::InitInstance() {
    return FALSE;
}

HICON CWinApp::LoadIcon(UINT nIDResource) const {
    return tolvane::LookUpIcon(nIDResource);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    HWND main = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // Unless told otherwise, the application's help file is named after the program.
    CString strHelpFile = m_strHelpFile.IsEmpty() ? AfxGetAppName() + ".hlp" : m_strHelpFile;
    WinHelpA(main, strHelpFile, nCmd, dwData);
}

void CWinApp::OnHelp() {
    // The help of the window the user works in, which the main window gives; the application's
    // own help file when it has none.
    if (m_pMainWnd && m_pMainWnd->OnCommandHelp()) {
        return;
    }
    WinHelp(0, HELP_CONTEXT);
}

CWinApp* AfxGetApp() {
    if (TheApp()) {
        return TheApp();
    }
    // Tests and tools that drive a dialog without the program's application object.
    static CWinApp fallback;
    return &fallback;
}

int AfxWinMain(int argc, char** argv) {
    QApplication app(argc, argv);
    // Before any window shows, so that a screen reader asks for nothing before it is there.
    tolvane::InstallAccessibleInterfaces();
    CWinApp* pApp = AfxGetApp();
    pApp->InitInstance();
    return 0;
}
