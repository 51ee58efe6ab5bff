// The texts of the program's string table, by number (res/resource.h): the Qt build's table
// (Resources.cpp) and the Windows build's STRINGTABLE (tolvane.rc) both carry them. Macros, so
// that the resource compiler, which reads no C++, sees them too.
#pragma once

// The window menu's entries of our own; the key after the tab is the one that opens it too.
#define TOLVANE_TEXT_ABOUTBOX "&About Tolvane..."
#define TOLVANE_TEXT_PREVIEW "&Preview...\tF2"
