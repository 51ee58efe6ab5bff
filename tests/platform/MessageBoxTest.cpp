// The real message boxes, offscreen: each shows its text exactly as given, as plain text, and
// belongs to the main window, blocking that window alone.
#include "platform/MessageBox.h"
#include "engine/FileRename.h"
#include "platform/shell/ShellRename.h"
#include "platform/window/WinApp.h"
#include "support/Fixtures.h"
#include "support/Hosts.h"
#include "support/RealWindows.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

using tolvane::test::RealBoxes;
using tolvane::test::TakesClick;
using tolvane::test::TempFolder;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { SetMessageBoxHandler({}); }
    void TearDown() override { AfxGetApp()->m_pMainWnd = nullptr; }
};

// Texts that a toolkit guessing rich text would change: tags, entities, runs of blanks and
// line breaks, as a prefix, a folder or a file name may hold them.
const char* const kMarkupLike[] = {
    "<b>A",
    "a&lt;b",
    "Folder: /home/anna/<i>Trips</i>     New name format: <b>A + 01\nwith case change.\n",
    "two  blanks,\nthen a line break, then <br> and &amp;",
    "<p align=center>x</p>",
    "<!-- a comment --> <a href='x'>link</a>",
    "plain text with nothing special",
};

TEST_F(MessageBoxTest, EveryBoxShowsItsTextAsPlainText) {
    for (UINT type : {MB_OK, MB_OKCANCEL, MB_YESNO}) {
        for (const char* text : kMarkupLike) {
            SCOPED_TRACE(std::string(text) + " / type " + std::to_string(type));
            RealBoxes boxes;
            AfxMessageBox(text, type);
            ASSERT_EQ(boxes.seen().size(), 1u);
            EXPECT_EQ(boxes.seen()[0].text, text);
            EXPECT_EQ(boxes.seen()[0].labelText, text);
            EXPECT_EQ(boxes.seen()[0].format, Qt::PlainText);
        }
    }
    // The table holds texts that a guess would take for rich text, so the test can tell.
    EXPECT_TRUE(Qt::mightBeRichText(QString::fromUtf8(kMarkupLike[0])));
    EXPECT_TRUE(Qt::mightBeRichText(QString::fromUtf8(kMarkupLike[2])));
}

TEST_F(MessageBoxTest, TheRenameServicesErrorBoxShowsTheNamesAsTheyAre) {
    TempFolder folder;
    folder.write("<b>A  a&lt;b.txt");
    tolvane::ShellRename op;
    op.strFolder = folder.cpath();
    op.strFrom = "<b>A  a&lt;b.txt";
    op.strTo = "<i>x/y</i>"; // a separator: refused, with the box
    RealBoxes boxes({QMessageBox::Ok});
    tolvane::test::BoxHost host;
    const tolvane::RenameOutcome outcome = tolvane::ShellRenameFile(&op);
    const bool bGoOn =
        tolvane::AskToGoOnAfterFailure(host, op.strFolder, op.strFrom, op.strTo, outcome);
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(
        boxes.seen()[0].labelText,
        "Cannot rename \"<b>A  a&lt;b.txt\" to \"<i>x/y</i>\" in " + folder.path() +
            ":\nA file name cannot be empty, \".\" or \"..\", nor hold \"/\" or a zero byte.");
    EXPECT_EQ(boxes.seen()[0].format, Qt::PlainText);
    EXPECT_TRUE(bGoOn);
}

TEST_F(MessageBoxTest, ALongPathIsShownWholeInsideTheBox) {
    // Two lines of text; a path wider than the box adds lines of its own.
    const struct {
        size_t length;
        int fewestLines;
    } cases[] = {{60, 2}, {206, 3}, {400, 4}};
    for (const auto& [length, fewestLines] : cases) {
        SCOPED_TRACE(length);
        const std::string path = "/" + std::string(length - 7, 'a') + "/Italy";
        const std::string text = "Total files to rename: 12    Folder: " + path +
                                 "     New name format: 1\n" + "       Begin renaming?";
        RealBoxes boxes({QMessageBox::No});
        AfxMessageBox(text.c_str(), MB_YESNO);
        ASSERT_EQ(boxes.seen().size(), 1u);
        EXPECT_EQ(boxes.seen()[0].labelText, text);
        EXPECT_TRUE(boxes.seen()[0].textInsideBox);
        EXPECT_GE(boxes.seen()[0].lines, fewestLines);
    }
}

TEST_F(MessageBoxTest, ABoxBelongsToTheMainWindowAndBlocksItAlone) {
    QWidget main;
    QWidget other; // a window of its own, such as the help viewer
    main.resize(200, 100);
    other.resize(200, 100);
    main.show();
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    CWnd mainWnd;
    mainWnd.m_hWnd = &main;
    AfxGetApp()->m_pMainWnd = &mainWnd;
    bool bMainTakesClicks = true;
    bool bOtherTakesClicks = false;
    RealBoxes boxes({QMessageBox::Ok}, [&](QMessageBox&) {
        bMainTakesClicks = TakesClick(&main);
        bOtherTakesClicks = TakesClick(&other);
    });
    AfxMessageBox("A notice", MB_OK);
    AfxGetApp()->m_pMainWnd = nullptr;
    mainWnd.m_hWnd = nullptr;
    ASSERT_EQ(boxes.seen().size(), 1u);
    EXPECT_EQ(boxes.seen()[0].owner, &main);
    EXPECT_EQ(boxes.seen()[0].modality, Qt::WindowModal);
    EXPECT_FALSE(bMainTakesClicks);
    EXPECT_TRUE(bOtherTakesClicks);
    // Once the box is gone, the main window takes clicks again.
    EXPECT_TRUE(TakesClick(&main));
}

} // namespace
