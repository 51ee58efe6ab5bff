// The pictures on screens of every pixel ratio: the pixel maps where they fit the device pixels
// exactly, the drawings rendered for the device pixels everywhere else, and the icon theme's
// sizes from the same code.
#include "res/Pictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

using tolvane::Picture;

struct Look {
    int colours;   // distinct colours of the shown pixels
    bool anyClear; // some pixel fully transparent
    bool anyBlend; // some pixel part transparent, or edges smoothed
    QRgb topLeft;  // the pixel in the top left corner, transparent ones as 0
};

Look LookAt(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    std::set<QRgb> colours;
    Look look{0, false, false, 0};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            QRgb px = image.pixel(x, y);
            look.anyClear |= qAlpha(px) == 0;
            look.anyBlend |= qAlpha(px) != 0 && qAlpha(px) != 255;
            if (qAlpha(px) != 0) {
                colours.insert(px);
            }
        }
    }
    look.colours = static_cast<int>(colours.size());
    look.topLeft = qAlpha(image.pixel(0, 0)) == 0 ? 0 : image.pixel(0, 0) | 0xFF000000u;
    return look;
}

TEST(Pictures, DrawnForTheScreensPixelRatio) {
    struct Row {
        const char* name;
        Picture picture;
        QSize size;
        qreal ratio;
        bool pixelMap; // the pixel map itself: 16 colours at most, a one-bit mask
        bool opaque;
        QRgb topLeft;
    };
    const Row rows[] = {
        {"icon at ratio 1", Picture::Icon, {32, 32}, 1.0, true, false, 0},
        {"icon at ratio 2", Picture::Icon, {32, 32}, 2.0, false, false, 0},
        {"icon at ratio 1.5", Picture::Icon, {32, 32}, 1.5, false, false, 0},
        {"small icon at ratio 1", Picture::SmallIcon, {16, 16}, 1.0, true, true, 0xFFFFFFFFu},
        {"small icon at ratio 2", Picture::SmallIcon, {16, 16}, 2.0, false, true, 0xFFFFFFFFu},
        {"browse at ratio 1", Picture::Browse, {15, 15}, 1.0, true, true, 0xFFC0C0C0u},
        {"browse at ratio 2", Picture::Browse, {15, 15}, 2.0, false, true, 0xFFC0C0C0u},
        {"browse at ratio 3", Picture::Browse, {15, 15}, 3.0, false, true, 0xFFC0C0C0u},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QPixmap pixmap = tolvane::DrawPicture(row.picture, row.size, row.ratio);
        EXPECT_EQ(pixmap.size(), row.size * row.ratio);
        EXPECT_EQ(pixmap.devicePixelRatio(), row.ratio);
        EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), row.size);
        Look look = LookAt(pixmap);
        if (row.pixelMap) {
            EXPECT_LE(look.colours, 16);
            EXPECT_FALSE(look.anyBlend);
        } else {
            // Rendered at the device's pixels, a drawing smooths its edges: a pixel map blown
            // up would keep its few colours.
            EXPECT_GT(look.colours, 16);
        }
        EXPECT_EQ(look.anyClear, !row.opaque);
        EXPECT_EQ(look.topLeft, row.topLeft) << std::hex << look.topLeft;
    }
}

// The desktop asks the window's icon at its sizes and ratios; up to 22 pixels it shows the
// small picture (opaque, white in the corner), above that the large one (transparent corners).
TEST(Pictures, ApplicationIconAtEverySize) {
    const QIcon icon = tolvane::ApplicationIcon();
    for (qreal ratio : {1.0, 2.0}) {
        for (int n : tolvane::IconThemeSizes()) {
            SCOPED_TRACE(std::to_string(n) + " at ratio " + std::to_string(ratio));
            QPixmap pixmap = icon.pixmap(QSize(n, n), ratio);
            EXPECT_EQ(pixmap.size(), QSize(n, n) * ratio);
            EXPECT_EQ(pixmap.deviceIndependentSize().toSize(), QSize(n, n));
            Look look = LookAt(pixmap);
            EXPECT_EQ(look.anyClear, n > 22);
        }
    }
    EXPECT_EQ(icon.availableSizes().size(), tolvane::IconThemeSizes().size());
}

} // namespace
