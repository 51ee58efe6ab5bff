#include "platform/shell/HelpPlacement.h"

#include "platform/window/ScreenPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <vector>

namespace tolvane {

namespace {

// A stretch of the screen's width where the placed window (without its frame) may stand: from
// left up to one before end.
struct Span {
    int left;
    int end;
    int width() const { return end - left; }
};

// What is to be placed, and what it is placed beside.
struct Beside {
    QRect area;               // where the window itself may be, its frame kept within the screen
    QMargins frame;           // the placed window's frame
    QSize size;               // what the window asks for, bounded by the area
    int narrowest;            // the narrowest it may become beside the others
    QRect anchor;             // the anchor's window with its frame
    std::vector<QRect> owned; // the windows the anchor's window owns, with their frames
};

QRect Framed(const QWidget* window) {
    return window->geometry().marginsAdded(FrameMarginsOf(window));
}

// The visible windows that the anchor's window owns, other than the one being placed: a window
// opened beside the form is read beside the form's other companions too.
std::vector<QRect> OwnedWindows(const QWidget* top, const QWidget* placed) {
    std::vector<QRect> owned;
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        if (w != placed && w != top && w->isVisible() && w->windowType() != Qt::Popup &&
            w->parentWidget() && w->parentWidget()->window() == top) {
            owned.push_back(Framed(w));
        }
    }
    return owned;
}

// The stretches of the area's width that a window with this frame may take without its frame
// touching any of the windows in the way. A window in the way is taken as high as the screen:
// the windows placed here are all taller than they are wide.
std::vector<Span> FreeSpans(const Beside& b, const std::vector<QRect>& inTheWay) {
    std::vector<Span> spans{{b.area.left(), b.area.right() + 1}};
    for (const QRect& other : inTheWay) {
        const int cutLeft = other.left() - b.frame.right();
        const int cutEnd = other.right() + 1 + b.frame.left();
        std::vector<Span> left;
        for (const Span& s : spans) {
            if (cutEnd <= s.left || cutLeft >= s.end) {
                left.push_back(s);
                continue;
            }
            if (cutLeft > s.left) {
                left.push_back({s.left, cutLeft});
            }
            if (cutEnd < s.end) {
                left.push_back({cutEnd, s.end});
            }
        }
        spans = std::move(left);
    }
    return spans;
}

// How far a stretch lies from the anchor: the nearest comes first, and on the right before the
// left at the same distance, as one reads on.
int DistanceFromAnchor(const Span& s, const QRect& anchor) {
    const int right = s.left - (anchor.right() + 1);
    const int left = anchor.left() - s.end;
    return right >= 0 ? 2 * right : 2 * std::max(left, 0) + 1;
}

// Where the window stands in a stretch: against the side nearer the anchor.
QRect InSpan(const Span& s, int nWidth, int y, const QRect& anchor) {
    const int x = s.left >= anchor.center().x() ? s.left : s.end - nWidth;
    return QRect(x, y, nWidth, 0);
}

// Whether a window may stand beside the others narrower than it asks to be.
enum class Narrower { No, Allowed };

// The window beside the others, at its width or (where allowed) narrower, or nothing when no
// stretch holds it.
std::optional<QRect> PlaceInSpans(const Beside& b, const std::vector<QRect>& inTheWay, int y,
                                  Narrower narrower = Narrower::Allowed) {
    std::vector<Span> spans = FreeSpans(b, inTheWay);
    std::sort(spans.begin(), spans.end(), [&](const Span& l, const Span& r) {
        return DistanceFromAnchor(l, b.anchor) < DistanceFromAnchor(r, b.anchor);
    });
    for (const Span& s : spans) {
        if (s.width() >= b.size.width()) {
            return InSpan(s, b.size.width(), y, b.anchor);
        }
    }
    const auto widest =
        std::max_element(spans.begin(), spans.end(),
                         [](const Span& l, const Span& r) { return l.width() < r.width(); });
    if (narrower == Narrower::Allowed && widest != spans.end() && widest->width() >= b.narrowest) {
        return InSpan(*widest, widest->width(), y, b.anchor);
    }
    return std::nullopt;
}

// Moves the anchor's window towards the edge that has more room already, as far as the window to
// be placed needs (or as far as the screen lets it), and tells where the anchor now is.
QRect MoveAnchorAside(QWidget* top, const Beside& b) {
    const QRect framed = b.anchor;
    const QRect screen = b.area.marginsAdded(b.frame);
    const int roomRight = screen.right() - framed.right() - b.frame.left() - b.frame.right();
    const int roomLeft = framed.left() - screen.left() - b.frame.left() - b.frame.right();
    const int need = b.size.width();
    int shift = 0;
    if (roomRight >= roomLeft) {
        shift = -std::min(std::max(need - roomRight, 0), framed.left() - screen.left());
    } else {
        shift = std::min(std::max(need - roomLeft, 0), screen.right() - framed.right());
    }
    top->move(top->pos() + QPoint(shift, 0));
    return framed.translated(shift, 0);
}

// The placing itself; movable is the anchor's window where it may move aside, else null.
void Place(QWidget* window, const QWidget* anchor, int nNarrowest, QWidget* movable) {
    const QWidget* top = anchor ? anchor->window() : nullptr;
    QScreen* screen = ScreenFor(anchor);
    if (!window || !screen) {
        return;
    }
    Beside b;
    b.frame = FrameMarginsOf(window);
    b.area = WindowArea(screen, b.frame);
    b.size = window->size().boundedTo(b.area.size());
    b.narrowest = std::min(nNarrowest > 0 ? nNarrowest : b.size.width() / 2, b.size.width());

    QRect placed(b.area.center() - QPoint(b.size.width() / 2, b.size.height() / 2), b.size);
    if (top) {
        b.anchor = Framed(top);
        b.owned = OwnedWindows(top, window);
        const int y = std::clamp(top->geometry().top(), b.area.top(),
                                 std::max(b.area.top(), b.area.bottom() - b.size.height() + 1));
        std::vector<QRect> all = b.owned;
        all.push_back(b.anchor);
        // A window that may move its anchor takes its whole width before it takes less.
        std::optional<QRect> at =
            PlaceInSpans(b, all, y, movable ? Narrower::No : Narrower::Allowed);
        if (!at && movable) {
            // The window we open is the one to be read now: the anchor makes room for it.
            b.anchor = MoveAnchorAside(movable, b);
            all.back() = b.anchor;
            at = PlaceInSpans(b, all, y);
        }
        if (!at) {
            // Over the anchor rather than over its companions, which are read beside it.
            at = PlaceInSpans(b, b.owned, y);
        }
        if (!at) {
            // No room beside it: against the screen's edge on the roomier side, over as little
            // of the anchor as can be.
            const int roomRight = b.area.right() - b.anchor.right();
            const int roomLeft = b.anchor.left() - b.area.left();
            at = QRect(roomRight >= roomLeft ? b.area.right() + 1 - b.size.width() : b.area.left(),
                       y, b.size.width(), 0);
        }
        placed = QRect(at->topLeft(), QSize(at->width(), b.size.height()));
    }
    // The geometry without the frame, which the window system then puts around it.
    window->setGeometry(MovedWithin(placed, b.area));
}

} // namespace

void PlaceBeside(QWidget* window, QWidget* anchor, int nNarrowest, AnchorMove move) {
    QWidget* movable = anchor && move == AnchorMove::AsideForRoom ? anchor->window() : nullptr;
    Place(window, anchor, nNarrowest, movable);
}

void PlaceWithinScreenOf(QWidget* window, const QWidget* anchor) {
    Place(window, anchor, 0, nullptr);
}

} // namespace tolvane
