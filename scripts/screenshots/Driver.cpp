// Takes the screenshots of scripts/screenshots.sh: runs the program's own application object on
// the display it is given, clicks and types through the real controls as a person would, and
// saves the screen after every step that changes what the form shows.
//
//   tolvane_screenshots <output folder> <folder with sample files>
#include "platform/window/Widgets.h"
#include "ui/RenameApp.h"
#include "ui/RenameDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

QString g_outDir;
QString g_sampleFolder;
std::vector<std::function<void()>> g_steps;
size_t g_next = 0;
int g_shots = 0;
int g_failures = 0;

CRenameDlg* Dialog() {
    return static_cast<CRenameDlg*>(AfxGetApp()->m_pMainWnd);
}

QWidget* Control(int nID) {
    CWnd* pControl = Dialog() ? Dialog()->GetDlgItem(nID) : nullptr;
    return pControl ? pControl->GetSafeHwnd() : nullptr;
}

void Fail(const char* what) {
    std::fprintf(stderr, "screenshots: %s\n", what);
    ++g_failures;
}

// A frame of the usual desktops, for a window that the window system tells no frame of (there is
// no window manager on the display): a title bar above and thin borders.
constexpr QMargins kTypicalFrame{4, 28, 4, 4};

// Every window that shows lies wholly on its screen, with its frame, or at least with room for
// a typical one: a title bar above the screen's edge could not be grabbed to move the window.
void CheckOnScreen(const char* name) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::Popup || !w->screen()) {
            continue;
        }
        const QRect frame = w->frameGeometry() != w->geometry()
                                ? w->frameGeometry()
                                : w->geometry().marginsAdded(kTypicalFrame);
        const QRect area = w->screen()->availableGeometry();
        if (!area.contains(frame)) {
            std::fprintf(stderr, "screenshots: %s: \"%s\" at %d,%d %dx%d leaves the screen %dx%d\n",
                         name, qPrintable(w->windowTitle()), frame.x(), frame.y(), frame.width(),
                         frame.height(), area.width(), area.height());
            ++g_failures;
        }
    }
}

// A window that belongs beside another lies over none of it, frames included, where the screen
// has room for both side by side.
void CheckApart(const QWidget* window, const QWidget* other, const char* name,
                const char* otherName) {
    const auto framed = [](const QWidget* w) {
        return w->frameGeometry() != w->geometry() ? w->frameGeometry()
                                                   : w->geometry().marginsAdded(kTypicalFrame);
    };
    const QRect a = framed(window);
    const QRect b = framed(other);
    const int room = window->screen()->availableGeometry().width();
    if (a.intersects(b) && room >= window->minimumSizeHint().width() + b.width()) {
        std::fprintf(stderr, "screenshots: %s at %d,%d %dx%d lies over %s at %d,%d %dx%d\n", name,
                     a.x(), a.y(), a.width(), a.height(), otherName, b.x(), b.y(), b.width(),
                     b.height());
        ++g_failures;
    }
}

// The screen around every window that shows, the dialog, its boxes and its menus.
void Shot(const char* name) {
    CheckOnScreen(name);
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) {
            area |= w->frameGeometry();
        }
    }
    if (area.isEmpty()) {
        Fail("nothing to take a picture of");
        return;
    }
    area.adjust(-8, -8, 8, 8);
    QScreen* screen = QApplication::primaryScreen();
    area &= screen->geometry();
    QPixmap pixmap = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    // The run at another scale names its pictures with a suffix of their own ("@2x").
    const QString suffix = qEnvironmentVariable("TOLVANE_SCREENSHOTS_SUFFIX");
    QString file =
        QDir(g_outDir).filePath(QString::asprintf("%02d-%s", ++g_shots, name) + suffix + ".png");
    if (!pixmap.save(file)) {
        Fail("cannot save a screenshot");
        return;
    }
    std::printf("%s\n", qPrintable(file));
}

// Clicks a button where its box or circle is, as the mouse would.
void Click(int nID) {
    QWidget* w = Control(nID);
    if (!w) {
        Fail("no such control");
        return;
    }
    QPoint where = qobject_cast<QAbstractButton*>(w) && w->width() > 40 ? QPoint(6, w->height() / 2)
                                                                        : w->rect().center();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, where);
}

void TypeInto(int nID, const QString& text) {
    QWidget* w = Control(nID);
    QLineEdit* edit = qobject_cast<QLineEdit*>(w);
    if (!edit) {
        Fail("no such edit");
        return;
    }
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

QWidget* TopLevel(const QString& title) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == title) {
            return w;
        }
    }
    return nullptr;
}

void ClickButtonOf(QWidget* window, const QString& text) {
    if (!window) {
        Fail("window missing");
        return;
    }
    for (auto* button : window->findChildren<QAbstractButton*>()) {
        if (button->text().remove('&') == text) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
    }
    Fail("button missing");
}

// Runs the next step a little later, so that the screen has been drawn; a step that opens a
// modal box keeps running the steps from inside that box's own loop.
void RunNext() {
    if (g_next >= g_steps.size()) {
        return;
    }
    auto step = g_steps[g_next++];
    QTimer::singleShot(350, RunNext);
    step();
}

void Add(std::function<void()> step) {
    g_steps.push_back(std::move(step));
}

void BuildSteps() {
    Add([] {
        if (!Dialog()) {
            Fail("the dialog did not open");
            return;
        }
        Shot("start");
    });
    Add([] { Click(IDC_AUTO_NUMBER); });
    Add([] { Shot("auto-numbering-off"); });
    Add([] { Click(IDC_USE_CURRENT_NAME); });
    Add([] { Shot("current-name-off-turns-numbering-on"); });
    Add([] { Click(IDC_USE_CURRENT_NAME); });
    Add([] { Click(IDC_NAME_LOWER); });
    Add([] { Shot("current-name-on-filename-lower"); });
    Add([] { Click(IDC_NAME_UPPER); });
    Add([] { Shot("filename-upper-clears-lower"); });
    Add([] { Click(IDC_EXT_LOWER); });
    Add([] { Click(IDC_EXT_UPPER); });
    Add([] { Shot("extension-upper-clears-lower"); });
    Add([] { Click(IDC_ALL_FILES); });
    Add([] { Shot("all-files-hides-list"); });
    Add([] { Click(IDC_LISTED_EXTENSIONS); });
    Add([] { Shot("listed-extensions-shows-list"); });
    Add([] { Click(IDC_CHANGE_EXT); });
    Add([] { TypeInto(IDC_NEW_EXT, "jpeg"); });
    Add([] { Shot("change-extension-on"); });
    Add([] { Click(IDC_CHANGE_EXT); });
    Add([] { Shot("change-extension-off-keeps-text"); });
    Add([] {
        TypeInto(IDC_FOLDER, g_sampleFolder);
        TypeInto(IDC_PREFIX, "Trip");
    });
    Add([] { Click(IDC_RENAME); });
    Add([] { Shot("confirmation"); });
    // The plan, beside the question it belongs to.
    Add([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            Fail("no confirmation box");
            return;
        }
        ClickButtonOf(box, "Show Details...");
    });
    Add([] {
        QWidget* plan = QApplication::activeModalWidget();
        QWidget* box = plan ? plan->parentWidget() : nullptr;
        if (!plan || !box) {
            Fail("no plan over the confirmation box");
            return;
        }
        CheckApart(plan, box, "the plan", "its question");
        Shot("plan-beside-its-question");
    });
    Add([] { ClickButtonOf(QApplication::activeModalWidget(), "Close"); });
    Add([] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            Fail("no confirmation box");
            return;
        }
        ClickButtonOf(box, "No");
    });
    // The preview, beside the form.
    // As the window menu's Preview... does (F2 needs the window to be active, which nothing
    // makes it on a display without a window manager).
    Add([] { Dialog()->SendMessage(WM_SYSCOMMAND, IDM_PREVIEW, 0); });
    Add([] {
        QWidget* preview = TopLevel(QStringLiteral("Preview - tolvane"));
        if (!preview) {
            Fail("no preview");
            return;
        }
        CheckApart(preview, Dialog()->GetSafeHwnd(), "the preview", "the dialog");
        Shot("preview-beside-the-dialog");
    });
    Add([] {
        QWidget* form = Dialog()->GetSafeHwnd();
        QPoint pos(form->width() * 3 / 4, form->height() - 20);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, form->mapToGlobal(pos));
        QApplication::sendEvent(form, &event);
    });
    Add([] { Shot("window-menu"); });
    Add([] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            Fail("no window menu");
            return;
        }
        for (QAction* action : menu->actions()) {
            if (action->text() == "&About Tolvane...") {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        Fail("no About entry");
    });
    Add([] { Shot("about"); });
    Add([] { ClickButtonOf(TopLevel("About Tolvane"), "OK"); });
    Add([] { Click(IDC_HELP_BUTTON); });
    Add([] {
        QWidget* help = TopLevel(QStringLiteral("Renaming the files of a folder"));
        QWidget* preview = TopLevel(QStringLiteral("Preview - tolvane"));
        if (!help || !preview) {
            Fail("no help beside the preview");
            return;
        }
        CheckApart(help, preview, "the help", "the preview");
        Shot("help-beside-the-preview");
    });
    Add([] { Click(IDCANCEL); });
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <output folder> <sample folder>\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    g_outDir = QString::fromLocal8Bit(argv[1]);
    g_sampleFolder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_outDir);
    BuildSteps();
    QTimer::singleShot(800, RunNext);
    theApp.InitInstance();
    if (g_next < g_steps.size()) {
        Fail("the dialog closed before the last step");
    }
    return g_failures == 0 ? 0 : 1;
}
