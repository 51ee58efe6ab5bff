// Where a dialog of the Win32 framework goes on the screen: its template puts it at 0,0 and asks
// for no centring, so the framework centres it, over its owner, or on the screen when it has
// none, wholly within the screen's work area, as the Qt build's ScreenPlacement does.
#pragma once

#include <windows.h>

namespace tolvane {

// The place of a window as large as window: centred over the rectangle over, then moved as little
// as needed to lie wholly within area; where it is larger than area, its left and top edges lie on
// area's, so that its title bar and its first controls can be reached.
RECT CentredWithin(const RECT& window, const RECT& over, const RECT& area);

// Moves a dialog to its place: centred over its owner's window, or over the work area of the
// screen when it has no owner or the owner is hidden or minimised, within that work area.
void PlaceDialogWindow(HWND hwnd);

} // namespace tolvane
