// The help engine: a viewer of our own that shows the topics of a help file.
#pragma once

#include "platform/String.h"
#include "platform/Types.h"

#include <functional>

// "file>window" names the viewer window to use. HELP_CONTEXT opens the topic with the context
// number dwData; HELP_QUIT closes the viewer.
BOOL WinHelpA(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData);

// While a handler is set, help calls go to it instead of the viewer.
void SetHelpHandler(std::function<void(const CString& file, UINT command, DWORD_PTR data)> handler);
