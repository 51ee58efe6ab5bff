// The help call, as the framework and the dialog make it. It is declared here, beside the other
// seams, so that the window layer can ask for help without knowing the viewer: the shell
// layer's help engine (platform/shell/Help.h) answers it.
#pragma once

#include "platform/Types.h"

// "file>window" names the viewer window to use. HELP_CONTEXT opens the topic with the context
// number dwData; HELP_QUIT closes the viewer.
BOOL WinHelpA(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData);
