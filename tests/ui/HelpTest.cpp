// Help: the Help button's call, the quit call when the dialog goes, the viewer window of our
// own that shows the help file, where the help file is looked for, and the help pages
// themselves.
#include "ui/FormFixture.h"

#include "platform/window/WinApp.h"
#include "res/DialogTemplates.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

#include <fstream>
#include <set>

using tolvane::test::FormTest;
using tolvane::test::TempFolder;

namespace {

class HelpTest : public FormTest {};

TEST_F(HelpTest, HelpButtonOpensContext3080InTheCmdWindow) {
    click(IDC_HELP_BUTTON);
    click(IDC_HELP_BUTTON);
    ASSERT_EQ(helpCalls.size(), 2u);
    for (const auto& call : helpCalls) {
        EXPECT_EQ(call.file, "Glenwick.hlp>cmd");
        EXPECT_EQ(call.command, HELP_CONTEXT);
        EXPECT_EQ(call.data, 3080u);
    }
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg->GetEndResult(), -1);
}

// The quit call goes through the framework, with the application's own help file, on every
// close, whether or not help was opened.
TEST_F(HelpTest, ClosingTheDialogQuitsHelp) {
    struct Way {
        const char* name;
        bool pressHelp;
        int button;
    };
    for (const Way& way :
         {Way{"Cancel, help never opened", false, IDCANCEL},
          Way{"Cancel after help", true, IDCANCEL}, Way{"OK after help", true, IDOK}}) {
        SCOPED_TRACE(way.name);
        helpCalls.clear();
        CRenameDlg modal;
        QTimer::singleShot(0, [&] {
            if (way.pressHelp) {
                QTest::mouseClick(modal.GetDlgItem(IDC_HELP_BUTTON)->GetSafeHwnd(), Qt::LeftButton);
            }
            QTest::mouseClick(modal.GetDlgItem(way.button)->GetSafeHwnd(), Qt::LeftButton);
        });
        EXPECT_EQ(runAsMainWindow(modal), way.button);
        ASSERT_EQ(helpCalls.size(), way.pressHelp ? 2u : 1u);
        const auto& quit = helpCalls.back();
        EXPECT_EQ(quit.command, HELP_QUIT);
        EXPECT_EQ(quit.data, 0u);
        EXPECT_EQ(quit.file, (AfxGetAppName() + ".hlp").str());
    }
}

// Without a handler the help engine is ours: the viewer opens at the topic, in the window the
// call names, and goes when the dialog goes.
TEST_F(HelpTest, ViewerShowsTheTopicAndClosesWithTheDialog) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowTitle(), "Renaming the files of a folder");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");
    auto* browser = viewer->findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->toPlainText().contains("Renaming the files of a folder"));

    // The viewer's own buttons: the contents, and back to the topic.
    QPushButton* contents = nullptr;
    QPushButton* back = nullptr;
    for (auto* button : viewer->findChildren<QPushButton*>()) {
        if (button->text().remove('&') == "Contents") {
            contents = button;
        } else if (button->text().remove('&') == "Back") {
            back = button;
        }
    }
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(back, nullptr);
    QTest::mouseClick(contents, Qt::LeftButton);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");
    ASSERT_TRUE(back->isEnabled());
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");

    // Pressed again, Help shows the topic in the same window.
    QTest::mouseClick(contents, Qt::LeftButton);
    click(IDC_HELP_BUTTON);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), viewer);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");
    EXPECT_TRUE(boxes.empty());

    dlg->DestroyWindow();
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(w->isVisible() && w->windowTitle().startsWith("Tolvane Help"));
    }
}

// The help engine is a program of its own: its window takes input while the dialog runs.
TEST_F(HelpTest, ViewerStaysUsableBesideTheModalDialog) {
    tolvane::SetHelpHandler({});
    bool usable = false;
    CRenameDlg modal;
    QTimer::singleShot(0, [&] {
        QTest::mouseClick(modal.GetDlgItem(IDC_HELP_BUTTON)->GetSafeHwnd(), Qt::LeftButton);
        QWidget* viewer = tolvane::GetHelpWindow("cmd");
        usable = viewer && QApplication::activeModalWidget() == nullptr;
        QTest::mouseClick(modal.GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton);
    });
    EXPECT_EQ(runAsMainWindow(modal), IDCANCEL);
    EXPECT_TRUE(usable);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
}

TEST_F(HelpTest, MissingHelpFileIsReported) {
    tolvane::SetHelpHandler({});
    EXPECT_EQ(WinHelpA(dlg->GetSafeHwnd(), "Nowhere.hlp>cmd", HELP_CONTEXT, 3080), FALSE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Cannot find the help file Nowhere.hlp.");
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
}

TEST_F(HelpTest, UnknownContextShowsTheContents) {
    tolvane::SetHelpHandler({});
    EXPECT_EQ(WinHelpA(dlg->GetSafeHwnd(), "Glenwick.hlp>cmd", HELP_CONTEXT, 77), TRUE);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "The help file Glenwick.hlp has no topic for context 77.");
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "contents.html");
    WinHelpA(nullptr, "other.hlp", HELP_QUIT, 0);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
}

TEST(HelpFile, SearchPathIsProgramFolderThenInstalledThenBuiltIn) {
    std::vector<CString> path = tolvane::GetHelpSearchPath();
    QString program = QCoreApplication::applicationDirPath();
    ASSERT_EQ(path.size(), 4u);
    EXPECT_EQ(path[0].ToQString(), program);
    EXPECT_EQ(path[1].ToQString(), QDir::cleanPath(program + "/../share/tolvane/help"));
    EXPECT_EQ(path[2], TOLVANE_INSTALL_DATA_DIR "/help");
    EXPECT_EQ(path[3], ":/help");
}

TEST(HelpFile, FirstFolderThatHoldsTheFileWins) {
    TempFolder first;
    TempFolder second;
    TempFolder empty;
    second.write("Glenwick.hlp");
    std::vector<CString> path = {empty.cpath() + "/missing", empty.cpath(), first.cpath(),
                                 second.cpath(), ":/help"};
    EXPECT_EQ(tolvane::FindHelpFile("Glenwick.hlp", path), second.cpath() + "/Glenwick.hlp");
    // The name is compared without regard to case.
    EXPECT_EQ(tolvane::FindHelpFile("GLENWICK.HLP", path), second.cpath() + "/Glenwick.hlp");
    first.write("glenwick.hlp");
    EXPECT_EQ(tolvane::FindHelpFile("Glenwick.hlp", path), first.cpath() + "/glenwick.hlp");
    // A folder of that name is not the file.
    empty.mkdir("Glenwick.hlp");
    EXPECT_EQ(tolvane::FindHelpFile("Glenwick.hlp", path), first.cpath() + "/glenwick.hlp");
    // Built in, when no folder has it.
    EXPECT_EQ(tolvane::FindHelpFile("Glenwick.hlp", {empty.cpath()}), "");
    EXPECT_EQ(tolvane::FindHelpFile("Glenwick.hlp", {empty.cpath(), ":/help"}),
              ":/help/Glenwick.hlp");
    // A name with a folder is taken as it is.
    EXPECT_EQ(tolvane::FindHelpFile(second.cpath() + "/Glenwick.hlp", {}),
              second.cpath() + "/Glenwick.hlp");
    EXPECT_EQ(tolvane::FindHelpFile(first.cpath() + "/Glenwick.hlp", path), "");
    EXPECT_EQ(tolvane::FindHelpFile("", path), "");
}

// A help file next to the program is the one the viewer shows.
TEST(HelpFile, ViewerReadsTheFileItFinds) {
    TempFolder folder;
    folder.write("Mine.hlp", "[OPTIONS]\nTITLE=Mine\nCONTENTS=start.html\n"
                             "[WINDOWS]\ncmd=\"Mine: commands\",640,480\n[MAP]\n0x10=ten.html\n");
    folder.write("ten.html", "<html><body><p>Topic ten</p></body></html>");
    folder.write("start.html", "<html><body><p>Start</p></body></html>");
    tolvane::SetHelpHandler({});
    CString file = folder.cpath() + "/Mine.hlp>cmd";
    ASSERT_EQ(WinHelpA(nullptr, file, HELP_CONTEXT, 16), TRUE);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), "Mine: commands");
    EXPECT_EQ(viewer->size(), QSize(640, 480));
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "ten.html");
    EXPECT_TRUE(viewer->findChild<QTextBrowser*>()->toPlainText().contains("Topic ten"));
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
}

// The pages of the built-in help file: the index maps the contexts to pages that exist, every
// link leads to a page that exists, every page can be reached from the contents, and together
// they tell how to use every control and what every message means.
TEST(HelpFile, BuiltInPagesAreCompleteAndLinked) {
    tolvane::GetHelpSearchPath(); // makes the built-in files available
    QFile index(":/help/Glenwick.hlp");
    ASSERT_TRUE(index.open(QIODevice::ReadOnly | QIODevice::Text));
    QString indexText = QString::fromUtf8(index.readAll());
    EXPECT_TRUE(indexText.contains(
        QRegularExpression("^3080=dialog.html$", QRegularExpression::MultilineOption)));
    EXPECT_TRUE(indexText.contains(
        QRegularExpression("^cmd=\"[^\"]+\",\\d+,\\d+$", QRegularExpression::MultilineOption)));

    const QStringList pages = QDir(":/help").entryList({"*.html"}, QDir::Files);
    ASSERT_GE(pages.size(), 4);
    std::map<QString, QString> text;
    std::set<QString> reached = {"contents.html"};
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const QString& page) {
        QFile file(":/help/" + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString html = QString::fromUtf8(file.readAll());
        QTextDocument doc;
        doc.setHtml(html);
        text[page] = doc.toPlainText().simplified();
        QRegularExpression link("href=\"([^\"#]*)(#[^\"]*)?\"");
        for (auto it = link.globalMatch(html); it.hasNext();) {
            QString target = it.next().captured(1);
            if (target.isEmpty()) {
                continue;
            }
            EXPECT_TRUE(pages.contains(target))
                << qPrintable(page) << " links to " << qPrintable(target);
            if (page == "contents.html") {
                reached.insert(target);
            }
        }
    };
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        checkRow(page);
    }
    for (const QString& page : pages) {
        EXPECT_TRUE(reached.count(page)) << qPrintable(page) << " is not in the contents";
    }
    for (const QString& line : indexText.split('\n')) {
        QRegularExpressionMatch m = QRegularExpression("^\\d+=(\\S+)$").match(line.trimmed());
        if (m.hasMatch()) {
            EXPECT_TRUE(pages.contains(m.captured(1))) << qPrintable(line);
        }
    }

    // Every control of the form, by its caption.
    const QString controls = text["controls.html"];
    const tolvane::DialogTemplate* form = tolvane::FindDialogTemplate(IDD_RENAME_DIALOG);
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->itemCount; ++i) {
        QString caption = QString::fromUtf8(form->items[i].text).simplified();
        caption.remove(QRegularExpression("[:]$"));
        if (caption.isEmpty() || caption == "F" || caption == "Static" || caption == "Progress1") {
            continue;
        }
        EXPECT_TRUE(controls.contains(caption)) << qPrintable(caption);
    }
    for (const char* other :
         {"folder button", "extension list", "double click", "window menu", "About Tolvane"}) {
        EXPECT_TRUE(controls.contains(other)) << other;
    }

    // Every message the program shows, and the safety rule.
    const QString messages = text["messages.html"];
    for (const char* message :
         {"Checking only 'Use current file name' does no renaming!",
          "Specified folder path is not valid?",
          "There are no files to rename?",
          "There are no selected files to rename?",
          "For safety you may not rename all files, only selected files, on a drive path!",
          "Total files to rename:",
          "Begin renaming?",
          "with case change.",
          "All extensions will be changed to:",
          "Aborted!",
          "Stop renaming?",
          "files have their new names; Undo can take them back.",
          "may not contain \"/\"",
          "may not begin with \".\"",
          "The folder can no longer be read. No file was renamed.",
          "Cannot rename",
          "Enter no more than",
          "The folder is too long for the folder field (at most 200 characters) and is not used:",
          "Cannot find the help file Glenwick.hlp.",
          "Another Tolvane window is renaming or undoing right now. Try again when it has "
          "finished.",
          "The last rename could not be journaled, so no earlier rename is offered for "
          "undoing.",
          "An earlier rename could not be journaled, so no rename before it is offered for "
          "undoing.",
          "is passed over:",
          "Stop undoing?",
          "The rename cannot begin: the system gave no random number to mark its files with. "
          "Nothing was renamed."}) {
        EXPECT_TRUE(messages.contains(message)) << message;
    }
    // What the form does, as the interlocks give it: the name case boxes can be checked at
    // start without the current name, and change the names only with it.
    EXPECT_FALSE(controls.contains("can be checked only while")) << "case boxes";
    EXPECT_TRUE(controls.contains("When Tolvane starts they can be checked")) << "case boxes";
    EXPECT_TRUE(controls.contains("refused whole with a beep")) << "folder limit";
    EXPECT_TRUE(controls.contains("Down and Up in the field walk the list")) << "list keys";
    // The keys of the form, the window menu's and the plan's.
    const QString dialog = text["dialog.html"];
    for (const char* key : {"F1 opens this help", "Shift+F10 or the Menu key opens the window menu",
                            "the arrow keys move between the two and choose the one they reach",
                            "are one stop for Tab, on the one that is chosen", "Esc closes it",
                            "A, U and P choose these three at once"}) {
        EXPECT_TRUE(dialog.contains(key)) << key;
    }
    EXPECT_TRUE(controls.contains("Shift+F10 or the Menu key opens the window menu"));
    EXPECT_TRUE(text["messages.html"].contains("the new name and the note separated by tabs"));
    EXPECT_TRUE(text["messages.html"].contains("Tab goes on to Copy All and Close"));
    const QString safety = text["safety.html"];
    EXPECT_TRUE(safety.contains("drive path"));
    EXPECT_TRUE(safety.contains("shorter than four characters"));
    EXPECT_TRUE(safety.contains("mounted file system"));
    EXPECT_TRUE(safety.contains("bind mount"));
    EXPECT_TRUE(safety.contains("never overwritten"));
}

} // namespace
