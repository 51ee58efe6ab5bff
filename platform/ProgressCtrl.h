// A progress bar. The run updates it from a tight loop on the interface thread, so the bar
// repaints itself (and lets the window system draw it) at most every few tens of milliseconds.
#pragma once

#include "platform/Wnd.h"

class CProgressCtrl : public CWnd {
public:
    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
};
