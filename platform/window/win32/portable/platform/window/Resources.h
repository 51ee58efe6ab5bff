// The Windows build finds the window framework's header here (cmake/Windows.cmake puts this folder
// first): the program's icons, bitmaps and strings are the system's resources, linked into the
// program from res/tolvane.rc, and their handles are the system's (platform/Types.h).
#pragma once

#include "platform/Types.h"
