// Where a help viewer window opens: within the screen of the window that asked for help, its
// frame and title bar included, beside it when there is room, never across the screen's edge.
#pragma once

class QWidget;

namespace tolvane {

// Moves and if need be shrinks window (top-level, its size already set) to lie, with its frame,
// within the available area of the screen that holds anchor (the primary screen without one): to
// the right of the anchor's window if it fits there, else to its left, else narrower (down to
// half its width) on the roomier side, else against the edge of the screen on the roomier side;
// in the middle of the screen without an anchor.
void PlaceWithinScreenOf(QWidget* window, const QWidget* anchor);

} // namespace tolvane
