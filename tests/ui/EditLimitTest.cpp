// The limits of the form's edit fields, through typing and pasting as a person does: typing
// stops at the limit and a paste is cut to the room left, as the original edit control does;
// the folder field alone takes its text whole or not at all, with a beep, since a path cut
// short names another folder.
#include "ui/FormFixture.h"

#include <QClipboard>

#include <string>

using tolvane::test::FormTest;
using tolvane::test::TempFolder;

namespace {

class EditLimitTest : public FormTest {
protected:
    // Pastes with the keyboard's paste key, the clipboard holding the text.
    void paste(int nID, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit(nID), Qt::Key_V, Qt::ControlModifier);
    }
    int beeps() const {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), "SystemDefault"));
    }
};

enum class Input { Paste, Type };

struct LimitCase {
    const char* name;
    int id;
    std::string before; // put in by the program
    int selStart;       // then the cursor, or a selection of selLength from there; -1: the end
    int selLength;
    Input input;
    std::string text;
    std::string after;
    bool beep;
};

std::string Repeat(char c, size_t n) {
    return std::string(n, c);
}

const std::string kFolder195 = "/" + Repeat('f', 194);

const LimitCase kLimitCases[] = {
    // Cut to the room left, wherever the cursor is, in every field but the folder.
    {"prefix, empty", IDC_PREFIX, "", -1, 0, Input::Paste, Repeat('p', 40), Repeat('p', 30), false},
    {"prefix, at the end", IDC_PREFIX, "abc", -1, 0, Input::Paste, Repeat('p', 40),
     "abc" + Repeat('p', 27), false},
    {"prefix, in the middle", IDC_PREFIX, "abcdef", 3, 0, Input::Paste, Repeat('X', 30),
     "abc" + Repeat('X', 24) + "def", false},
    {"prefix, over a selection", IDC_PREFIX, Repeat('s', 30), 0, 30, Input::Paste, Repeat('n', 40),
     Repeat('n', 30), false},
    {"prefix, full", IDC_PREFIX, Repeat('s', 30), -1, 0, Input::Paste, "more", Repeat('s', 30),
     false},
    {"prefix, typed past the limit", IDC_PREFIX, "", -1, 0, Input::Type, Repeat('t', 35),
     Repeat('t', 30), false},
    {"suffix", IDC_SUFFIX, "", -1, 0, Input::Paste, Repeat('q', 31), Repeat('q', 30), false},
    {"start number", IDC_START_NUMBER, "1", -1, 0, Input::Paste, "23456789", "12345", false},
    {"start number, typed", IDC_START_NUMBER, "", -1, 0, Input::Type, "1234567", "12345", false},
    // Lengths count bytes, and a character is never split: é takes two.
    {"start number, two-byte characters", IDC_START_NUMBER, "", -1, 0, Input::Paste,
     "1\xc3\xa9"
     "2\xc3\xa9"
     "3",
     "1\xc3\xa9"
     "2",
     false},
    {"new extension", IDC_NEW_EXT, "", -1, 0, Input::Paste, "abcdefghijklmnop", "abcdefghij",
     false},
    {"extension list's field", IDC_EXTENSIONS, "", -1, 0, Input::Paste, "jpegxyz", "jpegx", false},
    {"extension list's field, typed", IDC_EXTENSIONS, "", -1, 0, Input::Type, "jpegxyz", "jpegx",
     false},
    // The folder: whole or not at all.
    {"folder, a paste that fits", IDC_FOLDER, "/tmp", -1, 0, Input::Paste, "/a/b", "/tmp/a/b",
     false},
    {"folder, a paste that does not fit", IDC_FOLDER, "/tmp/a", -1, 0, Input::Paste,
     "/" + Repeat('x', 300), "/tmp/a", true},
    {"folder, a paste one byte too long", IDC_FOLDER, kFolder195, -1, 0, Input::Paste, "/Itlay",
     kFolder195, true},
    {"folder, a paste over a selection that fits", IDC_FOLDER, kFolder195, 1, 194, Input::Paste,
     "home/anna", "/home/anna", false},
    {"folder, typed past the limit", IDC_FOLDER, kFolder195, -1, 0, Input::Type, "/Italy",
     kFolder195 + "/Ital", true},
};

TEST_F(EditLimitTest, TypingStopsAtTheLimitAndAPasteIsCutOrRefused) {
    for (const LimitCase& c : kLimitCases) {
        SCOPED_TRACE(c.name);
        restart();
        soundGuard.clear();
        if (c.id == IDC_NEW_EXT) {
            click(IDC_CHANGE_EXT);
        }
        dlg->GetDlgItem(c.id)->SetWindowText(c.before.c_str());
        QLineEdit* e = edit(c.id);
        ASSERT_NE(e, nullptr);
        e->setFocus();
        if (c.selStart < 0) {
            e->end(false);
        } else {
            e->setSelection(c.selStart, c.selLength);
        }
        if (c.input == Input::Paste) {
            paste(c.id, QString::fromStdString(c.text));
        } else {
            QTest::keyClicks(e, QString::fromStdString(c.text));
        }
        EXPECT_EQ(text(c.id), c.after);
        // The fields follow what the field holds.
        if (c.id == IDC_FOLDER) {
            EXPECT_EQ(dlg->m_strFolder.str(), c.after);
        }
        if (c.id == IDC_PREFIX) {
            EXPECT_EQ(dlg->m_strPrefix.str(), c.after);
        }
        // A beep for the refused paste or keystroke of the folder; none elsewhere.
        EXPECT_EQ(beeps(), c.beep ? 1 : 0);
    }
}

// A text the program puts in is taken whole, longer than the limit or not; the user may then
// shorten it but not lengthen it.
TEST_F(EditLimitTest, TheProgramsOwnTextIsTakenWhole) {
    const std::string longFolder = "/" + Repeat('l', 250);
    dlg->GetDlgItem(IDC_FOLDER)->SetWindowText(longFolder.c_str());
    EXPECT_EQ(text(IDC_FOLDER), longFolder);
    QLineEdit* e = edit(IDC_FOLDER);
    e->setFocus();
    e->end(false);
    boxGuard.clear();
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(text(IDC_FOLDER), longFolder.substr(0, longFolder.size() - 1));
    // The exchange that the change runs tells the user of the limit and selects the text.
    EXPECT_EQ(boxes, std::vector<std::string>{"Enter no more than 200 characters."});
    e->end(false);
    soundGuard.clear();
    QTest::keyClicks(e, "x");
    EXPECT_EQ(text(IDC_FOLDER), longFolder.substr(0, longFolder.size() - 1));
    EXPECT_EQ(beeps(), 1);
}

// The road by which a cut path renamed the files of the folder above the one meant: a path of
// 206 characters whose first 200 name its parent.
TEST_F(EditLimitTest, AFolderPathIsNeverCut) {
    TempFolder base;
    ASSERT_LT(base.path().size(), 190u);
    const std::string parentName = Repeat('p', 200 - base.path().size() - 1);
    base.mkdir(parentName);
    const std::string parent = base.file(parentName);
    ASSERT_EQ(parent.size(), 200u);
    TempFolder empty;
    for (const char* name : {"a.jpg", "b.jpg"}) {
        base.write(parentName + "/" + name);
    }
    base.mkdir(parentName + "/Italy");
    base.write(parentName + "/Italy/c.jpg");
    const auto before = base.names();

    // Pasted whole: refused, and the field keeps the folder it held.
    type(IDC_FOLDER, QString::fromStdString(empty.path()));
    soundGuard.clear();
    edit(IDC_FOLDER)->selectAll();
    paste(IDC_FOLDER, QString::fromStdString(parent + "/Italy"));
    EXPECT_EQ(text(IDC_FOLDER), empty.path());
    EXPECT_EQ(dlg->m_strFolder.str(), empty.path());
    EXPECT_EQ(beeps(), 1);

    // Typed: the keys past the limit beep, and the confirmation shows the whole path that the
    // field holds, so that the user sees which folder it is before answering.
    dlg->GetDlgItem(IDC_FOLDER)->SetWindowText("");
    soundGuard.clear();
    QTest::keyClicks(edit(IDC_FOLDER), QString::fromStdString(parent + "/Italy"));
    EXPECT_EQ(text(IDC_FOLDER), parent);
    EXPECT_EQ(beeps(), 6);
    boxGuard.clear();
    click(IDC_RENAME);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Folder: " + parent + "     New name format:"), std::string::npos)
        << boxes[0];
    // Answered No by the fixture: nothing was renamed.
    EXPECT_EQ(base.names(), before);
    EXPECT_TRUE(base.exists(parentName + "/a.jpg"));
    EXPECT_TRUE(base.exists(parentName + "/Italy/c.jpg"));
}

} // namespace
