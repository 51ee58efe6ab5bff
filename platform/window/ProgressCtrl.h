// A progress bar. The run updates it from a tight loop on the interface thread, so the bar
// takes in its new position (and lets the window system draw it) only every few tens of
// milliseconds; GetPos always tells the position reached.
#pragma once

#include "platform/window/Wnd.h"

class CProgressCtrl : public CWnd {
public:
    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);

private:
    // What OffsetPos needs on every step, so that a step costs no call into the widget: the
    // range last set, and the position reached while the bar still shows an earlier one. Both
    // belong to the widget they were taken from.
    HWND m_hStateWnd = nullptr;
    int m_nLower = 0;
    int m_nUpper = 0;
    int m_nPendingPos = 0;
    bool m_bPosPending = false;
};
