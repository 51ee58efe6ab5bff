#include "platform/shell/HelpPlacement.h"

#include "platform/window/ScreenPlacement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvane {

namespace {

// Beside the dialog a help window may be narrower than it asks to be, down to this share of its
// width: still a comfortable line of text, and better than covering the dialog.
constexpr int kNarrowestShare = 2; // half

} // namespace

void PlaceWithinScreenOf(QWidget* window, const QWidget* anchor) {
    const QWidget* top = anchor ? anchor->window() : nullptr;
    QScreen* screen = ScreenFor(anchor);
    if (!window || !screen) {
        return;
    }
    const QMargins frame = FrameMarginsOf(window);
    // The area the window itself may take, its frame kept within the screen.
    const QRect area = WindowArea(screen, frame);
    QSize size = window->size().boundedTo(area.size());

    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    if (top) {
        // The dialog with its frame, told or typical.
        const QRect beside = top->geometry().marginsAdded(FrameMarginsOf(top));
        const int right = beside.right() + 1 + frame.left();
        const int leftEnd = beside.left() - frame.right(); // one past the window's right edge
        const int roomRight = area.right() + 1 - right;
        const int roomLeft = leftEnd - area.left();
        const int y = std::clamp(top->geometry().top(), area.top(),
                                 std::max(area.top(), area.bottom() - size.height() + 1));
        const int narrowest = size.width() / kNarrowestShare;
        if (roomRight >= size.width()) {
            at = QPoint(right, y);
        } else if (roomLeft >= size.width()) {
            at = QPoint(leftEnd - size.width(), y);
        } else if (std::max(roomRight, roomLeft) >= narrowest) {
            // Narrower, on the roomier side, so that it covers nothing of the dialog.
            size.setWidth(std::max(roomRight, roomLeft));
            at = QPoint(roomRight >= roomLeft ? right : leftEnd - size.width(), y);
        } else {
            // No room beside it: against the screen's edge on the roomier side, over as little
            // of the dialog as can be.
            at = QPoint(roomRight >= roomLeft ? area.right() + 1 - size.width() : area.left(), y);
        }
    }
    // The geometry without the frame, which the window system then puts around it.
    window->setGeometry(MovedWithin(QRect(at, size), area));
}

} // namespace tolvane
