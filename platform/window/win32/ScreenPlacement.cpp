#include "platform/window/win32/ScreenPlacement.h"

namespace {

// The offset that brings the span [start, start + length) within [low, high): the low edge wins
// where the span is the longer.
LONG Within(LONG start, LONG length, LONG low, LONG high) {
    if (start + length > high) {
        start = high - length;
    }
    return start < low ? low : start;
}

} // namespace

namespace tolvane {

RECT CentredWithin(const RECT& window, const RECT& over, const RECT& area) {
    const LONG width = window.right - window.left;
    const LONG height = window.bottom - window.top;
    const LONG left =
        Within(over.left + ((over.right - over.left) - width) / 2, width, area.left, area.right);
    const LONG top =
        Within(over.top + ((over.bottom - over.top) - height) / 2, height, area.top, area.bottom);
    return {left, top, left + width, top + height};
}

void PlaceDialogWindow(HWND hwnd) {
    HWND hOwner = ::GetWindow(hwnd, GW_OWNER);
    const bool bOverOwner = hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(
            ::MonitorFromWindow(bOverOwner ? hOwner : hwnd, MONITOR_DEFAULTTOPRIMARY), &monitor)) {
        return;
    }
    RECT window{};
    RECT over = monitor.rcWork;
    if (!::GetWindowRect(hwnd, &window) || (bOverOwner && !::GetWindowRect(hOwner, &over))) {
        return;
    }
    const RECT place = CentredWithin(window, over, monitor.rcWork);
    ::SetWindowPos(hwnd, nullptr, place.left, place.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

} // namespace tolvane
