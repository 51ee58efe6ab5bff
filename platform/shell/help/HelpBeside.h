// Where the help viewer opens beside the window that asked for help, in plain numbers, for a
// build whose windows are not Qt's (the Qt build has platform/shell/HelpPlacement.h): beside it
// and over none of it where the screen has room, never across the screen's edge.
#pragma once

namespace tolvane {

// A rectangle of the screen, in pixels, its right and bottom edges not in it.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// The viewer's frame (width x height, frame included) within area (the screen's work area),
// beside anchor (the frame of the window that asked; empty for none): to its right if it fits
// there, else to its left; else narrower, down to half its width, on the roomier side; else
// against the screen's edge on the roomier side, over as little of the anchor as can be. At the
// anchor's height, moved up as far as the screen's bottom needs; in the middle of the area
// without an anchor. The size is cut to the area first.
ScreenRect PlaceHelpBeside(const ScreenRect& area, const ScreenRect& anchor, int width, int height);

} // namespace tolvane
