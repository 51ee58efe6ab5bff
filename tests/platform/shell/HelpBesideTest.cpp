// Where the help viewer of the Windows build opens: each row a screen, the window that asked for
// help and the viewer's size, and where the viewer goes.
#include "platform/shell/help/HelpBeside.h"

#include <gtest/gtest.h>

namespace {

using tolvane::ScreenRect;

TEST(HelpBeside, PlacesTheViewerBesideTheAnchor) {
    const ScreenRect screen{0, 0, 1280, 1000};
    struct Row {
        const char* name;
        ScreenRect anchor;
        int width;
        int height;
        ScreenRect placed;
    };
    const Row rows[] = {
        {"room on the right", {100, 100, 500, 400}, 560, 620, {500, 100, 1060, 720}},
        {"room on the left only", {700, 100, 1100, 400}, 560, 620, {140, 100, 700, 720}},
        {"right before left when both have room",
         {300, 50, 400, 300},
         200,
         300,
         {400, 50, 600, 350}},
        {"narrower on the roomier side", {400, 100, 880, 400}, 560, 620, {880, 100, 1280, 720}},
        {"narrower on the left", {500, 100, 1000, 400}, 560, 620, {0, 100, 500, 720}},
        {"no room beside: against the roomier edge",
         {100, 100, 1080, 400},
         560,
         620,
         {720, 100, 1280, 720}},
        {"moved up to the screen's bottom", {100, 700, 500, 900}, 560, 620, {500, 380, 1060, 1000}},
        {"cut to the screen", {100, 0, 500, 400}, 2000, 1500, {500, 0, 1280, 1000}},
        {"no anchor: in the middle", {}, 560, 620, {360, 190, 920, 810}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ScreenRect placed =
            tolvane::PlaceHelpBeside(screen, row.anchor, row.width, row.height);
        EXPECT_EQ(placed.left, row.placed.left);
        EXPECT_EQ(placed.top, row.placed.top);
        EXPECT_EQ(placed.right, row.placed.right);
        EXPECT_EQ(placed.bottom, row.placed.bottom);
    }
}

TEST(HelpBeside, StaysWithinAScreenThatDoesNotStartAtZero) {
    const ScreenRect screen{1280, 40, 2560, 1024};
    const ScreenRect placed = tolvane::PlaceHelpBeside(screen, {1300, 0, 1700, 300}, 560, 620);
    EXPECT_EQ(placed, (ScreenRect{1700, 40, 2260, 660}));
}

} // namespace
