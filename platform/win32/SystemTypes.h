// The platform types and constants of platform/Types.h on Windows: the system's own, from
// windows.h, so that a source may use the Win32 API and the portable code's types together.
// Every Windows source is compiled with the same definitions (cmake/Windows.cmake: wide names,
// no min and max macros, the Windows 10 API), so that a system macro such as SendMessage names
// the same function in every source.
#pragma once

#include <windows.h>

// The help engine's commands, which NOHELP (cmake/Windows.cmake) keeps out of windows.h with the
// system's own WinHelpA, whose place the program's help seam takes.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
