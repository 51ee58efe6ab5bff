// Single-line edit fields. Setting the text notifies EN_CHANGE, as typing does.
#pragma once

#include "platform/window/Wnd.h"

class CEdit : public CWnd {
public:
    // The most bytes the user can type (0: no limit).
    void LimitText(int nMaxBytes);
    int GetLimitText() const;
};
