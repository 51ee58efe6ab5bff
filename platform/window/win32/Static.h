// Labels and pictures: the system's STATIC class.
#pragma once

#include "platform/window/win32/Wnd.h"

class CStatic : public CWnd {
public:
    // Shows the icon (a static with SS_ICON); the icon shown before.
    HICON SetIcon(HICON hIcon);
    HICON GetIcon() const;
};
