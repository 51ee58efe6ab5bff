// The program's images and strings.
#pragma once

#include "platform/text/String.h"
#include "platform/window/Resources.h"

// Null when there is no such resource.
HICON LoadIconResource(UINT nID);
HBITMAP LoadBitmapResource(const char* pszName);
// The empty text when there is no such string.
CString LoadStringResource(UINT nID);
