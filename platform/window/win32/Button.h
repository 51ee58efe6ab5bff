// Push buttons, check boxes, radio buttons and group boxes: the system's BUTTON class.
#pragma once

#include "platform/window/win32/Wnd.h"

class CButton : public CWnd {
public:
    // 0 clear, 1 checked (check boxes and radio buttons); 0 for other buttons.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // Shows a bitmap in place of the text (buttons with BS_BITMAP); the bitmap shown before.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const;
    // Clicks the button as the user would (BM_CLICK): the button's own state changes first,
    // then the dialog is notified.
    void Click();
};

namespace tolvane {
// Radio buttons, automatic or not: the buttons a radio group is made of.
bool IsRadioButtonStyle(DWORD style);
} // namespace tolvane
