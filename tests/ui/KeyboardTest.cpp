// The keyboard on the form: the Tab key's round through the controls, Enter as OK from every
// edit field, Esc and the close box as Cancel, Shift+F10 and the Menu key for the window menu,
// and F1 for the help.
#include "ui/FormFixture.h"
#include "ui/PreviewWindow.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include <fstream>

using tolvane::test::FormTest;
using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

namespace {

class KeyboardTest : public FormTest {
protected:
    // The control that has the focus, by its number (the extension list for its edit field).
    int focusedControl() const {
        QWidget* focus = QApplication::focusWidget();
        for (int i = 0; i < dlg->GetControlCount(); ++i) {
            const CDialog::ControlSlot& slot = dlg->GetControlSlot(i);
            if (focus && (slot.hWnd == focus || slot.hWnd->isAncestorOf(focus))) {
                return slot.id;
            }
        }
        return 0;
    }

    // The controls the key visits from OK until it comes back to OK.
    std::vector<int> round(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        widget(IDOK)->setFocus(Qt::OtherFocusReason);
        std::vector<int> visited;
        for (int i = 0; i < 40; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus) {
                ADD_FAILURE() << "nothing has the focus";
                break;
            }
            QTest::keyClick(focus, key, modifiers);
            int id = focusedControl();
            if (id == IDOK) {
                break;
            }
            visited.push_back(id);
        }
        return visited;
    }

    // A value as the settings file holds it. The file is read as text: the toolkit's own
    // reader keeps what it read of a file by name and may not see a rewrite.
    std::string stored(const std::string& key) const {
        std::ifstream in(home.settingsFile());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind(key + "=", 0) == 0) {
                return line.substr(key.size() + 1);
            }
        }
        return "(none)";
    }
    std::string storedFolder() const { return stored("FolderPath"); }
    void activate() {
        dlg->GetSafeHwnd()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg->GetSafeHwnd()));
    }
    std::string settingsText() const {
        std::ifstream in(home.settingsFile());
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

struct TabCase {
    const char* name;
    std::vector<int> clicks;
    std::vector<int> order; // after OK, back to OK
};

const std::vector<TabCase> kTabCases = {
    {"at start",
     {},
     {2, 1000, 1001, 1018, 1430, 1431, 1432, 1393, 1435, 1436, 1438, 1003, 1004, 1005, 1007, 1008,
      1009, 1010, 1011}},
    {"with the new extension enabled", {IDC_CHANGE_EXT}, {2,    1000, 1001, 1018, 1430, 1431, 1432,
                                                          1393, 1435, 1436, 1438, 1003, 1004, 1005,
                                                          1007, 1008, 1009, 1010, 1011, 1439}},
    {"with all files, the list hidden",
     {IDC_ALL_FILES},
     {2, 1000, 1001, 1018, 1430, 1431, 1432, 1393, 1435, 1436, 1437, 1007, 1008, 1009, 1010, 1011}},
    {"with numbering off, the start number hidden",
     {IDC_AUTO_NUMBER},
     {2, 1000, 1001, 1018, 1430, 1431, 1432, 1393, 1436, 1438, 1003, 1004, 1005, 1007, 1008, 1009,
      1010, 1011}},
    {"with the name case boxes disabled",
     {IDC_USE_CURRENT_NAME, IDC_USE_CURRENT_NAME},
     {2, 1000, 1001, 1018, 1430, 1431, 1432, 1393, 1435, 1436, 1438, 1003, 1004, 1005, 1009, 1010,
      1011}},
};

TEST_F(KeyboardTest, TabVisitsTheControlsInTemplateOrder) {
    EXPECT_EQ(focusedControl(), IDOK);
    for (const TabCase& c : kTabCases) {
        SCOPED_TRACE(c.name);
        restart();
        for (int id : c.clicks) {
            click(id);
        }
        EXPECT_EQ(round(Qt::Key_Tab), c.order);
        std::vector<int> backwards(c.order.rbegin(), c.order.rend());
        EXPECT_EQ(round(Qt::Key_Backtab, Qt::ShiftModifier), backwards);
    }
}

// Enter in any edit field is OK: the settings are kept and the dialog ends; the extension list's
// field does not add what it holds.
TEST_F(KeyboardTest, EnterInAnyEditIsOk) {
    for (int nEdit :
         {IDC_FOLDER, IDC_PREFIX, IDC_START_NUMBER, IDC_SUFFIX, IDC_NEW_EXT, IDC_EXTENSIONS}) {
        SCOPED_TRACE(nEdit);
        QFile::remove(QString::fromStdString(home.settingsFile()));
        restart();
        type(IDC_FOLDER, "/tmp/typed");
        click(IDC_CHANGE_EXT);
        type(nEdit, nEdit == IDC_FOLDER ? "/tmp/typed" : "zz");
        QTest::keyClick(edit(nEdit), Qt::Key_Return);
        EXPECT_EQ(dlg->GetEndResult(), IDOK);
        EXPECT_FALSE(dlg->GetSafeHwnd()->isVisible());
        EXPECT_EQ(storedFolder(), "/tmp/typed");
        EXPECT_EQ(dlg->m_cbExtensions.FindStringExact(-1, "zz"), CB_ERR);
        EXPECT_EQ(dlg->m_cbExtensions.GetCount(), 6);
    }
    // The keypad's Enter is the same key.
    restart();
    QTest::keyClick(edit(IDC_PREFIX), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(dlg->GetEndResult(), IDOK);
}

// Enter on a focused push button presses that button, as on the original platform.
TEST_F(KeyboardTest, EnterOnAFocusedButtonPressesIt) {
    widget(IDC_HELP_BUTTON)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget(IDC_HELP_BUTTON), Qt::Key_Return);
    EXPECT_EQ(dlg->GetEndResult(), -1);
    ASSERT_EQ(helpCalls.size(), 1u);
    EXPECT_EQ(helpCalls[0].data, 3080u);
}

TEST_F(KeyboardTest, EscCancelAndTheCloseBoxEndWithoutSaving) {
    const std::vector<std::pair<const char*, std::function<void(CRenameDlg&)>>> ways = {
        {"Esc in an edit",
         [](CRenameDlg& d) {
             QTest::keyClick(static_cast<QLineEdit*>(d.GetDlgItem(IDC_PREFIX)->GetSafeHwnd()),
                             Qt::Key_Escape);
         }},
        {"Esc in the extension list",
         [](CRenameDlg& d) {
             auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(
                 d.GetDlgItem(IDC_EXTENSIONS)->GetSafeHwnd());
             QTest::keyClick(combo->edit(), Qt::Key_Escape);
         }},
        {"the Cancel button",
         [](CRenameDlg& d) {
             QTest::mouseClick(d.GetDlgItem(IDCANCEL)->GetSafeHwnd(), Qt::LeftButton);
         }},
        {"the close box", [](CRenameDlg& d) { d.GetSafeHwnd()->close(); }},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const std::function<void(CRenameDlg&)>& close) {
        restart();
        ASSERT_EQ(storedFolder(), "/"); // the first start stored the defaults
        const std::string before = settingsText();
        type(IDC_FOLDER, "/tmp/not-kept");
        type(IDC_EXTENSIONS, "raw");
        click(IDC_ADD_EXT);
        close(*dlg);
        EXPECT_EQ(dlg->GetEndResult(), IDCANCEL);
        EXPECT_FALSE(dlg->GetSafeHwnd()->isVisible());
        EXPECT_EQ(settingsText(), before);
    };
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        checkRow(close);
    }
}

// The arrow keys in the scope's radio group go to the other button and check it, as on an
// automatic radio button of the original platform; the click it gets shows or hides the list.
TEST_F(KeyboardTest, ArrowKeysInTheRadioGroupCheckTheOtherButton) {
    struct Step {
        Qt::Key key;
        int focused; // and checked
        bool listShown;
    };
    const Step steps[] = {
        {Qt::Key_Down, IDC_ALL_FILES, false},  {Qt::Key_Down, IDC_LISTED_EXTENSIONS, true},
        {Qt::Key_Up, IDC_ALL_FILES, false},    {Qt::Key_Up, IDC_LISTED_EXTENSIONS, true},
        {Qt::Key_Right, IDC_ALL_FILES, false}, {Qt::Key_Left, IDC_LISTED_EXTENSIONS, true},
    };
    widget(IDC_LISTED_EXTENSIONS)->setFocus(Qt::MouseFocusReason);
    ASSERT_EQ(focusedControl(), IDC_LISTED_EXTENSIONS);
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_EQ(focusedControl(), step.focused);
        EXPECT_TRUE(checked(step.focused));
        EXPECT_FALSE(
            checked(step.focused == IDC_ALL_FILES ? IDC_LISTED_EXTENSIONS : IDC_ALL_FILES));
        EXPECT_EQ(dlg->m_nFileScope, step.focused == IDC_ALL_FILES ? 0 : 1);
        for (int nID : {IDC_EXTENSIONS, IDC_REMOVE_EXT, IDC_ADD_EXT}) {
            EXPECT_EQ(visible(nID), step.listShown) << nID;
        }
    }
}

// The scope's radio group is one tab stop, on its checked button, from either side: Tab and
// Shift+Tab enter it on the choice that holds and leave it for the controls around it.
TEST_F(KeyboardTest, TabEntersTheScopeGroupOnItsCheckedButton) {
    const struct {
        const char* name;
        std::vector<int> clicks;
        int from;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int landed;
    } cases[] = {
        {"Tab from the suffix, listed extensions",
         {},
         IDC_SUFFIX,
         Qt::Key_Tab,
         Qt::NoModifier,
         IDC_LISTED_EXTENSIONS},
        {"Tab from the suffix, all files",
         {IDC_ALL_FILES},
         IDC_SUFFIX,
         Qt::Key_Tab,
         Qt::NoModifier,
         IDC_ALL_FILES},
        {"Shift+Tab from the list, listed extensions",
         {},
         IDC_EXTENSIONS,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         IDC_LISTED_EXTENSIONS},
        {"Shift+Tab from the case box, all files",
         {IDC_ALL_FILES},
         IDC_NAME_LOWER,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         IDC_ALL_FILES},
        {"Tab out of the group, listed extensions",
         {},
         IDC_LISTED_EXTENSIONS,
         Qt::Key_Tab,
         Qt::NoModifier,
         IDC_EXTENSIONS},
        {"Tab out of the group, all files",
         {IDC_ALL_FILES},
         IDC_ALL_FILES,
         Qt::Key_Tab,
         Qt::NoModifier,
         IDC_NAME_LOWER},
        {"Shift+Tab out of the group",
         {IDC_ALL_FILES},
         IDC_ALL_FILES,
         Qt::Key_Backtab,
         Qt::ShiftModifier,
         IDC_SUFFIX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        for (int id : c.clicks) {
            click(id);
        }
        QWidget* from = c.from == IDC_EXTENSIONS ? edit(IDC_EXTENSIONS) : widget(c.from);
        from->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(focusedControl(), c.from);
        QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        EXPECT_EQ(focusedControl(), c.landed);
    }
}

// A person without a mouse chooses "Rename all files" and back: Tab from OK reaches the group,
// an arrow key checks the other button with the click a mouse would give, and the group's tab
// stop follows the choice.
TEST_F(KeyboardTest, TheScopeIsChosenFromTheKeyboardAlone) {
    EXPECT_EQ(focusedControl(), IDOK);
    for (int i = 0; i < 40 && focusedControl() != IDC_LISTED_EXTENSIONS; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(focusedControl(), IDC_LISTED_EXTENSIONS);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(focusedControl(), IDC_ALL_FILES);
    EXPECT_EQ(dlg->m_nFileScope, 0);
    EXPECT_FALSE(visible(IDC_EXTENSIONS));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedControl(), IDC_NAME_LOWER);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedControl(), IDC_ALL_FILES);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(focusedControl(), IDC_LISTED_EXTENSIONS);
    EXPECT_EQ(dlg->m_nFileScope, 1);
    EXPECT_TRUE(visible(IDC_EXTENSIONS));
}

// Down and Up in the extension list's edit field walk the items and put each into the field,
// as in a simple combo box, so that an item can be removed from the keyboard.
TEST_F(KeyboardTest, DownAndUpInTheListsFieldWalkTheItems) {
    const struct {
        Qt::Key key;
        const char* shown;
    } steps[] = {
        {Qt::Key_Down, "bmp"}, {Qt::Key_Down, "gif"}, {Qt::Key_Down, "jpg"},
        {Qt::Key_Up, "gif"},   {Qt::Key_Up, "bmp"},   {Qt::Key_Up, "bmp"}, // stays at the top
    };
    QLineEdit* field = edit(IDC_EXTENSIONS);
    field->setFocus(Qt::TabFocusReason);
    int n = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(n++);
        QTest::keyClick(field, step.key);
        EXPECT_EQ(text(IDC_EXTENSIONS), step.shown);
        EXPECT_EQ(dlg->m_cbExtensions.GetCurSel(),
                  dlg->m_cbExtensions.FindStringExact(-1, step.shown));
        EXPECT_EQ(focusedControl(), IDC_EXTENSIONS);
    }
    // At the bottom the key stays on the last item.
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(field, Qt::Key_Down);
    }
    EXPECT_EQ(text(IDC_EXTENSIONS), "tif");
    // Walk back to an item, then Tab to Remove and press it with the space bar.
    QTest::keyClick(field, Qt::Key_Up);
    ASSERT_EQ(text(IDC_EXTENSIONS), "tga");
    QTest::keyClick(field, Qt::Key_Tab);
    ASSERT_EQ(focusedControl(), IDC_REMOVE_EXT);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(dlg->m_cbExtensions.FindStringExact(-1, "tga"), CB_ERR);
    EXPECT_EQ(dlg->m_cbExtensions.GetCount(), 5);
    EXPECT_EQ(text(IDC_EXT_SUMMARY), "bmp,gif,jpg,png,tif,");
    // An empty list: the keys do nothing.
    dlg->m_cbExtensions.ResetContent();
    field->setFocus(Qt::TabFocusReason);
    field->clear();
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(text(IDC_EXTENSIONS), "");
}

// The ways the keyboard asks for a context menu: Shift+F10, the Menu key as a key, and the
// context-menu event that the window system makes of the Menu key on its own.
struct MenuWay {
    const char* name;
    std::function<void(QWidget* focus)> press;
};

const std::vector<MenuWay> kMenuWays = {
    {"Shift+F10", [](QWidget* w) { QTest::keyClick(w, Qt::Key_F10, Qt::ShiftModifier); }},
    {"the Menu key", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Menu); }},
    {"the window system's menu event",
     [](QWidget* w) {
         const QPoint at = w->rect().center();
         QContextMenuEvent event(QContextMenuEvent::Keyboard, at, w->mapToGlobal(at));
         QApplication::sendEvent(w, &event);
     }},
};

// The open menu's entries, and which is active.
struct OpenMenu {
    bool open = false;
    bool windowMenu = false;
    QString active;
};

// Notes the menu that is open, and closes it with Esc.
void LookAtOpenMenu(OpenMenu& seen) {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    seen.open = menu != nullptr;
    if (menu) {
        seen.windowMenu = menu->accessibleName() == "Window menu";
        seen.active = menu->activeAction() ? menu->activeAction()->text() : QString();
        QTest::keyClick(menu, Qt::Key_Escape);
    }
}

// Presses a way on the focused control and looks at the menu that opens: from inside its own
// loop when it has one (the window menu), after the key when it has none (an edit field's).
OpenMenu PressForMenu(const MenuWay& way) {
    OpenMenu seen;
    QTimer inside;
    inside.setSingleShot(true);
    QObject::connect(&inside, &QTimer::timeout, [&seen] { LookAtOpenMenu(seen); });
    inside.start(0);
    way.press(QApplication::focusWidget());
    inside.stop();
    if (!seen.open) {
        LookAtOpenMenu(seen);
    }
    return seen;
}

// On a button, a check box or a radio button the keyboard opens the window menu, on its first
// entry; in an edit field it opens the field's own menu (cut, copy, paste), as the Menu key does.
TEST_F(KeyboardTest, ShiftF10AndTheMenuKeyOpenTheWindowMenu) {
    struct Place {
        int control;
        bool windowMenu;
    };
    const Place places[] = {
        {IDOK, true},          {IDC_RENAME, true},  {IDC_AUTO_NUMBER, true},
        {IDC_ALL_FILES, true}, {IDC_PREFIX, false}, {IDC_EXTENSIONS, false},
    };
    for (const MenuWay& way : kMenuWays) {
        for (const Place& place : places) {
            SCOPED_TRACE(std::string(way.name) + " on control " + std::to_string(place.control));
            // Without a window manager nothing activates the dialog again after a menu.
            activate();
            if (place.control == IDC_PREFIX || place.control == IDC_EXTENSIONS) {
                edit(place.control)->setFocus(Qt::TabFocusReason);
            } else {
                widget(place.control)->setFocus(Qt::TabFocusReason);
            }
            OpenMenu seen = PressForMenu(way);
            EXPECT_TRUE(seen.open);
            EXPECT_EQ(seen.windowMenu, place.windowMenu);
            if (place.windowMenu) {
                EXPECT_EQ(seen.active, "Minimize");
            }
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(dlg->GetEndResult(), -1);
        }
    }
}

// From the keyboard alone: a rename, then the window menu, down to Undo, and Enter takes the
// rename back.
TEST_F(KeyboardTest, UndoIsReachedAndTriggeredFromTheKeyboard) {
    for (const MenuWay& way : kMenuWays) {
        SCOPED_TRACE(way.name);
        TempFolder folder;
        folder.write("IMG_1.JPG");
        restart();
        type(IDC_FOLDER, QString::fromStdString(folder.path()));
        type(IDC_PREFIX, "Trip");
        click(IDC_ALL_FILES);
        boxGuard.setAnswer(tolvane::test::AnswerYesOrOk);
        click(IDC_RENAME);
        ASSERT_EQ(folder.names(), std::vector<std::string>{"Trip1.JPG"});

        QStringList passed;
        QTimer::singleShot(0, [&passed] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            for (int i = 0; i < 8 && menu->activeAction() &&
                            menu->activeAction()->text() != "&Undo last rename...";
                 ++i) {
                passed << menu->activeAction()->text();
                QTest::keyClick(menu, Qt::Key_Down);
            }
            ASSERT_NE(menu->activeAction(), nullptr);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        widget(IDC_RENAME)->setFocus(Qt::TabFocusReason);
        boxGuard.clear();
        way.press(QApplication::focusWidget());
        EXPECT_EQ(passed, QStringList({"Minimize", "Close", "&About Tolvane..."}));
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxTypes[0], static_cast<unsigned>(MB_YESNO)) << boxes[0];
        EXPECT_EQ(folder.names(), std::vector<std::string>{"IMG_1.JPG"});
        boxGuard.setAnswer(tolvane::test::AnswerNoOrOk);
    }
}

// The entries we added to the window menu each have a letter: pressed in the open menu, it
// chooses the entry, as About's A does, instead of leaving Enter to pick the first entry.
TEST_F(KeyboardTest, TheWindowMenusOwnEntriesAreChosenByTheirLetters) {
    TempFolder folder;
    folder.write("IMG_1.JPG");
    type(IDC_FOLDER, QString::fromStdString(folder.path()));
    type(IDC_PREFIX, "Trip");
    click(IDC_ALL_FILES);
    boxGuard.setAnswer(tolvane::test::AnswerYesOrOk);
    click(IDC_RENAME);
    ASSERT_EQ(folder.names(), std::vector<std::string>{"Trip1.JPG"});
    boxGuard.setAnswer(tolvane::test::AnswerNoOrOk);
    boxGuard.clear();

    const struct {
        Qt::Key letter;
        std::function<bool()> chosen;
    } entries[] = {
        {Qt::Key_U, [this] { return !boxTypes.empty() && boxTypes[0] == MB_YESNO; }},
        {Qt::Key_P, [this] { return tolvane::FindPreview(*dlg) != nullptr; }},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(QKeySequence(entry.letter).toString().toStdString());
        activate();
        QTimer::singleShot(0, [&entry] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QTest::keyClick(menu, entry.letter);
            // A letter that chose nothing leaves the menu open.
            if (auto* still = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QTest::keyClick(still, Qt::Key_Escape);
            }
        });
        widget(IDC_RENAME)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(entry.chosen());
    }
    // No was the answer to Undo's question: the rename stands.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"Trip1.JPG"});
}

// F1 is the Help button, wherever the focus is: the same topic in the same window.
TEST_F(KeyboardTest, F1OpensTheHelpAsTheHelpButtonDoes) {
    click(IDC_HELP_BUTTON);
    ASSERT_EQ(helpCalls.size(), 1u);
    const tolvane::test::HelpCall button = helpCalls[0];
    for (int nID : {IDOK, IDC_FOLDER, IDC_EXTENSIONS, IDC_ALL_FILES, IDC_AUTO_NUMBER, IDC_BROWSE}) {
        SCOPED_TRACE(nID);
        helpCalls.clear();
        if (QLineEdit* field = edit(nID)) {
            field->setFocus(Qt::TabFocusReason);
        } else {
            widget(nID)->setFocus(Qt::TabFocusReason);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        ASSERT_EQ(helpCalls.size(), 1u);
        EXPECT_EQ(helpCalls[0].file, button.file);
        EXPECT_EQ(helpCalls[0].command, button.command);
        EXPECT_EQ(helpCalls[0].data, button.data);
    }
    // Only F1 itself: Shift+F1 and Ctrl+F1 ask for nothing.
    helpCalls.clear();
    QTest::keyClick(widget(IDOK), Qt::Key_F1, Qt::ShiftModifier);
    QTest::keyClick(widget(IDOK), Qt::Key_F1, Qt::ControlModifier);
    EXPECT_TRUE(helpCalls.empty());
    // With the real viewer: the Help button's topic, in its window.
    tolvane::SetHelpHandler({});
    QTest::keyClick(widget(IDOK), Qt::Key_F1);
    ASSERT_NE(tolvane::GetHelpWindow("cmd"), nullptr);
    EXPECT_EQ(tolvane::GetHelpWindowPage("cmd"), "dialog.html");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dlg->GetEndResult(), -1);
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
}

} // namespace
