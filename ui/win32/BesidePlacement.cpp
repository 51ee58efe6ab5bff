#include "ui/win32/BesidePlacement.h"

#include <algorithm>

namespace tolvane {

namespace {

// A stretch of the work area's width the window may take: from left up to one before end.
struct Span {
    LONG left;
    LONG end;
    LONG width() const { return end - left; }
};

std::vector<Span> FreeSpans(const RECT& work, const std::vector<RECT>& inTheWay) {
    std::vector<Span> spans{{work.left, work.right}};
    for (const RECT& other : inTheWay) {
        std::vector<Span> left;
        for (const Span& s : spans) {
            if (other.right <= s.left || other.left >= s.end) {
                left.push_back(s);
                continue;
            }
            if (other.left > s.left) {
                left.push_back({s.left, other.left});
            }
            if (other.right < s.end) {
                left.push_back({other.right, s.end});
            }
        }
        spans = std::move(left);
    }
    return spans;
}

// The nearest stretch first, the right before the left at the same distance, as one reads on.
LONG DistanceFromAnchor(const Span& s, const RECT& anchor) {
    const LONG right = s.left - anchor.right;
    const LONG left = anchor.left - s.end;
    return right >= 0 ? 2 * right : 2 * std::max(left, 0L) + 1;
}

// Against the side of the stretch nearer the anchor.
LONG LeftInSpan(const Span& s, LONG nWidth, const RECT& anchor) {
    return s.left >= (anchor.left + anchor.right) / 2 ? s.left : s.end - nWidth;
}

} // namespace

RECT PlaceBesideRects(const BesideRequest& r) {
    const LONG nWorkWidth = r.work.right - r.work.left;
    const LONG nWorkHeight = r.work.bottom - r.work.top;
    LONG nWidth = std::min<LONG>(r.size.cx, nWorkWidth);
    const LONG nHeight = std::min<LONG>(r.size.cy, nWorkHeight);
    const LONG nNarrowest = std::min<LONG>(std::max(r.nNarrowest, 1), nWidth);

    std::vector<RECT> inTheWay = r.inTheWay;
    inTheWay.push_back(r.anchor);
    std::vector<Span> spans = FreeSpans(r.work, inTheWay);
    std::sort(spans.begin(), spans.end(), [&](const Span& a, const Span& b) {
        return DistanceFromAnchor(a, r.anchor) < DistanceFromAnchor(b, r.anchor);
    });
    LONG x = 0;
    const auto fits = std::find_if(spans.begin(), spans.end(),
                                   [&](const Span& s) { return s.width() >= nWidth; });
    const auto widest =
        std::max_element(spans.begin(), spans.end(),
                         [](const Span& a, const Span& b) { return a.width() < b.width(); });
    if (fits != spans.end()) {
        x = LeftInSpan(*fits, nWidth, r.anchor);
    } else if (widest != spans.end() && widest->width() >= nNarrowest) {
        nWidth = widest->width();
        x = widest->left;
    } else {
        const bool bRightRoomier = r.work.right - r.anchor.right >= r.anchor.left - r.work.left;
        x = bRightRoomier ? r.work.right - nWidth : r.work.left;
    }
    const LONG y = std::max(r.work.top, std::min<LONG>(r.anchor.top, r.work.bottom - nHeight));
    return RECT{x, y, x + nWidth, y + nHeight};
}

void PlaceWindowBeside(HWND window, HWND anchor, const std::vector<RECT>& inTheWay,
                       int nNarrowest) {
    BesideRequest request{};
    RECT own{};
    ::GetWindowRect(window, &own);
    request.size = SIZE{own.right - own.left, own.bottom - own.top};
    request.nNarrowest = nNarrowest;
    request.inTheWay = inTheWay;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    HMONITOR hMonitor = ::MonitorFromWindow(anchor ? anchor : window, MONITOR_DEFAULTTOPRIMARY);
    if (!::GetMonitorInfoW(hMonitor, &monitor)) {
        return;
    }
    request.work = monitor.rcWork;
    if (anchor) {
        ::GetWindowRect(anchor, &request.anchor);
    } else {
        // No window to stand beside: the middle of the screen.
        const LONG x = (request.work.left + request.work.right - request.size.cx) / 2;
        const LONG y = (request.work.top + request.work.bottom - request.size.cy) / 2;
        request.anchor = RECT{x, y, x, y};
    }
    const RECT placed = PlaceBesideRects(request);
    ::SetWindowPos(window, nullptr, placed.left, placed.top, placed.right - placed.left,
                   placed.bottom - placed.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

std::vector<RECT> OwnerAndItsWindows(HWND owner, HWND except) {
    struct Search {
        HWND owner;
        HWND except;
        std::vector<RECT> rects;
    } search{owner, except, {}};
    RECT rect{};
    if (owner && ::GetWindowRect(owner, &rect)) {
        search.rects.push_back(rect);
    }
    ::EnumThreadWindows(
        ::GetCurrentThreadId(),
        [](HWND hWnd, LPARAM lParam) -> BOOL {
            auto* pSearch = reinterpret_cast<Search*>(lParam);
            RECT found{};
            if (hWnd != pSearch->except && ::GetWindow(hWnd, GW_OWNER) == pSearch->owner &&
                ::IsWindowVisible(hWnd) && ::GetWindowRect(hWnd, &found)) {
                pSearch->rects.push_back(found);
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.rects;
}

} // namespace tolvane
