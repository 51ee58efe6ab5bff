#include "res/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

#include "res/icons/explorer.xpm"
#include "res/icons/tolvane-16.xpm"
#include "res/icons/tolvane-32.xpm"

// The drawings are built into the program, from a static library: naming the resource here
// keeps it in the link.
static void InitPictureResources() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(icons);
        done = true;
    }
}

namespace tolvane {

namespace {

struct PictureSource {
    Picture picture;
    const char* const* xpm;
    QSize size;
    const char* svg; // in the resources
};

const PictureSource kSources[] = {
    {Picture::Icon, tolvane_32_xpm, {32, 32}, ":/icons/tolvane.svg"},
    {Picture::SmallIcon, tolvane_16_xpm, {16, 16}, ":/icons/tolvane-small.svg"},
    {Picture::Browse, explorer_xpm, {15, 15}, ":/icons/explorer.svg"},
};

const PictureSource& SourceOf(Picture picture) {
    for (const PictureSource& source : kSources) {
        if (source.picture == picture) {
            return source;
        }
    }
    return kSources[0];
}

QPixmap RenderDrawing(const PictureSource& source, QSize device) {
    InitPictureResources();
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(QString::fromLatin1(source.svg));
    if (renderer.isValid()) {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(device)));
    } else {
        // Without its drawing the picture is still there, only blurred.
        image = QImage(source.xpm).scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(image);
}

// Icons of the desktop are asked for at sizes in device-independent pixels and a ratio.
class PictureIconEngine : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/,
                         qreal scale) override {
        // Qt hands the size in device pixels here; the picture is chosen by the size it
        // shows at, and drawn for the device pixels.
        const qreal ratio = scale > 0 ? scale : 1.0;
        const QSize shown(qRound(size.width() / ratio), qRound(size.height() / ratio));
        const Picture picture = shown.width() <= 22 ? Picture::SmallIcon : Picture::Icon;
        return DrawPicture(picture, shown, ratio);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size() * ratio, mode, state, ratio));
    }
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (int n : IconThemeSizes()) {
            sizes.push_back(QSize(n, n));
        }
        return sizes;
    }
    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        return size;
    }
    QIconEngine* clone() const override { return new PictureIconEngine; }
    QString key() const override { return QStringLiteral("tolvane.picture"); }
};

} // namespace

QSize PictureSize(Picture picture) {
    return SourceOf(picture).size;
}

QPixmap DrawPicture(Picture picture, QSize size, qreal dRatio) {
    const PictureSource& source = SourceOf(picture);
    const qreal ratio = dRatio > 0 ? dRatio : 1.0;
    const QSize device(qRound(size.width() * ratio), qRound(size.height() * ratio));
    // The pixel map was drawn pixel by pixel for its own size: nothing renders it better.
    QPixmap pixmap = device == source.size ? QPixmap(source.xpm) : RenderDrawing(source, device);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon ApplicationIcon() {
    return QIcon(new PictureIconEngine);
}

QList<int> IconThemeSizes() {
    return {16, 22, 24, 32, 48, 64, 128, 256};
}

qreal ScreenPixelRatio() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->devicePixelRatio() : 1.0;
}

} // namespace tolvane
