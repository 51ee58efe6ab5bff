#include "platform/window/DevicePixels.h"

#include <QPointF>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tolvane {

namespace {

// The toolkit keeps a screen's top left corner where the system puts it and scales what lies
// beyond it: that corner is the origin the ratio multiplies from.
QPointF ScreenOrigin(const QWidget* pWidget) {
    const QScreen* pScreen = pWidget->screen();
    return pScreen ? QPointF(pScreen->geometry().topLeft()) : QPointF();
}

} // namespace

QRect ToDevicePixels(const QWidget* pWidget, const QRect& logical) {
    if (!pWidget || logical.isNull()) {
        return logical;
    }
    const qreal ratio = pWidget->devicePixelRatioF();
    const QPointF origin = ScreenOrigin(pWidget);
    const QPointF topLeft = origin + (QPointF(logical.topLeft()) - origin) * ratio;
    return QRect(topLeft.toPoint(),
                 QSize(qRound(logical.width() * ratio), qRound(logical.height() * ratio)));
}

QPoint FromDevicePixels(const QWidget* pWidget, const QPoint& device) {
    if (!pWidget) {
        return device;
    }
    const qreal ratio = pWidget->devicePixelRatioF();
    const QPointF origin = ScreenOrigin(pWidget);
    return (origin + (QPointF(device) - origin) / ratio).toPoint();
}

} // namespace tolvane
