#include "platform/MessageBox.h"

#include "platform/win32/SystemCalls.h"

CString AfxGetAppName() {
    // The program gives itself no name: its boxes carry the file name it was started as.
    const std::string name = tolvane::win32::ProgramBaseName();
    return CString(name.empty() ? std::string("tolvane") : name);
}
