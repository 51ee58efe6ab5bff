// The wait cursor, shown for the lifetime of the object (SetCursor with the system's IDC_WAIT),
// the cursor before it given back at its end.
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
