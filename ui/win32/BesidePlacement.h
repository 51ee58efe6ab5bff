// Where a window of our own opens beside the window it belongs to (the plan beside the run's
// question, the preview beside the form): within the work area of that window's screen, over
// none of the windows it is to be read beside when there is room. The arithmetic is on
// rectangles alone, so that a test can try it on any screen.
#pragma once

#include <windows.h>

#include <vector>

namespace tolvane {

struct BesideRequest {
    RECT work;                  // the screen's work area
    SIZE size;                  // the size the window asks for, frame included
    int nNarrowest;             // the narrowest it may become beside the others
    RECT anchor;                // the window it belongs to
    std::vector<RECT> inTheWay; // the windows it should not cover, the anchor among them
};

// The window's rectangle: to the right of the windows in the way if it fits there, else to their
// left, the nearer side of the anchor first; else as wide as the widest free stretch, when that
// is not narrower than nNarrowest; else against the screen's edge on the roomier side of the
// anchor. Its top is the anchor's, moved up as far as the screen needs; never taller or wider
// than the work area.
RECT PlaceBesideRects(const BesideRequest& request);

// Moves and sizes window (its size already set) beside anchor, clear of the rectangles in the
// way (the anchor's window is always among them), on the screen of the anchor.
void PlaceWindowBeside(HWND window, HWND anchor, const std::vector<RECT>& inTheWay, int nNarrowest);

// The rectangles of owner and of the visible windows it owns, other than except: a window opened
// beside the form is read beside the form's other companions too.
std::vector<RECT> OwnerAndItsWindows(HWND owner, HWND except);

} // namespace tolvane
