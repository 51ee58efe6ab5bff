// The help call, as the framework and the dialog make it. It is answered here, beside the other
// seams, so that the window layer can ask for help without knowing the viewer: the shell
// layer's help engine (platform/shell/Help.h) registers itself at start-up, and the ladder of
// layers holds, since no layer calls one above it.
#pragma once

#include "platform/Types.h"

#include <functional>

// "file>window" names the viewer window to use. HELP_CONTEXT opens the topic with the context
// number dwData; HELP_QUIT closes the viewer. Without a viewer registered, FALSE: no help.
BOOL WinHelpA(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData);

namespace tolvane {

// What answers WinHelpA, with its arguments and its result.
using HelpViewer =
    std::function<BOOL(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData)>;

// Sets what answers every help call from now on; an empty function leaves the program without
// help. The shell layer's tolvane::UseHelpViewer() sets its viewer.
void SetHelpViewer(HelpViewer viewer);

} // namespace tolvane
