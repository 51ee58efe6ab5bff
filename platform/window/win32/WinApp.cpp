#include "platform/window/win32/WinApp.h"

#include "platform/MessageBox.h"
#include "platform/WinHelp.h"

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
    return ::LoadIconW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nIDResource));
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
    HWND hMain = m_pMainWnd ? m_pMainWnd->GetSafeHwnd() : nullptr;
    // Unless told otherwise, the application's help file is named after the program.
    const CString strHelpFile = m_strHelpFile.IsEmpty() ? AfxGetAppName() + ".hlp" : m_strHelpFile;
    WinHelpA(hMain, strHelpFile, nCmd, dwData);
}

void CWinApp::OnHelp() {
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
    static CWinApp fallback{CWinApp::StandIn{}};
    return &fallback;
}

int AfxWinMain() {
    // The common controls' classes are registered by each dialog for its template
    // (ControlClasses.h).
    AfxGetApp()->InitInstance();
    return 0;
}

int AfxWinMain(int /*argc*/, char** /*argv*/) {
    return AfxWinMain();
}
