// A progress bar: the common controls' msctls_progress32, positions as 32-bit numbers.
#pragma once

#include "platform/window/win32/Wnd.h"

class CProgressCtrl : public CWnd {
public:
    void SetRange(int nLower, int nUpper);
    void SetRange32(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // The position before.
    int SetPos(int nPos);
    int GetPos() const;
    int OffsetPos(int nPos);
    // The step StepIt goes by; the step before.
    int SetStep(int nStep);
    int StepIt();
};
