// The form's edges, on the real widgets: the real message boxes of a run, the windows that stay
// usable while a box is open, and the extension list's scroll bar.
#include "ui/FormFixture.h"

#include "support/RealWindows.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTextBrowser>

#include <string>
#include <vector>

using tolvane::test::FormTest;
using tolvane::test::RealBoxes;
using tolvane::test::TakesClick;
using tolvane::test::TempFolder;

namespace {

class FormEdgesTest : public FormTest {
protected:
    // Real boxes from here on: no answering hook.
    void useRealBoxes() { SetMessageBoxHandler({}); }
    QWidget* helpPage() const {
        QWidget* window = tolvane::GetHelpWindow("cmd");
        auto* browser = window ? window->findChild<QTextBrowser*>() : nullptr;
        return browser ? browser->viewport() : nullptr;
    }
};

// A prefix and a folder that look like markup reach the user exactly as typed: the name format
// the user confirms is the one the run uses.
TEST_F(FormEdgesTest, TheConfirmationShowsAMarkupLikePrefixAndFolderAsTyped) {
    TempFolder base;
    base.mkdir("a&lt;b  <b>c");
    const std::string folder = base.file("a&lt;b  <b>c");
    base.write("a&lt;b  <b>c/x.jpg");
    type(IDC_FOLDER, QString::fromStdString(folder));
    type(IDC_PREFIX, "<b>A");
    useRealBoxes();
    RealBoxes real({QMessageBox::No});
    click(IDC_RENAME);
    ASSERT_EQ(real.seen().size(), 1u);
    EXPECT_EQ(real.seen()[0].labelText, "Total files to rename: 1    Folder: " + folder +
                                            "     New name format: <b>A + 1\n"
                                            "       Begin renaming?");
    EXPECT_EQ(real.seen()[0].format, Qt::PlainText);
    EXPECT_TRUE(base.exists("a&lt;b  <b>c/x.jpg"));
}

// The rename service's error box names the file as it is called.
TEST_F(FormEdgesTest, TheErrorBoxShowsAMarkupLikeFileNameAsItIs) {
    TempFolder folder;
    // Long enough that prefix and name together pass the file system's limit of 255 bytes.
    const std::string name = "<b>A&lt;  " + std::string(230, 'n');
    folder.write(name + ".txt");
    type(IDC_FOLDER, folder.cpath().ToQString());
    click(IDC_ALL_FILES);
    click(IDC_USE_CURRENT_NAME);
    click(IDC_AUTO_NUMBER);
    const std::string prefix = "<i>" + std::string(27, 'p');
    type(IDC_PREFIX, QString::fromStdString(prefix));
    useRealBoxes();
    // Yes to the confirmation, OK to the error box.
    RealBoxes real({QMessageBox::Yes, QMessageBox::Ok});
    click(IDC_RENAME);
    std::vector<std::string> texts;
    for (const auto& seen : real.seen()) {
        if (seen.labelText.rfind("Cannot rename", 0) == 0) {
            texts.push_back(seen.labelText);
            EXPECT_EQ(seen.format, Qt::PlainText);
        }
    }
    ASSERT_EQ(real.seen().size(), 2u);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Cannot rename \"" + name + ".txt\" to \"" + prefix + name + ".txt\" in " +
                            folder.path() + ":\nFile name too long.");
    EXPECT_TRUE(folder.exists(name + ".txt"));
}

// A box belongs to the main dialog: it blocks the dialog and leaves the help window usable.
TEST_F(FormEdgesTest, TheHelpWindowStaysUsableWhileABoxIsOpen) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    ASSERT_NE(helpPage(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(helpPage()->window()));
    EXPECT_TRUE(TakesClick(helpPage()));
    EXPECT_TRUE(TakesClick(widget(IDC_EXT_SUMMARY)));
    // Only the current name: the run's first notice.
    click(IDC_USE_CURRENT_NAME);
    click(IDC_AUTO_NUMBER);
    useRealBoxes();
    bool bHelpUsable = false;
    bool bDialogUsable = true;
    RealBoxes real({QMessageBox::Ok}, [&](QMessageBox&) {
        bHelpUsable = TakesClick(helpPage());
        bDialogUsable = TakesClick(widget(IDC_EXT_SUMMARY));
    });
    click(IDC_RENAME);
    ASSERT_EQ(real.seen().size(), 1u);
    EXPECT_EQ(real.seen()[0].text, "Checking only 'Use current file name' does no renaming!");
    EXPECT_EQ(real.seen()[0].owner, dlg->GetSafeHwnd());
    EXPECT_EQ(real.seen()[0].modality, Qt::WindowModal);
    EXPECT_TRUE(bHelpUsable);
    EXPECT_FALSE(bDialogUsable);
    EXPECT_TRUE(TakesClick(widget(IDC_EXT_SUMMARY)));
    WinHelpA(nullptr, "", HELP_QUIT, 0);
}

// WS_VSCROLL without CBS_DISABLENOSCROLL: the bar shows only when the items overflow the list.
TEST_F(FormEdgesTest, TheListsScrollBarShowsOnlyWhenTheItemsOverflow) {
    auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(widget(IDC_EXTENSIONS));
    ASSERT_NE(combo, nullptr);
    for (int nItems : {0, 6, 40}) {
        SCOPED_TRACE(nItems);
        dlg->m_cbExtensions.ResetContent();
        for (int i = 0; i < nItems; ++i) {
            dlg->m_cbExtensions.AddString(("e" + std::to_string(100 + i)).c_str());
        }
        QApplication::processEvents();
        QListWidget* list = combo->list();
        const bool bOverflows =
            nItems > 0 && list->sizeHintForRow(0) * nItems > list->viewport()->height();
        EXPECT_EQ(bOverflows, nItems == 40);
        EXPECT_EQ(list->verticalScrollBar()->isVisible(), bOverflows);
    }
}

// The boxes a run opens while it renames take their keys and clicks as the window system hands
// them over, although the run takes every other input of its time: the error box, the question
// that Esc asks, and the end of a stopped run. Each is answered with Return, its default button.
TEST_F(FormEdgesTest, TheBoxesOfARunTakeTheirInputWhileTheRunTakesTheRest) {
    TempFolder folder;
    const std::string longName = "b" + std::string(239, 'L') + ".txt";
    for (const std::string& name : {std::string("a.txt"), longName, std::string("c.txt")}) {
        folder.write(name);
    }
    type(IDC_FOLDER, folder.cpath().ToQString());
    click(IDC_ALL_FILES);
    click(IDC_USE_CURRENT_NAME);
    click(IDC_AUTO_NUMBER);
    const std::string prefix(30, 'P');
    type(IDC_PREFIX, QString::fromStdString(prefix));
    useRealBoxes();
    struct Answered {
        std::string text;
        bool bTakesClick; // a press on its text reaches the text
        bool bByKey;      // Return closed it
    };
    std::vector<Answered> answered;
    QWidget* dialog = dlg->GetSafeHwnd();
    // The answers RealBoxes gives afterwards are the ones Return gave: Yes, and OK.
    RealBoxes real({QMessageBox::Yes, QMessageBox::Ok}, [&](QMessageBox& box) {
        const std::string text = box.text().toStdString();
        if (text.rfind("Cannot rename", 0) == 0) {
            // Esc on the form while the error box is up: the run asks once the box is answered.
            QCoreApplication::postEvent(
                dialog, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            QCoreApplication::processEvents();
        }
        const bool bTakesClick =
            TakesClick(box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
        QTest::keyClick(box.windowHandle(), Qt::Key_Return);
        answered.push_back({text, bTakesClick, !box.isVisible()});
    });
    click(IDC_RENAME);
    const std::vector<std::string> expected = {
        "Total files to rename: 3",
        "Cannot rename",
        "Stop renaming? 1 of 3 files have their new names; Undo can take them back.",
        "Aborted!",
    };
    ASSERT_EQ(answered.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        EXPECT_EQ(answered[i].text.rfind(expected[i], 0), 0u) << answered[i].text;
        EXPECT_TRUE(answered[i].bTakesClick);
        EXPECT_TRUE(answered[i].bByKey);
    }
    EXPECT_EQ(folder.names(), (std::vector<std::string>{prefix + "a.txt", longName, "c.txt"}));
    EXPECT_EQ(dlg->GetEndResult(), -1);
}

} // namespace
