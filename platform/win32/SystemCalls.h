// What the root seams ask of Win32, behind a header without windows.h: the seams' own headers
// carry platform/Types.h, whose DWORD is not windows.h's.
#pragma once

#include <string>

namespace tolvane::win32 {

// The base name of the program's file, without its folder and without ".exe", in UTF-8; empty
// when the system does not say.
std::string ProgramBaseName();

// Plays the system's sound of that alias ("SystemEnd") and returns at once; false when the
// system has no sound for it or cannot play one now.
bool PlayAliasSound(const char* pszAlias);

} // namespace tolvane::win32
