// The pictures and strings of the form: the icon's two images and the browse button's bitmap,
// in the sizes, colours and transparency the form calls for, and the window menu's string.
#include "res/Resources.h"
#include "res/resource.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

// The standard 16-colour palette.
const std::set<QRgb> kPalette = {
    qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
    qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
    qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255),
};

struct Picture {
    const char* name;
    QImage image;
    QSize size;
    bool opaque;                // no transparent pixel at all
    std::vector<QRgb> mustHave; // colours the picture shows
    std::vector<QPoint> clear;  // pixels that are transparent
    std::vector<QPoint> ground; // pixels of the light grey ground
};

TEST(Resources, PicturesAreTheFormsOwn) {
    HICON icon = LoadIconResource(IDR_MAINFRAME);
    HBITMAP bitmap = LoadBitmapResource("EXPLORER");
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(LoadIconResource(IDR_MAINFRAME), icon); // loaded once
    EXPECT_EQ(LoadIconResource(129), nullptr);
    EXPECT_EQ(LoadBitmapResource("FOLDER"), nullptr);
    EXPECT_EQ(LoadBitmapResource(nullptr), nullptr);

    const std::vector<Picture> pictures = {
        {"icon 32 x 32: white shapes outlined in black, a blue and a red band",
         icon->large.toImage(),
         {32, 32},
         false,
         {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)},
         {{0, 0}, {31, 0}, {0, 31}, {31, 31}},
         {}},
        {"icon 16 x 16: a four-coloured disc, black-and-white centre, black arrows on white",
         icon->small.toImage(),
         {16, 16},
         true,
         {qRgb(0, 128, 0), qRgb(255, 255, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 0),
          qRgb(255, 255, 255)},
         {},
         {}},
        {"bitmap EXPLORER: a yellow folder with a magnifying glass on light grey",
         bitmap->pixmap.toImage(),
         {15, 15},
         true,
         {qRgb(255, 255, 0), qRgb(0, 0, 0), qRgb(192, 192, 192)},
         {},
         {{0, 0}, {14, 0}, {0, 14}}},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Picture& p) {
        QImage image = p.image.convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), p.size);
        std::set<QRgb> seen;
        bool anyClear = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                QRgb px = image.pixel(x, y);
                int alpha = qAlpha(px);
                // A 1-bit mask: every pixel is either shown or not.
                EXPECT_TRUE(alpha == 0 || alpha == 255) << x << "," << y;
                if (alpha == 0) {
                    anyClear = true;
                    continue;
                }
                QRgb rgb = qRgb(qRed(px), qGreen(px), qBlue(px));
                EXPECT_TRUE(kPalette.count(rgb)) << x << "," << y;
                seen.insert(rgb);
            }
        }
        EXPECT_EQ(anyClear, !p.opaque);
        for (QRgb colour : p.mustHave) {
            EXPECT_TRUE(seen.count(colour)) << std::hex << colour;
        }
        for (QPoint at : p.clear) {
            EXPECT_EQ(qAlpha(image.pixel(at)), 0) << at.x() << "," << at.y();
        }
        for (QPoint at : p.ground) {
            EXPECT_EQ(image.pixel(at), qRgb(192, 192, 192)) << at.x() << "," << at.y();
        }
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        checkRow(p);
    }
}

TEST(Resources, StringTableHoldsOnlyTheWindowMenuEntries) {
    EXPECT_EQ(LoadStringResource(IDS_ABOUTBOX), "&About Tolvane...");
    EXPECT_EQ(LoadStringResource(IDS_PREVIEW), "&Preview...\tF2");
    for (UINT id : {0u, 100u, 102u, 128u, 0xE146u}) {
        EXPECT_EQ(LoadStringResource(id), "") << id;
    }
}

} // namespace
