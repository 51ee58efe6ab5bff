#include "platform/window/win32/WinApp.h"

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
