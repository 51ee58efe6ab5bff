// The application: one object whose InitInstance runs the main dialog and ends the program.
#pragma once

#include "platform/window/WinApp.h"
#include "ui/CommandLine.h"

class CRenameApp : public CWinApp {
public:
    CRenameApp();
    BOOL InitInstance() override;

    // What the program was started with; main() fills it in before InitInstance runs.
    tolvane::CommandLine m_commandLine;

    DECLARE_MESSAGE_MAP()
};

extern CRenameApp theApp;
