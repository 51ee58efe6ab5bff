// The program's images and strings.
#pragma once

#include "platform/Types.h"
#include "platform/text/String.h"

#include <QIcon>
#include <QPixmap>

struct IconResource {
    UINT id;
    QPixmap large; // 32 x 32 device-independent pixels, drawn for the screen's pixel ratio
    QPixmap small; // 16 x 16, the same way
    QIcon icon;    // every size the desktop asks for
};

struct BitmapResource {
    const char* name;
    QPixmap pixmap;
};

// Null when there is no such resource.
HICON LoadIconResource(UINT nID);
HBITMAP LoadBitmapResource(const char* pszName);
// The empty text when there is no such string.
CString LoadStringResource(UINT nID);
