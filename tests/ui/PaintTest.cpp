// The minimised window: its icon drawn in the middle of the client area, and the icon given as
// the cursor for dragging it.
#include "ui/FormFixture.h"

#include "res/Resources.h"

#include <QImage>

using tolvane::test::FormTest;

namespace {

struct Drawn {
    int x;
    int y;
    HICON icon;
};

class PaintTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        CPaintDC::SetDrawIconObserver([this](int x, int y, HICON icon) {
            drawn.push_back({x, y, icon});
        });
    }
    void TearDown() override {
        CPaintDC::SetDrawIconObserver({});
        FormTest::TearDown();
    }
    // Gives the window a client area of that size and minimises it.
    void minimiseAt(int width, int height) {
        QWidget* w = dlg->GetSafeHwnd();
        w->setFixedSize(width, height);
        w->showMinimized();
    }
    std::vector<Drawn> drawn;
};

struct CentreCase {
    int width;
    int height;
    int x;
    int y;
};

// x = (width - 32 + 1) / 2 with division toward zero, and so y.
const CentreCase kCentres[] = {
    {36, 36, 2, 2},   {37, 38, 3, 3},     {32, 32, 0, 0},   {31, 30, 0, 0},       {0, 0, -15, -15},
    {1, 2, -15, -14}, {10, 100, -10, 34}, {100, 31, 34, 0}, {530, 427, 249, 198},
};

TEST_F(PaintTest, IconIsCentredWithDivisionTowardZero) {
    EXPECT_EQ(GetSystemMetrics(SM_CXICON), 32);
    EXPECT_EQ(GetSystemMetrics(SM_CYICON), 32);
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const CentreCase& c) {
        minimiseAt(c.width, c.height);
        ASSERT_TRUE(dlg->IsIconic());
        RECT rect;
        dlg->GetClientRect(&rect);
        ASSERT_EQ(rect.right - rect.left, c.width);
        ASSERT_EQ(rect.bottom - rect.top, c.height);
        drawn.clear();
        dlg->SendMessage(WM_PAINT);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.x);
        EXPECT_EQ(drawn[0].y, c.y);
        EXPECT_EQ(drawn[0].icon, dlg->m_hIcon);
    };
    for (const CentreCase& c : kCentres) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        checkRow(c);
    }
}

TEST_F(PaintTest, NormalWindowPaintsAsUsual) {
    ASSERT_FALSE(dlg->IsIconic());
    dlg->TakeDefaultRequest();
    dlg->SendMessage(WM_PAINT);
    EXPECT_TRUE(drawn.empty());
    EXPECT_TRUE(dlg->TakeDefaultRequest());
}

// Painted for real, the minimised window shows the icon's pixels at the centre on the form's
// own ground.
TEST_F(PaintTest, MinimisedWindowShowsItsIcon) {
    minimiseAt(100, 80);
    QImage image(100, 80, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    // The window itself, without its controls, as a minimised window has nothing else to show.
    dlg->GetSafeHwnd()->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].x, 34);
    ASSERT_EQ(drawn[0].y, 24);
    QImage icon = dlg->m_hIcon->large.toImage().convertToFormat(QImage::Format_ARGB32);
    QColor ground = dlg->GetSafeHwnd()->palette().window().color();
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            QColor want = icon.pixelColor(x, y);
            QColor got = image.pixelColor(34 + x, 24 + y);
            if (want.alpha() == 255) {
                ++opaque;
                EXPECT_EQ(got.rgb(), want.rgb()) << x << "," << y;
            } else if (want.alpha() == 0) {
                EXPECT_EQ(got.rgb(), ground.rgb()) << x << "," << y;
            }
        }
    }
    EXPECT_GT(opaque, 200);
    EXPECT_EQ(image.pixelColor(0, 0).rgb(), ground.rgb());
}

TEST_F(PaintTest, DragCursorIsTheIcon) {
    LRESULT result = dlg->SendMessage(WM_QUERYDRAGICON);
    EXPECT_EQ(reinterpret_cast<HCURSOR>(result), dlg->m_hIcon);
    EXPECT_EQ(dlg->OnQueryDragIcon(), dlg->m_hIcon);
    EXPECT_NE(dlg->m_hIcon, nullptr);
}

} // namespace
