// The forms as built from their templates: the frame, the font and its dialog units, every
// control where the template puts it, every caption inside its control, and no control over
// another.
#include "ui/FormFixture.h"

#include "res/DialogTemplates.h"
#include "ui/AboutDlg.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <cstring>

using tolvane::test::FormTest;

namespace {

class LayoutTest : public FormTest {
protected:
    // Checks one built dialog against its template.
    void checkForm(CDialog& form) {
        const tolvane::DialogTemplate* t = form.GetTemplate();
        ASSERT_NE(t, nullptr);
        QWidget* window = form.GetSafeHwnd();
        ASSERT_NE(window, nullptr);
        SCOPED_TRACE(t->caption);

        // The font: the template's face where the system has it, else the nearest sans-serif.
        QFont font = window->font();
        EXPECT_EQ(font.pointSize(), t->pointSize);
        if (!QFontDatabase::families().contains(t->typeface) &&
            QFontDatabase::families().contains("DejaVu Sans")) {
            EXPECT_EQ(font.family(), "DejaVu Sans");
        }
        // Dialog units from the font, as the original platform reckons them.
        QFontMetrics fm(font);
        int alphabet = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        int baseX = (alphabet / 26 + 1) / 2;
        int baseY = fm.height();
        EXPECT_EQ(form.DluToPixelsX(4), baseX);
        EXPECT_EQ(form.DluToPixelsY(8), baseY);

        // A fixed size, no maximise box.
        EXPECT_EQ(window->size(), QSize(form.DluToPixelsX(t->cx), form.DluToPixelsY(t->cy)));
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        Qt::WindowFlags flags = window->windowFlags();
        EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(flags & Qt::WindowTitleHint);
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), bool(t->style & WS_MINIMIZEBOX));
        // Its own taskbar button: a window of its own, not a dialog over another.
        EXPECT_EQ((flags & Qt::WindowType_Mask) == Qt::Window, bool(t->exStyle & WS_EX_APPWINDOW));
        EXPECT_EQ(window->windowTitle(), t->caption);

        ASSERT_EQ(form.GetControlCount(), t->itemCount);
        QRect client = window->rect();
        std::vector<std::pair<int, QRect>> placed;
        for (int i = 0; i < t->itemCount; ++i) {
            const tolvane::DialogItem& item = t->items[i];
            const CDialog::ControlSlot& slot = form.GetControlSlot(i);
            QWidget* w = slot.hWnd;
            SCOPED_TRACE("control #" + std::to_string(i + 1) + " " + item.text);
            QRect want(form.DluToPixelsX(item.x), form.DluToPixelsY(item.y),
                       form.DluToPixelsX(item.cx), form.DluToPixelsY(item.cy));
            EXPECT_EQ(w->geometry(), want);
            EXPECT_TRUE(client.contains(want));
            EXPECT_EQ(w->isHidden(), !(item.style & WS_VISIBLE));
            EXPECT_EQ(w->isEnabled(), !(item.style & WS_DISABLED));
            QFontMetrics wm(w->font());
            EXPECT_LE(wm.height(), w->height());

            // Every caption whole inside its control.
            if (auto* group = qobject_cast<QGroupBox*>(w)) {
                EXPECT_LE(wm.horizontalAdvance(group->title()) + 2 * 9, w->width());
                continue; // a frame around others
            }
            if (auto* button = qobject_cast<QAbstractButton*>(w);
                qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
                // The caption is drawn in the room beside the box or circle.
                bool radio = qobject_cast<QRadioButton*>(w) != nullptr;
                QStyleOptionButton option;
                option.initFrom(button);
                option.text = button->text();
                QRect room = w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents
                                                              : QStyle::SE_CheckBoxContents,
                                                        &option, w);
                QRect box = w->style()->subElementRect(radio ? QStyle::SE_RadioButtonIndicator
                                                             : QStyle::SE_CheckBoxIndicator,
                                                       &option, w);
                EXPECT_LE(wm.horizontalAdvance(button->text()), room.width());
                EXPECT_TRUE(w->rect().contains(box));
            } else if (auto* push = qobject_cast<QPushButton*>(w)) {
                EXPECT_LE(wm.horizontalAdvance(push->text()) + 8, w->width());
            } else if (auto* label = qobject_cast<QLabel*>(w)) {
                if (!label->text().isEmpty()) {
                    QStringList lines = label->text().split('\n');
                    bool wraps =
                        lines.size() == 1 && wm.horizontalAdvance(label->text()) > w->width();
                    if (wraps) {
                        EXPECT_LE(label->heightForWidth(w->width()), w->height());
                    } else {
                        for (const QString& line : lines) {
                            EXPECT_LE(wm.horizontalAdvance(line), w->width()) << qPrintable(line);
                        }
                        EXPECT_LE(static_cast<int>(lines.size()) * wm.height(), w->height());
                    }
                } else if (!label->pixmap().isNull()) {
                    EXPECT_LE(label->pixmap().width(), w->width());
                    EXPECT_LE(label->pixmap().height(), w->height());
                }
            }
            placed.emplace_back(item.id, want);
        }
        // No control lies over another (group boxes only frame them).
        for (size_t a = 0; a < placed.size(); ++a) {
            for (size_t b = a + 1; b < placed.size(); ++b) {
                EXPECT_FALSE(placed[a].second.intersects(placed[b].second))
                    << placed[a].first << " and " << placed[b].first;
            }
        }
    }

    QRect rectOf(int nID) const { return widget(nID)->geometry(); }
};

TEST_F(LayoutTest, MainFormHoldsItsTemplate) {
    checkForm(*dlg);
    // The summary as the start shows it fits its line as well.
    QLabel* summary = qobject_cast<QLabel*>(widget(IDC_EXT_SUMMARY));
    ASSERT_NE(summary, nullptr);
    EXPECT_LE(QFontMetrics(summary->font()).horizontalAdvance(summary->text()), summary->width());
}

TEST_F(LayoutTest, ControlsStandWhereTheFormPutsThem) {
    // The radio for listed extensions above the one for all files, the summary between.
    EXPECT_LT(rectOf(IDC_LISTED_EXTENSIONS).bottom(), rectOf(IDC_EXT_SUMMARY).top());
    EXPECT_LT(rectOf(IDC_EXT_SUMMARY).bottom(), rectOf(IDC_ALL_FILES).top());
    // The browse button at the right end of the folder edit.
    EXPECT_EQ(rectOf(IDC_FOLDER).right() + 1, rectOf(IDC_BROWSE).left());
    // The controls of each group box inside its frame.
    struct Framed {
        int group; // index in the template
        std::vector<int> ids;
    };
    const Framed framed[] = {
        {14,
         {IDC_PREFIX, IDC_USE_CURRENT_NAME, IDC_AUTO_NUMBER, IDC_START_NUMBER_LABEL,
          IDC_START_NUMBER, IDC_SUFFIX}},
        {15, {IDC_ALL_FILES, IDC_LISTED_EXTENSIONS, IDC_EXT_SUMMARY}},
        {24, {IDC_NAME_LOWER, IDC_NAME_UPPER, IDC_EXT_LOWER, IDC_EXT_UPPER}},
        {29, {IDC_CHANGE_EXT, IDC_NEW_EXT}},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Framed& f) {
        QWidget* group = dlg->GetControlSlot(f.group).hWnd;
        ASSERT_NE(qobject_cast<QGroupBox*>(group), nullptr);
        for (int id : f.ids) {
            EXPECT_TRUE(group->geometry().contains(rectOf(id))) << id;
        }
        // Under the group box in the stacking order, so it takes no click from them.
        EXPECT_TRUE(group->testAttribute(Qt::WA_TransparentForMouseEvents));
    };
    for (const Framed& f : framed) {
        SCOPED_TRACE("group " + std::to_string(f.group));
        checkRow(f);
    }
    // The start number reads from the right; OK is the default button.
    EXPECT_TRUE(edit(IDC_START_NUMBER)->alignment() & Qt::AlignRight);
    EXPECT_TRUE(qobject_cast<QPushButton*>(widget(IDOK))->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(widget(IDCANCEL))->isDefault());
    // The browse button shows its picture, not its text.
    auto* browse = qobject_cast<QPushButton*>(widget(IDC_BROWSE));
    EXPECT_TRUE(browse->text().isEmpty());
    EXPECT_EQ(browse->iconSize(), QSize(15, 15));
    EXPECT_FALSE(browse->icon().isNull());
}

TEST_F(LayoutTest, AboutBoxHoldsItsTemplate) {
    CAboutDlg about;
    ASSERT_TRUE(about.Create());
    // Not visible until shown: the template has no WS_VISIBLE.
    EXPECT_FALSE(about.GetSafeHwnd()->isVisible());
    checkForm(about);
    about.DestroyWindow();
}

} // namespace
