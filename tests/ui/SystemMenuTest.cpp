// The window menu (the form's context menu) with its About entry, the system commands and the
// About box, and the application object that runs the dialog.
#include "ui/FormFixture.h"

#include "platform/window/Menu.h"
#include "platform/window/WinApp.h"
#include "res/Resources.h"
#include "ui/AboutDlg.h"
#include "ui/RenameApp.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

using tolvane::test::FormTest;

namespace {

// The About box while it is open, or null.
QWidget* OpenAboutBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == "About Tolvane") {
            return w;
        }
    }
    return nullptr;
}

QStringList LabelTexts(QWidget* box) {
    QStringList texts;
    for (auto* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            texts << label->text();
        }
    }
    return texts;
}

// Watches for the About box while it lives: when the box shows, `inside` looks at it and the
// box is closed with its OK button.
class AboutWatcher {
public:
    explicit AboutWatcher(std::function<void(QWidget*)> inside = {}) : m_inside(std::move(inside)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* box = OpenAboutBox();
            if (!box) {
                return;
            }
            ++m_opened;
            if (m_inside) {
                m_inside(box);
            }
            for (auto* button : box->findChildren<QPushButton*>()) {
                if (button->text() == "OK") {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        });
        m_timer.start(1);
    }
    int opened() const { return m_opened; }

private:
    std::function<void(QWidget*)> m_inside;
    QTimer m_timer;
    int m_opened = 0;
};

class SystemMenuTest : public FormTest {
protected:
    // A right click on the form, with `inside` run while the menu is open.
    void rightClickForm(std::function<void(QMenu*)> inside) {
        QWidget* form = dlg->GetSafeHwnd();
        QPoint pos(form->width() / 2, form->height() - 4);
        QTimer::singleShot(0, [inside] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            inside(menu);
            if (menu && menu->isVisible()) {
                menu->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, form->mapToGlobal(pos));
        QApplication::sendEvent(form, &event);
    }
};

TEST_F(SystemMenuTest, WindowMenuHoldsTheSystemEntriesThenAbout) {
    CMenu* pMenu = dlg->GetSystemMenu(FALSE);
    ASSERT_NE(pMenu, nullptr);
    ASSERT_EQ(pMenu->GetMenuItemCount(), 6);
    EXPECT_EQ(pMenu->GetMenuItemID(0), SC_MINIMIZE);
    EXPECT_EQ(pMenu->GetMenuItemID(1), SC_CLOSE);
    EXPECT_TRUE(pMenu->IsSeparator(2));
    EXPECT_EQ(pMenu->GetMenuItemID(3), static_cast<UINT>(IDM_ABOUTBOX));
    EXPECT_EQ(pMenu->GetMenuString(3), LoadStringResource(IDS_ABOUTBOX));
    EXPECT_EQ(LoadStringResource(IDS_ABOUTBOX), "&About Tolvane...");
    // Under About, the Undo entry, greyed while no run has been journaled.
    EXPECT_EQ(pMenu->GetMenuItemID(4), static_cast<UINT>(IDM_UNDOLASTRUN));
    EXPECT_EQ(pMenu->GetMenuString(4), "&Undo last rename...");
    EXPECT_EQ(pMenu->GetMenuState(IDM_UNDOLASTRUN, MF_BYCOMMAND), MF_GRAYED);
    // Under Undo, the live preview, with the key that opens it too.
    EXPECT_EQ(pMenu->GetMenuItemID(5), static_cast<UINT>(IDM_PREVIEW));
    EXPECT_EQ(pMenu->GetMenuString(5), LoadStringResource(IDS_PREVIEW));
    EXPECT_EQ(LoadStringResource(IDS_PREVIEW), "&Preview...\tF2");
    EXPECT_EQ(pMenu->GetMenuState(IDM_PREVIEW, MF_BYCOMMAND), MF_ENABLED);
}

TEST_F(SystemMenuTest, RightClickShowsTheWindowMenu) {
    QStringList entries;
    QStringList greyed;
    QStringList keys;
    rightClickForm([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
            keys << action->shortcut().toString();
            if (!action->isSeparator() && !action->isEnabled()) {
                greyed << action->text();
            }
        }
    });
    EXPECT_EQ(entries, QStringList({"Minimize", "Close", "-", "&About Tolvane...",
                                    "&Undo last rename...", "&Preview..."}));
    EXPECT_EQ(keys, QStringList({"", "", "", "", "", "F2"}));
    EXPECT_EQ(greyed, QStringList({"&Undo last rename..."}));
    EXPECT_EQ(dlg->GetEndResult(), -1);
}

TEST_F(SystemMenuTest, AboutEntryOpensTheAboutBoxOverTheDialog) {
    type(IDC_PREFIX, "Trip");
    click(IDC_ALL_FILES);
    QStringList texts;
    bool ownerBlocked = false;
    bool iconShown = false;
    AboutWatcher watcher([&](QWidget* box) {
        texts = LabelTexts(box);
        ownerBlocked = QApplication::activeModalWidget() == box &&
                       box->windowModality() == Qt::WindowModal &&
                       box->parentWidget() == dlg->GetSafeHwnd();
        for (auto* label : box->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull() && label->pixmap().size() == QSize(32, 32)) {
                iconShown = true;
            }
        }
    });
    rightClickForm([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        QAction* about = nullptr;
        for (QAction* action : menu->actions()) {
            if (action->text() == "&About Tolvane...") {
                about = action;
            }
        }
        ASSERT_NE(about, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(about).center());
    });
    ASSERT_EQ(watcher.opened(), 1);
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Tolvane Version 1.5");
    // The maker's notice: years, the maker, its web address (an example one).
    EXPECT_TRUE(texts[1].contains(QRegularExpression("\\b(19|20)\\d\\d-(19|20)\\d\\d\\b")));
    EXPECT_TRUE(texts[1].contains("Corvell Software"));
    EXPECT_TRUE(texts[1].contains(".example"));
    // The terms: free, passed on only unchanged.
    EXPECT_TRUE(texts[2].contains("free"));
    EXPECT_TRUE(texts[2].contains("unchanged"));
    EXPECT_TRUE(ownerBlocked);
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(OpenAboutBox(), nullptr);
    // The main dialog is as it was.
    EXPECT_EQ(dlg->GetEndResult(), -1);
    EXPECT_EQ(text(IDC_PREFIX), "Trip");
    EXPECT_EQ(dlg->m_strPrefix, "Trip");
    EXPECT_EQ(dlg->m_nFileScope, 0);
    EXPECT_TRUE(checked(IDC_ALL_FILES));
    EXPECT_FALSE(visible(IDC_EXTENSIONS));
    EXPECT_TRUE(boxes.empty());
}

// The four low bits of a system command are the system's own: every command from 0x10 to 0x1F
// is the About entry's.
TEST_F(SystemMenuTest, AboutCommandIgnoresTheLowFourBits) {
    for (UINT nID = 0x0010; nID <= 0x001F; ++nID) {
        SCOPED_TRACE(nID);
        AboutWatcher watcher;
        dlg->SendMessage(WM_SYSCOMMAND, nID, 0);
        EXPECT_EQ(watcher.opened(), 1);
        EXPECT_EQ(OpenAboutBox(), nullptr);
    }
    for (UINT nID : {0x0000u, 0x0020u, 0x002Fu, 0x0110u, 0xF010u}) {
        SCOPED_TRACE(nID);
        AboutWatcher watcher;
        dlg->SendMessage(WM_SYSCOMMAND, nID, 0);
        EXPECT_EQ(watcher.opened(), 0);
    }
    EXPECT_EQ(dlg->GetEndResult(), -1);
}

TEST_F(SystemMenuTest, SystemCommandsKeepTheirOwnMeaning) {
    dlg->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    EXPECT_TRUE(dlg->IsIconic());
    EXPECT_EQ(dlg->GetEndResult(), -1);
    dlg->GetSafeHwnd()->showNormal();
    dlg->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(dlg->GetEndResult(), IDCANCEL);
}

TEST_F(SystemMenuTest, AboutBoxClosesWithEscToo) {
    bool closedByEsc = false;
    QTimer::singleShot(0, [&] {
        QWidget* box = OpenAboutBox();
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        closedByEsc = OpenAboutBox() == nullptr;
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDCANCEL);
    EXPECT_TRUE(closedByEsc);
}

TEST(RenameApp, InitInstanceRunsTheDialogAndEndsTheProgram) {
    tolvane::test::ScopedConfigHome home;
    EXPECT_EQ(AfxGetApp(), &theApp);
    bool running = false;
    QTimer::singleShot(0, [&] {
        auto* pDlg = dynamic_cast<CRenameDlg*>(theApp.m_pMainWnd);
        ASSERT_NE(pDlg, nullptr);
        running = pDlg->GetSafeHwnd()->isVisible();
        QTest::mouseClick(pDlg->GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton);
    });
    tolvane::SetHelpHandler([](const CString&, UINT, DWORD_PTR) {});
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    tolvane::SetHelpHandler({});
    EXPECT_TRUE(running);
}

} // namespace
