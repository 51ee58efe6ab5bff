// Where a top-level window opens: wholly within the free area of a screen, its frame and title
// bar included. A window that has not shown yet has no frame the window system has told of, and
// a desktop without a window manager draws none; either way the window is placed so that a
// typical frame fits around it, so that its title bar is never above the screen's edge.
#pragma once

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace tolvane {

// The room the window system's frame takes around a top-level window: what the window system
// has told, else what a typical frame takes (a title bar above, thin borders).
QMargins FrameMarginsOf(const QWidget* window);

// The screen a window opens on: that of the anchor's window, else the primary screen.
QScreen* ScreenFor(const QWidget* anchor);

// The area that the window itself (without its frame) may take on the screen, so that the
// frame stays within the screen's free area.
QRect WindowArea(const QScreen* screen, const QMargins& frame);

// The rectangle moved into the area, as far as it needs: the top left stays inside when the
// rectangle is larger than the area, so that the title bar and the window's start show.
QRect MovedWithin(const QRect& rect, const QRect& area);

// Opens a dialog's window centred over its owner's window, or on the screen without one, and
// wholly on the screen.
void PlaceDialogWindow(QWidget* window, const QWidget* owner);

} // namespace tolvane
