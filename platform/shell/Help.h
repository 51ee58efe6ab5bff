// The help engine: a viewer of our own that shows the topics of a help file.
//
// A help file is a small index, "<name>.hlp", with the pages of its topics (HTML) beside it:
//
//   [OPTIONS]          TITLE=<title>, CONTENTS=<page shown when no topic is asked for>
//   [WINDOWS]          <window>="<caption>",<width>,<height>   (the windows the file defines)
//   [MAP]              <context number>=<page>
//
// A file named without a folder is looked for next to the program, then where the program is
// installed, then among the help files built into the program.
#pragma once

#include "platform/Types.h"
#include "platform/WinHelp.h"
#include "platform/text/String.h"

#include <functional>
#include <vector>

namespace tolvane {

// Makes this engine the answer to every WinHelpA from now on. Every process that may ask for
// help calls it at its start, beside tolvane::UseProgramResources().
void UseHelpViewer();

// While a handler is set, help calls go to it instead of the viewer.
void SetHelpHandler(std::function<void(const CString& file, UINT command, DWORD_PTR data)> handler);

// The folders a help file named without a folder is looked for in, in order.
std::vector<CString> GetHelpSearchPath();
// The path of the help file in the first of the folders that holds it (its name compared
// without regard to case), or the empty text. A name with a folder is taken as it is.
CString FindHelpFile(const CString& strFile, const std::vector<CString>& searchPath);

// The viewer window of that name while it is open, else null; and the page it shows (its file
// name, such as "dialog.html"), else the empty text.
HWND GetHelpWindow(const char* pszWindow);
CString GetHelpWindowPage(const char* pszWindow);

} // namespace tolvane
