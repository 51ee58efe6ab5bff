// Where the windows open: the dialog, its About box, the folder picker and the help viewer wholly
// on the screen,
// their frames and title bars included, and the help beside the dialog when there is room. CTest
// runs this suite again at the scales 1, 1.5 and 2 on a screen of 1920 x 1080 pixels, once with
// frames the window system tells of and once with none, as on a display without a window
// manager.
#include "ui/FormFixture.h"

#include "browse/PickerDriver.h"
#include "ui/AboutDlg.h"
#include "ui/PlanDialog.h"
#include "ui/PreviewWindow.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QTableView>
#include <QTimer>

#include <string>

using tolvane::test::FormTest;

namespace {

// A frame of the usual desktops, for a window the window system tells no frame of: a title bar
// above and thin borders, in device-independent pixels.
constexpr QMargins kTypicalFrame{4, 28, 4, 4};

// The window with its frame: the one the window system told of, else a typical one.
QRect FramedGeometry(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    return frame != window->geometry() ? frame : window->geometry().marginsAdded(kTypicalFrame);
}

std::string Describe(const QRect& rect) {
    return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " +
           std::to_string(rect.width()) + "x" + std::to_string(rect.height());
}

class PlacementTest : public FormTest {
protected:
    void SetUp() override {
        FormTest::SetUp();
        screen = dlg->GetSafeHwnd()->screen();
        ASSERT_NE(screen, nullptr);
        area = screen->availableGeometry();
        // The scale asked for is the one the windows are shown at.
        const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR");
        if (!scale.isEmpty()) {
            ASSERT_DOUBLE_EQ(screen->devicePixelRatio(), scale.toDouble());
        }
    }

    void expectOnScreen(const QWidget* window, const char* what) const {
        SCOPED_TRACE(what);
        ASSERT_TRUE(window->isVisible());
        const QRect framed = FramedGeometry(window);
        EXPECT_TRUE(area.contains(framed))
            << Describe(framed) << " on a screen of " << Describe(area) << " at a scale of "
            << screen->devicePixelRatio();
    }

    QScreen* screen = nullptr;
    QRect area;
};

TEST_F(PlacementTest, DialogOpensWhollyOnScreen) {
    expectOnScreen(dlg->GetSafeHwnd(), "the dialog");
    // In the middle of the screen, give or take the frame.
    const QRect framed = FramedGeometry(dlg->GetSafeHwnd());
    EXPECT_LE(std::abs(framed.center().x() - area.center().x()), kTypicalFrame.left() + 1);
}

TEST_F(PlacementTest, AboutBoxOpensOverTheDialogWhollyOnScreen) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    about.ShowWindow(SW_SHOW);
    expectOnScreen(about.GetSafeHwnd(), "the About box");
    const QPoint middle = about.GetSafeHwnd()->geometry().center();
    EXPECT_LE((middle - dlg->GetSafeHwnd()->geometry().center()).manhattanLength(), 2);
    about.DestroyWindow();
}

TEST_F(PlacementTest, FolderPickerOpensOverTheDialogWhollyOnScreen) {
    tolvane::test::PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        expectOnScreen(&picker, "the folder picker");
        const QPoint middle = picker.geometry().center();
        EXPECT_LE((middle - dlg->GetSafeHwnd()->geometry().center()).manhattanLength(), 2);
        tolvane::test::PressCancel(picker);
    });
    click(IDC_BROWSE);
    EXPECT_EQ(steps.runs(), 1);
}

// The note column shows whole in the table's window: its words of every mark fit, and it ends
// inside the visible part of the table.
void ExpectNoteShown(const QTableView* view, const char* what) {
    SCOPED_TRACE(what);
    const int note = tolvane::PlanModel::Note;
    EXPECT_GE(view->columnWidth(note), tolvane::NoteColumnWidth(view));
    EXPECT_LE(view->columnViewportPosition(note) + view->columnWidth(note),
              view->viewport()->width());
    for (int column : {tolvane::PlanModel::CurrentName, tolvane::PlanModel::NewName}) {
        EXPECT_GT(view->columnWidth(column), 0) << column;
    }
}

// The preview: beside the form, over none of it, at every scale, the form moved aside where the
// screen has too little room for both; wide enough for its note column; and both on the screen.
TEST_F(PlacementTest, PreviewOpensBesideTheFormWideEnoughForItsNote) {
    dlg->SendMessage(WM_SYSCOMMAND, IDM_PREVIEW, 0);
    tolvane::PreviewWindow* preview = tolvane::FindPreview(*dlg);
    ASSERT_NE(preview, nullptr);
    expectOnScreen(preview, "the preview");
    expectOnScreen(dlg->GetSafeHwnd(), "the dialog");
    // A screen too small for both (the toolkit's own offscreen screen) leaves the rule aside.
    const int frames = 2 * (kTypicalFrame.left() + kTypicalFrame.right());
    if (area.width() <
        FramedGeometry(dlg->GetSafeHwnd()).width() + preview->narrowestWidth() + frames) {
        return;
    }
    EXPECT_FALSE(FramedGeometry(preview).intersects(FramedGeometry(dlg->GetSafeHwnd())))
        << "preview " << Describe(FramedGeometry(preview)) << ", dialog "
        << Describe(FramedGeometry(dlg->GetSafeHwnd()));
    EXPECT_GE(preview->width(), preview->narrowestWidth());
    ExpectNoteShown(preview->view(), "the preview's table");
    preview->close();
}

// The help opened while the preview is open stands clear of the preview: over the dialog if it
// must, never over the rows being read beside it.
TEST_F(PlacementTest, HelpOpensClearOfThePreview) {
    dlg->SendMessage(WM_SYSCOMMAND, IDM_PREVIEW, 0);
    tolvane::PreviewWindow* preview = tolvane::FindPreview(*dlg);
    ASSERT_NE(preview, nullptr);
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    expectOnScreen(viewer, "the help window");
    // Room for the preview and half the help file's 560 pixels, with their frames.
    const int frames = 2 * (kTypicalFrame.left() + kTypicalFrame.right());
    if (area.width() < FramedGeometry(preview).width() + 560 / 2 + frames) {
        return;
    }
    EXPECT_FALSE(FramedGeometry(viewer).intersects(FramedGeometry(preview)))
        << "help " << Describe(FramedGeometry(viewer)) << ", preview "
        << Describe(FramedGeometry(preview));
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
    preview->close();
}

// The plan opens beside the question it belongs to, which stays in sight to be answered, and
// shows its note column.
TEST_F(PlacementTest, PlanOpensBesideItsQuestion) {
    QMessageBox box(QMessageBox::Question, "tolvane_ui_tests", "Rename the files?",
                    QMessageBox::Yes | QMessageBox::No, dlg->GetSafeHwnd());
    box.show();
    tolvane::RenamePlan plan;
    plan.bRead = true;
    plan.rows.push_back({"IMG_1.JPG", "Trip1.JPG", tolvane::PlanMark::None});
    plan.rows.push_back({"IMG_2.JPG", "IMG_2.JPG", tolvane::PlanMark::NoRoom});
    bool bSeen = false;
    QTimer::singleShot(0, [&] {
        auto* details = qobject_cast<tolvane::PlanDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(details, nullptr);
        bSeen = true;
        expectOnScreen(details, "the plan");
        expectOnScreen(&box, "the question");
        ExpectNoteShown(details->view(), "the plan's table");
        const int frames = 2 * (kTypicalFrame.left() + kTypicalFrame.right());
        if (area.width() < FramedGeometry(&box).width() + details->narrowestWidth() + frames) {
            details->reject();
            return;
        }
        EXPECT_FALSE(FramedGeometry(details).intersects(FramedGeometry(&box)))
            << "plan " << Describe(FramedGeometry(details)) << ", question "
            << Describe(FramedGeometry(&box));
        details->reject();
    });
    tolvane::ShowPlanDialog(plan, &box);
    EXPECT_TRUE(bSeen);
}

// The help viewer: on the screen, beside the dialog when the room beside it holds at least half
// the width it asks for (the help file's 560 pixels), over as little of it as can be otherwise.
TEST_F(PlacementTest, HelpOpensWhollyOnScreenBesideTheDialogWhenThereIsRoom) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    expectOnScreen(viewer, "the help window");
    const QRect dialog = FramedGeometry(dlg->GetSafeHwnd());
    const QRect help = FramedGeometry(viewer);
    const int frameWidth = help.width() - viewer->width();
    const int room = std::max(area.right() - dialog.right(), dialog.left() - area.left());
    const bool bRoomBeside = room >= 560 / 2 + frameWidth;
    EXPECT_EQ(!help.intersects(dialog), bRoomBeside)
        << "help " << Describe(help) << ", dialog " << Describe(dialog) << ", room " << room;
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
}

} // namespace
