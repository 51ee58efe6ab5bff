// Where a screen reader or a magnifier is told a thing is on the screen. The toolkit's own
// accounts give their places in its logical pixels, which the scale factor (QT_SCALE_FACTOR, or
// the screen's ratio) multiplies into the screen's pixels; on X11 a tool that asks through
// AT-SPI works in the screen's pixels, so at 1.5 it would look a third short of the control.
// The accounts of our own give the screen's pixels.
#pragma once

class QPoint;
class QRect;
class QWidget;

namespace tolvane {

// A rectangle in global logical pixels, on the screen of the widget, in the screen's pixels.
QRect ToDevicePixels(const QWidget* pWidget, const QRect& logical);

// A point in the screen's pixels, on the screen of the widget, in global logical pixels.
QPoint FromDevicePixels(const QWidget* pWidget, const QPoint& device);

} // namespace tolvane
