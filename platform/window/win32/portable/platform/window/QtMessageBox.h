// The Windows build finds the window framework's header here (cmake/Windows.cmake puts this folder
// first): the box on the screen is the system's (MessageBoxW), registered by the same call.
#pragma once

#include "platform/window/win32/WindowBoxes.h"
