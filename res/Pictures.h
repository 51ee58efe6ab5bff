// The program's pictures, sharp on every screen: each is kept twice, as the pixel map drawn
// for its own size (res/icons/*.xpm) and as a scalable drawing of the same picture
// (res/icons/*.svg). At its own size on a screen of ratio 1 the pixel map shows; at any other
// size or ratio the drawing is rendered for the screen's device pixels.
#pragma once

#include <QByteArray>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace tolvane {

enum class Picture {
    Icon,      // the application icon, 32 x 32
    SmallIcon, // its small form, 16 x 16, a picture of its own
    Browse,    // the browse button's folder, 15 x 15
};

// The picture at a size in device-independent pixels, for a screen of device pixel ratio
// dRatio: a pixmap of size * dRatio device pixels that knows its ratio.
QPixmap DrawPicture(Picture picture, QSize size, qreal dRatio);

// The picture's own size, that of its pixel map.
QSize PictureSize(Picture picture);

// The application icon at every size and ratio it is asked for: the small picture up to 22
// pixels, the large one above.
QIcon ApplicationIcon();

// The sizes the desktop's icon theme expects of an application icon.
QList<int> IconThemeSizes();

// The largest device pixel ratio of the screens there are (1 without a display).
qreal ScreenPixelRatio();

} // namespace tolvane
