// The application object: the program's one CWinApp, whose InitInstance runs the program.
#pragma once

#include "platform/window/Wnd.h"

class CWinApp : public CCmdTarget {
public:
    // No name: the application's name is the executable's file name without extension.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    BOOL Enable3dControls() { return TRUE; }
    HICON LoadIcon(UINT nIDResource) const;
    // The framework's help call: the application's own help file.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
    // The handler an application's map gives ID_HELP (F1): the help of the main window.
    void OnHelp();

    CWnd* m_pMainWnd = nullptr;
    CString m_strHelpFile;
};

// The application object (a default one when the program has none, as in tests).
CWinApp* AfxGetApp();

// The program's entry: creates the toolkit's application and runs InitInstance.
int AfxWinMain(int argc, char** argv);
