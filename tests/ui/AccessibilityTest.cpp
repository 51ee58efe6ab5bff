// The windows as a screen reader finds them through the toolkit's accessibility interface: every
// control of the form, the plan's window, the help viewer, the folder picker and the window menu
// while it is open, each with the role and the name it is announced with.
#include "ui/FormFixture.h"

#include "browse/PickerDriver.h"
#include "ui/PlanDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using tolvane::test::FormTest;

namespace {

// What a screen reader is told of one object.
struct Account {
    QAccessible::Role role;
    std::string name;

    bool operator==(const Account& other) const { return role == other.role && name == other.name; }
};

void PrintTo(const Account& account, std::ostream* out) {
    *out << "role 0x" << std::hex << static_cast<int>(account.role) << std::dec << " \""
         << account.name << "\"";
}

Account AccountOf(QAccessibleInterface* iface) {
    if (!iface) {
        return {QAccessible::NoRole, "(no interface)"};
    }
    return {iface->role(), iface->text(QAccessible::Name).toStdString()};
}

Account AccountOf(QObject* object) {
    return AccountOf(QAccessible::queryAccessibleInterface(object));
}

// The accounts of an object's children, in the order a screen reader walks them.
std::vector<Account> ChildAccounts(QAccessibleInterface* iface) {
    std::vector<Account> accounts;
    for (int i = 0; iface && i < iface->childCount(); ++i) {
        accounts.push_back(AccountOf(iface->child(i)));
    }
    return accounts;
}

// The descendant of iface whose object is object, looked for down the tree as a screen reader
// walks it: true when the walk finds it.
bool TreeReaches(QAccessibleInterface* iface, const QObject* object, int depth = 0) {
    if (!iface || depth > 8) {
        return false;
    }
    if (iface->object() == object) {
        return true;
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        if (TreeReaches(iface->child(i), object, depth + 1)) {
            return true;
        }
    }
    return false;
}

class AccessibilityTest : public FormTest {
protected:
    // Shift+F10 on OK, with `inside` run while the window menu is open.
    void withWindowMenu(std::function<void(QMenu*)> inside) {
        QTimer::singleShot(0, [inside] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            inside(menu);
            if (menu && menu->isVisible()) {
                menu->close();
            }
        });
        widget(IDOK)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(widget(IDOK), Qt::Key_F10, Qt::ShiftModifier);
    }
};

constexpr auto kButton = QAccessible::Button;
constexpr auto kCheckBox = QAccessible::CheckBox;
constexpr auto kRadio = QAccessible::RadioButton;
constexpr auto kEdit = QAccessible::EditableText;
constexpr auto kLabel = QAccessible::StaticText;
constexpr auto kGroup = QAccessible::Grouping;

// Every control of the form in template order, as announced: a caption of its own, or for an
// edit field the caption beside it, and the radio buttons of the scope as radio buttons.
TEST_F(AccessibilityTest, EveryControlOfTheFormHasItsRoleAndName) {
    const std::vector<Account> form = {
        {kButton, "OK"},
        {kButton, "Cancel"},
        {kButton, "Rename"},
        {kButton, "Help"},
        {kButton, "Browse for folder"},
        {kEdit, "Folder containing files to rename"},
        {kLabel, "Add prefix:"},
        {kEdit, "Add prefix"},
        {kCheckBox, "Use current file name"},
        {kCheckBox, "Use Auto numbering"},
        {kLabel, "Start number"},
        {kEdit, "Start number"},
        {kLabel, "Add suffix:"},
        {kEdit, "Add suffix"},
        {kGroup, "New name = prefix + current + Auto number + suffix  (+ ext)"},
        {kGroup, "Files to rename"},
        {kRadio, "Rename all files (except hidden or system files)"},
        {kRadio, "Rename only files with these extensions:"},
        {kLabel, "Folder containing files to rename:"},
        {QAccessible::ProgressBar, "Renaming progress"},
        {QAccessible::ComboBox, "Extension list"},
        {kButton, "Remove"},
        {kButton, "Add ext"},
        {kLabel, "bmp,gif,jpg,png,tga,tif,"},
        {kGroup, "lowercase - UPPERCASE"},
        {kCheckBox, "filename to lower"},
        {kCheckBox, "filename to UPPER"},
        {kCheckBox, "extension to lowercase"},
        {kCheckBox, "extension to UPPERCASE"},
        {kGroup, "Change file extensions"},
        {kCheckBox, "Change file extensions to:"},
        {kEdit, "Change file extensions to"},
    };
    ASSERT_EQ(static_cast<size_t>(dlg->GetControlCount()), form.size());
    for (size_t i = 0; i < form.size(); ++i) {
        SCOPED_TRACE("control #" + std::to_string(i + 1));
        EXPECT_EQ(AccountOf(dlg->GetControlSlot(static_cast<int>(i)).hWnd), form[i]);
    }
    // The extension list's field and list take the focus each on their own and say what each
    // is for; the list's items are its extensions.
    auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(widget(IDC_EXTENSIONS));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(AccountOf(combo->edit()), (Account{kEdit, "Extension to add"}));
    // The box is no stop of its own: its field takes the focus for it.
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(combo)->state().focusable);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(combo->edit())->state().focusable);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(combo->list());
    EXPECT_EQ(AccountOf(list), (Account{QAccessible::List, "Listed extensions"}));
    EXPECT_EQ(ChildAccounts(list), (std::vector<Account>{{QAccessible::ListItem, "bmp"},
                                                         {QAccessible::ListItem, "gif"},
                                                         {QAccessible::ListItem, "jpg"},
                                                         {QAccessible::ListItem, "png"},
                                                         {QAccessible::ListItem, "tga"},
                                                         {QAccessible::ListItem, "tif"}}));
    // The dialog itself, and every control reached from it.
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(dlg->GetSafeHwnd());
    EXPECT_EQ(AccountOf(window), (Account{QAccessible::Dialog, "Tolvane"}));
    for (int i = 0; i < dlg->GetControlCount(); ++i) {
        EXPECT_TRUE(TreeReaches(window, dlg->GetControlSlot(i).hWnd)) << "control #" << i + 1;
    }
}

// A radio button of the scope tells whether it is checked, and its action is the click the
// mouse and the keyboard give it: the dialog hears of it, the other button goes clear, and a
// checked button stays checked.
TEST_F(AccessibilityTest, ScopeButtonsActAsRadioButtons) {
    struct Step {
        int button;
        int scope; // the dialog's field after the action
        bool listShown;
    };
    const Step steps[] = {
        {IDC_ALL_FILES, 0, false},
        {IDC_ALL_FILES, 0, false},
        {IDC_LISTED_EXTENSIONS, 1, true},
        {IDC_LISTED_EXTENSIONS, 1, true},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        QAccessibleInterface* radio = QAccessible::queryAccessibleInterface(widget(step.button));
        ASSERT_NE(radio, nullptr);
        QAccessibleActionInterface* actions = radio->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        actions->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_EQ(dlg->m_nFileScope, step.scope);
        EXPECT_EQ(visible(IDC_EXTENSIONS), step.listShown);
        const int other = step.button == IDC_ALL_FILES ? IDC_LISTED_EXTENSIONS : IDC_ALL_FILES;
        EXPECT_TRUE(radio->state().checkable);
        EXPECT_TRUE(radio->state().checked);
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget(other))->state().checked);
    }
    // A button that cannot be used offers nothing to do.
    dlg->GetDlgItem(IDC_ALL_FILES)->EnableWindow(FALSE);
    QAccessibleInterface* disabled = QAccessible::queryAccessibleInterface(widget(IDC_ALL_FILES));
    EXPECT_FALSE(disabled->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
}

// While it is open the window menu is among the application's windows, the parent its account
// gives it, so that a screen reader walking the application's windows finds it and its
// entries; closed, it is gone again.
TEST_F(AccessibilityTest, WindowMenuIsInTheTreeWhileItIsOpen) {
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    const int closedCount = application->childCount();
    bool opened = false;
    withWindowMenu([&](QMenu* menu) {
        ASSERT_NE(menu, nullptr);
        opened = true;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
        EXPECT_EQ(AccountOf(iface), (Account{QAccessible::PopupMenu, "Window menu"}));
        EXPECT_EQ(ChildAccounts(iface),
                  (std::vector<Account>{{QAccessible::MenuItem, "Minimize"},
                                        {QAccessible::MenuItem, "Close"},
                                        {QAccessible::Separator, ""},
                                        {QAccessible::MenuItem, "About Tolvane..."},
                                        {QAccessible::MenuItem, "Undo last rename..."},
                                        {QAccessible::MenuItem, "Preview..."}}));
        // Up from the menu to the application, and down from the application to the menu.
        EXPECT_EQ(iface->parent(), application);
        ASSERT_EQ(application->childCount(), closedCount + 1);
        EXPECT_EQ(application->child(closedCount), iface);
        EXPECT_EQ(application->indexOfChild(iface), closedCount);
        // Undo is greyed: no run yet.
        QAccessibleInterface* undo = iface->child(4);
        ASSERT_NE(undo, nullptr);
        EXPECT_TRUE(undo->state().disabled);
        EXPECT_EQ(undo->parent(), iface);
    });
    EXPECT_TRUE(opened);
    EXPECT_EQ(application->childCount(), closedCount);
}

// The plan's window says what it is, and so does its table.
TEST_F(AccessibilityTest, PlanWindowAndItsTableSayWhatTheyAre) {
    tolvane::RenamePlan plan;
    plan.bRead = true;
    plan.rows.push_back({CString("IMG_2.JPG"), CString("Trip1.JPG"), tolvane::PlanMark::None});
    plan.rows.push_back(
        {CString("IMG_10.JPG"), CString("Trip2 (2).JPG"), tolvane::PlanMark::Taken});
    tolvane::PlanDialog details(plan, dlg->GetSafeHwnd());
    details.show();
    EXPECT_EQ(AccountOf(&details),
              (Account{QAccessible::Dialog, "Files to rename - " + AfxGetAppName().str()}));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(details.view());
    EXPECT_EQ(AccountOf(table),
              (Account{QAccessible::Table, "Files to rename and their new names"}));
    std::vector<Account> cells = ChildAccounts(table);
    const std::vector<Account> headings = {{QAccessible::ColumnHeader, "Current name"},
                                           {QAccessible::ColumnHeader, "New name"},
                                           {QAccessible::ColumnHeader, "Note"}};
    for (const Account& heading : headings) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), heading), cells.end()) << heading.name;
    }
    for (const char* cell : {"IMG_2.JPG", "Trip2 (2).JPG", "The name is taken"}) {
        EXPECT_NE(std::find(cells.begin(), cells.end(), Account{QAccessible::Cell, cell}),
                  cells.end())
            << cell;
    }
    std::vector<Account> buttons;
    for (auto* button : details.findChildren<QPushButton*>()) {
        buttons.push_back(AccountOf(button));
    }
    EXPECT_EQ(buttons, (std::vector<Account>{{kButton, "Close"}, {kButton, "Copy All"}}));
    details.reject();
}

// The help viewer is a window, named by the topic it shows, and its text is the help topic.
TEST_F(AccessibilityTest, HelpWindowIsAWindowWithANamedText) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(AccountOf(viewer), (Account{QAccessible::Window, "Renaming the files of a folder"}));
    auto* text = viewer->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(text);
    // A document, not a label: read as text from its cursor on, its links links to follow.
    EXPECT_EQ(AccountOf(iface), (Account{QAccessible::Document, "Help topic"}));
    EXPECT_TRUE(iface->state().readOnly);
    EXPECT_TRUE(iface->text(QAccessible::Value).contains("Renaming the files of a folder"));
    QAccessibleTextInterface* words = iface->textInterface();
    ASSERT_NE(words, nullptr);
    ASSERT_GT(words->characterCount(), 0);
    EXPECT_TRUE(words->text(0, words->characterCount()).contains("Renaming the files of a folder"));
    ASSERT_GT(iface->childCount(), 0);
    int nFollowed = 0;
    for (int i = 0; i < iface->childCount(); ++i) {
        QAccessibleInterface* link = iface->child(i);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->role(), QAccessible::Link) << i;
        EXPECT_FALSE(link->text(QAccessible::Name).isEmpty()) << i;
        EXPECT_EQ(link->parent(), iface);
        EXPECT_EQ(iface->indexOfChild(link), i);
        const QString target = QUrl(link->text(QAccessible::Value)).fileName();
        if (nFollowed == 0 && !target.isEmpty() && target != text->source().fileName()) {
            ASSERT_NE(link->actionInterface(), nullptr);
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            EXPECT_EQ(text->source().fileName(), target);
            ++nFollowed;
            break; // the page is another now, and so are its links
        }
    }
    EXPECT_EQ(nFollowed, 1);
    // The other page's links are its own.
    ASSERT_GT(iface->childCount(), 0);
    EXPECT_EQ(iface->child(0)->role(), QAccessible::Link);
    std::vector<Account> buttons;
    for (auto* button : viewer->findChildren<QPushButton*>()) {
        buttons.push_back(AccountOf(button));
    }
    EXPECT_EQ(
        buttons,
        (std::vector<Account>{
            {kButton, "Contents"}, {kButton, "Back"}, {kButton, "Forward"}, {kButton, "Close"}}));
    EXPECT_TRUE(TreeReaches(QAccessible::queryAccessibleInterface(qApp), text));
}

// The folder picker's tree says it holds folders, its hidden heading too.
TEST_F(AccessibilityTest, FolderPickerTreeHoldsFolders) {
    std::vector<Account> window;
    Account tree;
    std::vector<Account> cells;
    tolvane::test::PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        window.push_back(AccountOf(&picker));
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picker.tree());
        tree = AccountOf(iface);
        cells = ChildAccounts(iface);
        window.push_back(AccountOf(picker.showHiddenBox()));
        window.push_back(AccountOf(picker.okButton()));
        window.push_back(AccountOf(picker.cancelButton()));
        tolvane::test::PressCancel(picker);
    });
    click(IDC_BROWSE);
    ASSERT_EQ(steps.runs(), 1);
    EXPECT_EQ(window, (std::vector<Account>{{QAccessible::Dialog, "Select Folder"},
                                            {kCheckBox, "Show hidden folders"},
                                            {kButton, "OK"},
                                            {kButton, "Cancel"}}));
    EXPECT_EQ(tree, (Account{QAccessible::Tree, "Folders"}));
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0], (Account{QAccessible::ColumnHeader, "Folders"}));
    EXPECT_EQ(std::count(cells.begin(), cells.end(), Account{QAccessible::ColumnHeader, "1"}), 0);
    EXPECT_EQ(cells[1], (Account{QAccessible::TreeItem, "/"}));
}

} // namespace

namespace {

// An edit field's own menu has a name, and its entries read as words, their keys apart (no tab
// in a name), for the form's fields and the extension list's field alike.
TEST_F(AccessibilityTest, EditFieldsOwnMenuIsNamedAndItsEntriesReadAsWords) {
    for (int nID : {IDC_FOLDER, IDC_PREFIX, IDC_EXTENSIONS}) {
        SCOPED_TRACE(nID);
        QLineEdit* field = edit(nID);
        ASSERT_NE(field, nullptr);
        field->setFocus(Qt::TabFocusReason);
        Account menuAccount;
        std::vector<Account> entries;
        QStringList keys;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(menu);
            menuAccount = AccountOf(iface);
            entries = ChildAccounts(iface);
            for (QAction* action : menu->actions()) {
                keys << action->shortcut().toString();
            }
            menu->close();
        });
        const QPoint at = field->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, field->mapToGlobal(at));
        QApplication::sendEvent(field, &event);
        EXPECT_EQ(menuAccount, (Account{QAccessible::PopupMenu, "Edit menu"}));
        ASSERT_FALSE(entries.empty());
        for (const Account& entry : entries) {
            EXPECT_EQ(entry.name.find('\t'), std::string::npos) << entry.name;
        }
        EXPECT_TRUE(std::find(entries.begin(), entries.end(),
                              Account{QAccessible::MenuItem, "Undo"}) != entries.end());
        EXPECT_TRUE(keys.contains(QKeySequence(QKeySequence::Undo).toString()));
    }
}

// The picture of a message box is named after the kind of box it is.
TEST_F(AccessibilityTest, MessageBoxPictureIsNamed) {
    const struct {
        unsigned type;
        const char* name;
    } rows[] = {
        {MB_YESNO, "Question"},
        {MB_OKCANCEL, "Warning"},
        {MB_OK, "Information"},
    };
    SetMessageBoxHandler({});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Account picture;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            picture = AccountOf(box->findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")));
            box->reject();
            if (box->isVisible()) {
                box->done(0);
            }
        });
        AfxMessageBox("A box to look at", row.type);
        EXPECT_EQ(picture.name, row.name);
    }
}

} // namespace

namespace {

// Every element a screen reader can land on, down from iface, that has no name: its role and the
// path of roles to it. Cells and headings are named by their text, which may be empty.
void CollectUnnamed(QAccessibleInterface* iface, const std::string& path,
                    std::vector<std::string>& unnamed, int depth = 0) {
    if (!iface || depth > 12 || iface->state().invisible) {
        return;
    }
    const std::string here =
        path + "/" + std::to_string(static_cast<int>(iface->role())) + ":" +
        (iface->object() ? std::string(iface->object()->metaObject()->className()) + "#" +
                               iface->object()->objectName().toStdString()
                         : std::string("?"));
    static const QAccessible::Role kTextOwn[] = {QAccessible::Cell, QAccessible::Separator,
                                                 QAccessible::ScrollBar, QAccessible::Row};
    const bool bTextOwn =
        std::find(std::begin(kTextOwn), std::end(kTextOwn), iface->role()) != std::end(kTextOwn);
    if (!bTextOwn && iface->text(QAccessible::Name).trimmed().isEmpty()) {
        unnamed.push_back(here);
    }
    if (bTextOwn) {
        return;
    }
    for (int i = 0; i < iface->childCount(); ++i) {
        CollectUnnamed(iface->child(i), here, unnamed, depth + 1);
    }
}

// The plan's window and the folder picker hold nothing a screen reader would land on without a
// name: their rows of buttons, their size grips and the picker's status line (empty for a
// folder without a path) are named. The table's corner, which the toolkit's own table account
// makes and names never, is left out.
TEST_F(AccessibilityTest, PlanAndPickerHoldNoUnnamedElement) {
    tolvane::RenamePlan plan;
    plan.bRead = true;
    plan.rows.push_back({CString("IMG_2.JPG"), CString("Trip1.JPG"), tolvane::PlanMark::None});
    tolvane::PlanDialog details(plan, dlg->GetSafeHwnd());
    details.show();
    std::vector<std::string> unnamed;
    CollectUnnamed(QAccessible::queryAccessibleInterface(&details), "plan", unnamed);
    details.reject();
    type(IDC_FOLDER, "");
    tolvane::test::PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        CollectUnnamed(QAccessible::queryAccessibleInterface(&picker), "picker", unnamed);
        tolvane::test::PressCancel(picker);
    });
    click(IDC_BROWSE);
    ASSERT_EQ(steps.runs(), 1);
    EXPECT_EQ(unnamed,
              std::vector<std::string>{"plan/18:tolvane::PlanDialog#/24:QTableView#/16:?"});
}

} // namespace

namespace {

// Tab goes through the help page's links and then out of the page to the buttons, and Shift+Tab
// back into it: the page is no trap for the keyboard.
TEST_F(AccessibilityTest, TabLeavesTheHelpPage) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    auto* text = viewer->findChild<QTextBrowser*>();
    ASSERT_NE(text, nullptr);
    text->setFocus(Qt::TabFocusReason);
    const int nLinks = QAccessible::queryAccessibleInterface(text)->childCount();
    bool bLeft = false;
    for (int i = 0; i <= nLinks + 1 && !bLeft; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        bLeft = qobject_cast<QPushButton*>(QApplication::focusWidget()) != nullptr;
    }
    EXPECT_TRUE(bLeft);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    bool bBack = false;
    for (int i = 0; i < 6 && !bBack; ++i) {
        bBack = QApplication::focusWidget() == text;
        if (!bBack) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        }
    }
    EXPECT_TRUE(bBack);
    WinHelpA(nullptr, "any.hlp", HELP_QUIT, 0);
}

} // namespace
