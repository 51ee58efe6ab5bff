// The application object on Win32: the program's one CWinApp, whose InitInstance runs the
// program, and whose map takes the commands of menus and keys that no dialog took. The help
// calls (WinHelp, OnHelp) go through the help seam (platform/WinHelp.h).
#pragma once

#include "platform/window/win32/Wnd.h"

class CWinApp : public CCmdTarget {
public:
    // No name: the application's name is the executable's file name without extension.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    BOOL Enable3dControls() { return TRUE; }
    // The program's icon of that number (its resources, res/tolvane.rc), at the system's size.
    HICON LoadIcon(UINT nIDResource) const;
    // The help call of the application's help file (m_strHelpFile, else the program's name with
    // ".hlp"), through the help seam (platform/WinHelp.h), as in the Qt build.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // The help of the main window when it has one of its own, else the application's.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    CString m_strHelpFile;

private:
    friend CWinApp* AfxGetApp();
    // The stand-in AfxGetApp makes when there is no application: it does not take the place of
    // one made later.
    struct StandIn {};
    explicit CWinApp(StandIn) {}
};

// The application object (a default one when the program has none, as in tests).
CWinApp* AfxGetApp();

// The program's entry: runs InitInstance.
int AfxWinMain();
// The same, called as the Qt build's is: the system keeps the program's command line itself
// (GetCommandLineW), so the arguments are not needed here.
int AfxWinMain(int argc, char** argv);
