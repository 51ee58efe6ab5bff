// The application: one object whose InitInstance runs the main dialog and ends the program.
#pragma once

#include "platform/window/WinApp.h"

class CRenameApp : public CWinApp {
public:
    CRenameApp();
    BOOL InitInstance() override;
};

extern CRenameApp theApp;
