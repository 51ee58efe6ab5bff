// Labels and pictures.
#pragma once

#include "platform/window/Wnd.h"

class CStatic : public CWnd {
public:
    HICON SetIcon(HICON hIcon);
};
