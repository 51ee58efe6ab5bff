// Single-line edit fields: the system's EDIT class. Setting the text notifies EN_CHANGE, as
// typing does. The system counts an edit's limit in UTF-16 units, not in the bytes of UTF-8.
#pragma once

#include "platform/window/win32/Wnd.h"

class CEdit : public CWnd {
public:
    // The most the user can type (0: as much as the system allows).
    void LimitText(int nMaxChars);
    int GetLimitText() const;
    // Selects from nStartChar up to nEndChar (-1: to the end), in the system's UTF-16 units.
    void SetSel(int nStartChar, int nEndChar);
    void GetSel(int& nStartChar, int& nEndChar) const;
};
