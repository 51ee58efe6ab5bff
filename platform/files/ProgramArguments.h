// The arguments the program was started with, as the program's text. On Linux they are the bytes
// the system gave, as every name is. On Windows the C runtime's argv is in the ANSI code page,
// which has no form for most letters (nor for an unpaired surrogate, which a Windows name may
// hold), so a folder named on the command line would not reach the dialog as it is: there the
// arguments are read from the process's own command line, in UTF-16, and converted by WTF-8 as
// every name that comes from Windows is (platform/files/windows/WideNames.h).
#pragma once

#include "platform/text/String.h"

#include <vector>

namespace tolvane {

// The arguments after the program's own name; argc and argv are main's. The Windows side reads
// the command line of the process instead (GetCommandLineW), split by the system
// (CommandLineToArgvW), and takes argv only when the system cannot split it.
std::vector<CString> ProgramArguments(int argc, char** argv);

} // namespace tolvane
