// Push buttons, check boxes, radio buttons and group boxes.
#pragma once

#include "platform/window/Wnd.h"

class CButton : public CWnd {
public:
    // 0 clear, 1 checked (check boxes and radio buttons); 0 for other buttons.
    int GetCheck() const;
    void SetCheck(int nCheck);
    // Shows a bitmap in place of the text (buttons with BS_BITMAP). Null shows nothing.
    HBITMAP SetBitmap(HBITMAP hBitmap);
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // Clicks the button as the user would: the button's own state changes first, then the
    // dialog is notified.
    void Click();

private:
    HBITMAP m_hBitmap = nullptr;
};

namespace tolvane {
// Radio buttons, automatic or not: the buttons a radio group is made of.
bool IsRadioButtonStyle(DWORD style);
} // namespace tolvane
