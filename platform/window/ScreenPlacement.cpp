#include "platform/window/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace tolvane {

namespace {

// A frame as the usual desktops draw it, in the toolkit's device-independent pixels: at a
// scale of 2 a window manager that draws its frames at the screen's scale draws this, one that
// does not draws half of it.
constexpr QMargins kTypicalFrame{4, 32, 4, 4};

} // namespace

QMargins FrameMarginsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (window->isVisible() && frame != inner) {
        return {inner.left() - frame.left(), inner.top() - frame.top(),
                frame.right() - inner.right(), frame.bottom() - inner.bottom()};
    }
    return kTypicalFrame;
}

QScreen* ScreenFor(const QWidget* anchor) {
    const QWidget* top = anchor ? anchor->window() : nullptr;
    return top && top->screen() ? top->screen() : QGuiApplication::primaryScreen();
}

QRect WindowArea(const QScreen* screen, const QMargins& frame) {
    return screen ? screen->availableGeometry().marginsRemoved(frame) : QRect();
}

QRect MovedWithin(const QRect& rect, const QRect& area) {
    const int x =
        std::clamp(rect.x(), area.left(), std::max(area.left(), area.right() + 1 - rect.width()));
    const int y =
        std::clamp(rect.y(), area.top(), std::max(area.top(), area.bottom() + 1 - rect.height()));
    return QRect(QPoint(x, y), rect.size());
}

void PlaceDialogWindow(QWidget* window, const QWidget* owner) {
    QScreen* screen = ScreenFor(owner);
    if (!window || !screen) {
        return;
    }
    const QRect area = WindowArea(screen, FrameMarginsOf(window));
    const QRect over = owner ? owner->window()->geometry() : area;
    QRect rect(QPoint(), window->size());
    rect.moveCenter(over.center());
    // The geometry without the frame, which the window system then puts around it.
    window->setGeometry(MovedWithin(rect, area));
}

} // namespace tolvane
