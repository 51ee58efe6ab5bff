#include "platform/shell/help/HelpBeside.h"

#include <algorithm>

namespace tolvane {

ScreenRect PlaceHelpBeside(const ScreenRect& area, const ScreenRect& anchor, int width,
                           int height) {
    width = std::max(0, std::min(width, area.width()));
    height = std::max(0, std::min(height, area.height()));
    if (anchor.width() <= 0 || anchor.height() <= 0) {
        const int left = area.left + (area.width() - width) / 2;
        const int top = area.top + (area.height() - height) / 2;
        return {left, top, left + width, top + height};
    }
    const int top = std::clamp(anchor.top, area.top, area.bottom - height);
    const int roomRight = std::max(0, area.right - anchor.right);
    const int roomLeft = std::max(0, anchor.left - area.left);
    int left = 0;
    if (roomRight >= width) {
        left = anchor.right;
    } else if (roomLeft >= width) {
        left = anchor.left - width;
    } else if (std::max(roomRight, roomLeft) >= width / 2 && std::max(roomRight, roomLeft) > 0) {
        // Narrower, but still beside: the anchor stays in sight.
        if (roomRight >= roomLeft) {
            left = anchor.right;
            width = roomRight;
        } else {
            width = roomLeft;
            left = anchor.left - width;
        }
    } else {
        left = roomRight >= roomLeft ? area.right - width : area.left;
    }
    return {left, top, left + width, top + height};
}

} // namespace tolvane
