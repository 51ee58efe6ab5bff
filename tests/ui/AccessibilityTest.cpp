// The windows as a screen reader finds them through the toolkit's accessibility interface: every
// control of the form, the plan's window, the help viewer, the folder picker and the window menu
// while it is open, each with the role and the name it is announced with.
#include "ui/FormFixture.h"

#include "browse/PickerDriver.h"
#include "ui/PlanDialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using tolvane::test::FormTest;

// A place as a failure shows it: its corner and its size.
void PrintTo(const QRect& rect, std::ostream* out) {
    *out << "(" << rect.x() << ", " << rect.y() << ") " << rect.width() << " x " << rect.height();
}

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
// folder without a path) are named, and so is the table's corner, which is hidden with the row
// headings.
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
    EXPECT_EQ(unnamed, std::vector<std::string>{});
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

namespace {

// Where a screen reader's tools are told a thing is: in the screen's pixels, the toolkit's logical
// ones times the scale (QT_SCALE_FACTOR, run again at 1.5 by the suite's CMakeLists.txt), from
// the screen's top left corner.
QRect OnTheScreen(const QWidget* pWidget, const QRect& logical) {
    const double ratio = pWidget->devicePixelRatioF();
    const QPoint origin = pWidget->screen()->geometry().topLeft();
    return QRect(origin + (logical.topLeft() - origin) * ratio, logical.size() * ratio);
}

QRect OnTheScreen(const QWidget* pWidget) {
    return OnTheScreen(pWidget, QRect(pWidget->mapToGlobal(QPoint(0, 0)), pWidget->size()));
}

// The scale the run was started at is the one the windows have.
void ExpectTheScaleAsked(const QWidget* pWidget) {
    if (const char* pszScale = std::getenv("QT_SCALE_FACTOR")) {
        EXPECT_DOUBLE_EQ(pWidget->devicePixelRatioF(), std::atof(pszScale));
    }
}

// What a screen reader is told of a tree item or a cell beside its name.
struct ItemAccount {
    std::string name;
    QAccessible::Role role;
    bool expanded;
    bool collapsed;
    bool selected;
    bool focused;

    bool operator==(const ItemAccount& other) const {
        return name == other.name && role == other.role && expanded == other.expanded &&
               collapsed == other.collapsed && selected == other.selected &&
               focused == other.focused;
    }
};

void PrintTo(const ItemAccount& item, std::ostream* out) {
    *out << "\"" << item.name << "\" role 0x" << std::hex << static_cast<int>(item.role) << std::dec
         << (item.expanded ? " expanded" : "") << (item.collapsed ? " collapsed" : "")
         << (item.selected ? " selected" : "") << (item.focused ? " focused" : "");
}

ItemAccount ItemAccountOf(QAccessibleInterface* iface) {
    const QAccessible::State s = iface->state();
    return {iface->text(QAccessible::Name).toStdString(),
            iface->role(),
            bool(s.expanded),
            bool(s.collapsed),
            bool(s.selected),
            bool(s.focused)};
}

// The items of the picker's tree as a screen reader reads them, after the column's heading, in
// the order the tree shows them; each is checked to be where its number and its row say.
std::vector<ItemAccount> TreeItems(QAccessibleInterface* tree) {
    std::vector<ItemAccount> items;
    QAccessibleTableInterface* rows = tree->tableInterface();
    if (!rows) {
        ADD_FAILURE() << "the tree has no rows to tell";
        return items;
    }
    EXPECT_EQ(tree->childCount(), rows->rowCount() + 1);
    for (int i = 1; i < tree->childCount(); ++i) {
        QAccessibleInterface* item = tree->child(i);
        if (!item) {
            ADD_FAILURE() << "no item at " << i;
            continue;
        }
        EXPECT_EQ(item->parent(), tree) << i;
        EXPECT_EQ(tree->indexOfChild(item), i);
        EXPECT_EQ(rows->cellAt(i - 1, 0), item) << i;
        QAccessibleTableCellInterface* cell = item->tableCellInterface();
        EXPECT_TRUE(cell && cell->rowIndex() == i - 1) << i;
        items.push_back(ItemAccountOf(item));
    }
    return items;
}

// The folders of the picker are a tree of tree items, in the order the tree shows them: the
// folders on the way to the one the form names are expanded, the others collapsed until they
// are opened, and the one the form names is the selected and current one, which is where the
// view tells a screen reader the focus is. Opening a folder puts its subfolders below it.
TEST_F(AccessibilityTest, FolderPickerTellsItsFoldersAsATree) {
    tolvane::test::TempFolder folder;
    folder.mkdir("alpha");
    folder.mkdir("alpha/inner");
    folder.mkdir("beta");
    type(IDC_FOLDER, QString::fromStdString(folder.file("alpha")));
    std::vector<ItemAccount> before;
    std::vector<ItemAccount> after;
    std::string focused;
    QRect told;
    QRect shown;
    bool atThePoint = false;
    std::string highlighted;
    std::vector<ItemAccount> rebuilt;
    ItemAccount focusedAfterRebuild{};
    tolvane::test::PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(picker.tree());
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(AccountOf(tree->child(0)), (Account{QAccessible::ColumnHeader, "Folders"}));
        before = TreeItems(tree);
        QAccessibleInterface* current = tree->focusChild();
        ASSERT_NE(current, nullptr);
        focused = current->text(QAccessible::Name).toStdString();
        QTreeWidgetItem* alpha = picker.findItem(CString(folder.file("alpha")));
        ASSERT_NE(alpha, nullptr);
        told = current->rect();
        const QRect inViewport = picker.tree()->visualItemRect(alpha);
        shown = OnTheScreen(
            picker.tree(),
            inViewport.translated(picker.tree()->viewport()->mapToGlobal(QPoint(0, 0))));
        // A tool that points at the screen's pixel in the middle of the item finds it.
        atThePoint = tree->childAt(shown.center().x(), shown.center().y()) == current;
        alpha->setExpanded(true);
        after = TreeItems(tree);
        // Asked to, an item becomes the picker's highlighted folder, as a click makes it.
        for (int i = 1; i < tree->childCount(); ++i) {
            QAccessibleInterface* item = tree->child(i);
            if (item->text(QAccessible::Name) == QLatin1String("beta")) {
                ASSERT_NE(item->actionInterface(), nullptr);
                item->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
            }
        }
        highlighted = picker.selectedPath().str();
        // Showing hidden folders builds the tree anew: the items are told afresh, the
        // highlighted folder still the current one.
        picker.showHiddenBox()->setChecked(true);
        rebuilt = TreeItems(tree);
        QAccessibleInterface* stillCurrent = tree->focusChild();
        ASSERT_NE(stillCurrent, nullptr);
        focusedAfterRebuild = ItemAccountOf(stillCurrent);
        tolvane::test::PressCancel(picker);
    });
    click(IDC_BROWSE);
    ASSERT_EQ(steps.runs(), 1);
    // The folders from the root down to the test's folder, its two subfolders, and the root's
    // other subfolders, which are not looked at here.
    const std::string base = folder.path().substr(folder.path().rfind('/') + 1);
    auto find = [](const std::vector<ItemAccount>& items, const std::string& name) {
        return std::find_if(items.begin(), items.end(),
                            [&](const ItemAccount& item) { return item.name == name; });
    };
    constexpr auto kItem = QAccessible::TreeItem;
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before.front(), (ItemAccount{"/", kItem, true, false, false, false}));
    ASSERT_NE(find(before, base), before.end());
    const auto baseAt = find(before, base);
    ASSERT_GE(std::distance(baseAt, before.cend()), 3);
    EXPECT_EQ(*baseAt, (ItemAccount{base, kItem, true, false, false, false}));
    EXPECT_EQ(*(baseAt + 1), (ItemAccount{"alpha", kItem, false, true, true, true}));
    EXPECT_EQ(*(baseAt + 2), (ItemAccount{"beta", kItem, false, true, false, false}));
    EXPECT_EQ(focused, "alpha");
    EXPECT_EQ(told, shown);
    EXPECT_TRUE(atThePoint);
    EXPECT_EQ(highlighted, folder.file("beta"));
    ASSERT_FALSE(rebuilt.empty());
    EXPECT_EQ(rebuilt.front(), (ItemAccount{"/", kItem, true, false, false, false}));
    EXPECT_EQ(focusedAfterRebuild, (ItemAccount{"beta", kItem, false, true, true, true}));
    EXPECT_NE(find(rebuilt, "beta"), rebuilt.end());
    // Opened, alpha holds inner, which follows it; what came before it is as it was.
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto alphaAt = find(after, "alpha");
    ASSERT_NE(alphaAt, after.end());
    EXPECT_EQ(*alphaAt, (ItemAccount{"alpha", kItem, true, false, true, true}));
    ASSERT_NE(alphaAt + 1, after.end());
    // Not read yet, inner may hold folders: it is collapsed, as the tree's mark beside it says.
    EXPECT_EQ(*(alphaAt + 1), (ItemAccount{"inner", kItem, false, true, false, false}));
    EXPECT_TRUE(std::equal(
        before.cbegin(), before.cbegin() + std::distance(after.cbegin(), alphaAt), after.cbegin()));
}

// The plan's table tells its cells under their headings, each at the number the view tells a
// screen reader of when it takes the focus: the row headings lead each row and the corner leads
// the headings, both hidden as the view hides them, the corner named for what it does.
TEST_F(AccessibilityTest, PlanTableTellsItsCellsWhereTheViewNumbersThem) {
    tolvane::RenamePlan plan;
    plan.bRead = true;
    plan.rows.push_back({CString("IMG_2.JPG"), CString("Trip1.JPG"), tolvane::PlanMark::None});
    plan.rows.push_back(
        {CString("IMG_10.JPG"), CString("Trip2 (2).JPG"), tolvane::PlanMark::Taken});
    tolvane::PlanDialog details(plan, dlg->GetSafeHwnd());
    details.show();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(details.view());
    ASSERT_NE(table, nullptr);
    QAccessibleTableInterface* cells = table->tableInterface();
    ASSERT_NE(cells, nullptr);
    ASSERT_EQ(cells->rowCount(), 2);
    ASSERT_EQ(cells->columnCount(), 3);
    constexpr int kPerRow = 4; // the row heading and three cells
    ASSERT_EQ(table->childCount(), 3 * kPerRow);
    QAccessibleInterface* corner = table->child(0);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(AccountOf(corner), (Account{QAccessible::Button, "Select all"}));
    EXPECT_TRUE(corner->state().invisible);
    const std::vector<std::vector<std::string>> rows = {
        {"Current name", "New name", "Note"},
        {"IMG_2.JPG", "Trip1.JPG", ""},
        {"IMG_10.JPG", "Trip2 (2).JPG", "The name is taken"},
    };
    for (int nRow = 0; nRow < 3; ++nRow) {
        SCOPED_TRACE("row " + std::to_string(nRow));
        QAccessibleInterface* heading = table->child(nRow * kPerRow);
        ASSERT_NE(heading, nullptr);
        EXPECT_TRUE(heading->state().invisible);
        EXPECT_EQ(table->indexOfChild(heading), nRow * kPerRow);
        for (int nColumn = 0; nColumn < 3; ++nColumn) {
            const int nSlot = nRow * kPerRow + 1 + nColumn;
            QAccessibleInterface* cell = table->child(nSlot);
            ASSERT_NE(cell, nullptr);
            const auto role = nRow == 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
            EXPECT_EQ(
                AccountOf(cell),
                (Account{role, rows[static_cast<size_t>(nRow)][static_cast<size_t>(nColumn)]}));
            EXPECT_EQ(table->indexOfChild(cell), nSlot);
            EXPECT_EQ(cell->parent(), table);
            EXPECT_FALSE(cell->state().invisible);
            if (nRow > 0) {
                EXPECT_EQ(cells->cellAt(nRow - 1, nColumn), cell);
                ASSERT_NE(cell->tableCellInterface(), nullptr);
                EXPECT_EQ(cell->tableCellInterface()->rowIndex(), nRow - 1);
                EXPECT_EQ(cell->tableCellInterface()->columnIndex(), nColumn);
            }
        }
    }
    // The view's current cell is the one it tells of.
    details.view()->setCurrentIndex(details.model()->index(1, 0));
    QAccessibleInterface* current = table->focusChild();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(AccountOf(current), (Account{QAccessible::Cell, "IMG_10.JPG"}));
    EXPECT_EQ(table->indexOfChild(current), 2 * kPerRow + 1);
    EXPECT_TRUE(current->state().focused);
    EXPECT_TRUE(current->state().selected);
    // Turning a cell's selection over turns its row's, the view selecting whole rows.
    QAccessibleInterface* first = cells->cellAt(0, 2);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->actionInterface(), nullptr);
    first->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(cells->isRowSelected(0));
    EXPECT_EQ(cells->selectedRows(), (QList<int>{0, 1}));
    // Sorted by the new name, the rows change places and the cells follow them.
    details.model()->sort(tolvane::PlanModel::NewName, Qt::DescendingOrder);
    EXPECT_EQ(AccountOf(table->child(kPerRow + 1)), (Account{QAccessible::Cell, "IMG_10.JPG"}));
    details.reject();
}

// Our accounts give their places in the screen's pixels: the form and the plan's window, the
// form's radio button, its list of extensions and its bar, the plan's table, its headings and its
// cells.
TEST_F(AccessibilityTest, OurAccountsArePlacedInTheScreensPixels) {
    click(IDC_LISTED_EXTENSIONS);
    dlg->GetDlgItem(IDC_PROGRESS)->ShowWindow(SW_SHOW);
    tolvane::RenamePlan plan;
    plan.bRead = true;
    plan.rows.push_back({CString("IMG_2.JPG"), CString("Trip1.JPG"), tolvane::PlanMark::None});
    tolvane::PlanDialog details(plan, dlg->GetSafeHwnd());
    details.show();
    ExpectTheScaleAsked(dlg->GetSafeHwnd());
    QTableView* view = details.view();
    auto viewport = [view](const QRect& inViewport) {
        return OnTheScreen(view,
                           inViewport.translated(view->viewport()->mapToGlobal(QPoint(0, 0))));
    };
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(view);
    const QHeaderView* headings = view->horizontalHeader();
    const struct {
        const char* what;
        QAccessibleInterface* iface;
        QRect shown;
    } rows[] = {
        {"form", QAccessible::queryAccessibleInterface(dlg->GetSafeHwnd()),
         OnTheScreen(dlg->GetSafeHwnd())},
        {"plan", QAccessible::queryAccessibleInterface(&details), OnTheScreen(&details)},
        {"radio button", QAccessible::queryAccessibleInterface(widget(IDC_ALL_FILES)),
         OnTheScreen(widget(IDC_ALL_FILES))},
        {"extension list", QAccessible::queryAccessibleInterface(widget(IDC_EXTENSIONS)),
         OnTheScreen(widget(IDC_EXTENSIONS))},
        {"bar", QAccessible::queryAccessibleInterface(widget(IDC_PROGRESS)),
         OnTheScreen(widget(IDC_PROGRESS))},
        {"table", table, OnTheScreen(view)},
        {"heading", table->child(2),
         OnTheScreen(headings,
                     QRect(headings->viewport()->mapToGlobal(
                               QPoint(headings->sectionViewportPosition(1), 0)),
                           QSize(headings->sectionSize(1), headings->viewport()->height())))},
        {"cell", table->child(4 + 2), viewport(view->visualRect(details.model()->index(0, 1)))},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NE(row.iface, nullptr);
        EXPECT_FALSE(row.shown.isEmpty());
        EXPECT_EQ(row.iface->rect(), row.shown);
    }
    details.reject();
}

} // namespace
