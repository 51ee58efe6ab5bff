#include "res/Resources.h"

#include "res/resource.h"

#include <QPainter>
#include <QPainterPath>

#include <cstring>

namespace {

// The 32 x 32 image: two white, black-outlined pages crossed by a blue and a red band, on a
// transparent ground.
QPixmap DrawLargeIcon() {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(4, 3, 15, 20);
    p.drawRect(12, 9, 15, 20);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 255));
    p.drawRect(2, 13, 28, 3);
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(2, 18, 28, 3);
    return pm;
}

// The 16 x 16 image, fully opaque: a disc in four colours with a black-and-white centre and two
// black arrows on white.
QPixmap DrawSmallIcon() {
    QPixmap pm(16, 16);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(0, 128, 0), QColor(255, 255, 0), QColor(255, 0, 0),
                              QColor(0, 0, 255)};
    for (int i = 0; i < 4; ++i) {
        p.setBrush(colours[i]);
        p.drawPie(QRect(2, 2, 12, 12), i * 90 * 16, 90 * 16);
    }
    p.setBrush(Qt::black);
    p.drawEllipse(QRect(6, 6, 4, 4));
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(7, 7, 2, 2));
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(0, 1, 3, 1);
    p.drawLine(3, 1, 2, 0);
    p.drawLine(15, 14, 12, 14);
    p.drawLine(12, 14, 13, 15);
    return pm;
}

// 15 x 15: a yellow folder with a magnifying glass on light grey.
QPixmap DrawExplorerBitmap() {
    QPixmap pm(15, 15);
    pm.fill(QColor(192, 192, 192));
    QPainter p(&pm);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(1, 4, 10, 7);
    p.drawRect(1, 3, 4, 1);
    p.setBrush(Qt::white);
    p.drawEllipse(QRect(7, 6, 5, 5));
    p.drawLine(11, 11, 13, 13);
    return pm;
}

} // namespace

HICON LoadIconResource(UINT nID) {
    if (nID != IDR_MAINFRAME) {
        return nullptr;
    }
    static IconResource icon = [] {
        IconResource r{IDR_MAINFRAME, DrawLargeIcon(), DrawSmallIcon(), QIcon()};
        r.icon.addPixmap(r.large);
        r.icon.addPixmap(r.small);
        return r;
    }();
    return &icon;
}

HBITMAP LoadBitmapResource(const char* pszName) {
    if (!pszName || std::strcmp(pszName, "EXPLORER") != 0) {
        return nullptr;
    }
    static BitmapResource bitmap{"EXPLORER", DrawExplorerBitmap()};
    return &bitmap;
}

CString LoadStringResource(UINT nID) {
    if (nID == IDS_ABOUTBOX) {
        return CString("&About Tolvane...");
    }
    return CString();
}
