#include "platform/shell/HelpPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvane {

namespace {

// The room a frame takes around the window, where the window system has told us; a guess for
// a window that has not been shown yet.
QMargins FrameMargins(const QWidget* window) {
    QRect frame = window->frameGeometry();
    QRect inner = window->geometry();
    if (window->isVisible() && frame != inner) {
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    }
    return {4, 28, 4, 4};
}

} // namespace

void PlaceWithinScreenOf(QWidget* window, const QWidget* anchor) {
    const QWidget* top = anchor ? anchor->window() : nullptr;
    QScreen* screen = top && top->screen() ? top->screen() : QGuiApplication::primaryScreen();
    if (!window || !screen) {
        return;
    }
    const QMargins frame = FrameMargins(window);
    // The area the window itself may take, its frame kept within the screen.
    const QRect area = screen->availableGeometry().marginsRemoved(frame);
    const QSize size = window->size().boundedTo(area.size());

    QPoint at = area.center() - QPoint(size.width() / 2, size.height() / 2);
    if (top) {
        const QRect beside = top->frameGeometry();
        const int right = beside.right() + 1 + frame.left();
        const int left = beside.left() - frame.right() - size.width();
        const int y =
            std::clamp(top->geometry().top(), area.top(), area.bottom() - size.height() + 1);
        const int roomRight = area.right() + 1 - right;
        const int roomLeft = left + size.width() - area.left();
        if (roomRight >= size.width()) {
            at = QPoint(right, y);
        } else if (left >= area.left()) {
            at = QPoint(left, y);
        } else {
            // No room beside it: against the screen's edge on the roomier side, over as little
            // of the dialog as can be.
            at = QPoint(roomRight >= roomLeft ? area.right() + 1 - size.width() : area.left(), y);
        }
    }
    at.setX(
        std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
    at.setY(
        std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    // The geometry without the frame, which the window system then puts around it.
    window->setGeometry(QRect(at, size));
}

} // namespace tolvane
