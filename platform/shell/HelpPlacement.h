// Where a window of our own opens beside the window it belongs to (the help beside the dialog,
// the preview beside the form, the plan beside its question): within the screen of that window,
// its frame and title bar included, over none of the windows it is to be read beside when there
// is room, never across the screen's edge.
#pragma once

class QWidget;

namespace tolvane {

// Whether the window that opens may move the window it belongs to aside, to make room for itself
// beside it where the screen has too little.
enum class AnchorMove { Never, AsideForRoom };

// Moves and if need be shrinks window (top-level, its size already set) to lie, with its frame,
// within the available area of the screen that holds anchor (the primary screen without one),
// beside the anchor's window and clear of the windows that window owns (the preview beside the
// form): to the right of them if it fits there, else to their left; else, when move allows it,
// with the anchor's window moved aside as far as the room needs (to the screen's edge at most);
// else narrower (down to nNarrowest, or half its width when nNarrowest is 0) on the roomier
// side; else clear of the owned windows at least; else against the edge of the screen on the
// roomier side. In the middle of the screen without an anchor.
void PlaceBeside(QWidget* window, QWidget* anchor, int nNarrowest = 0,
                 AnchorMove move = AnchorMove::Never);

// The help viewer's way: beside, never moving the window that asked for help.
void PlaceWithinScreenOf(QWidget* window, const QWidget* anchor);

} // namespace tolvane
