// The wait cursor, shown for the lifetime of the object (SetCursor with the system's IDC_WAIT),
// the cursor before it given back at its end. While one lives, the framework's dialogs answer
// WM_SETCURSOR with it, for themselves and their controls (whose default processing asks their
// dialog first), so that a pointer moved over the form during a long task keeps showing the wait.
#pragma once

#include <windows.h>

class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    HCURSOR m_hBefore;
};

namespace tolvane {

// True while a CWaitCursor of this thread lives.
bool IsWaitCursorShown();

} // namespace tolvane
