// The Windows build finds the window framework's header here (cmake/Windows.cmake puts this folder
// first): the class is the Win32 one.
#pragma once

#include "platform/window/win32/ProgressCtrl.h"
