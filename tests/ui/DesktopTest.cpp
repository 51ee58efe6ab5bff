// The dialog at home on the desktop: a folder named on the command line, a folder dropped from a
// file manager, the names a screen reader announces, and the help viewer's window.
#include "ui/FormFixture.h"

#include "browse/PickerDriver.h"
#include "platform/files/FolderFromOutside.h"
#include "platform/shell/HelpPlacement.h"
#include "platform/window/WaitCursor.h"
#include "settings/Settings.h"
#include "support/Files.h"
#include "ui/CommandLine.h"

#include <QAccessible>
#include <QDropEvent>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QScreen>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using tolvane::test::FormTest;
using tolvane::test::TempFolder;

namespace {

class DesktopTest : public FormTest {
protected:
    // "$" in a row's text stands for the sample folder.
    // "@" stands for the folder too deep for the folder field.
    std::string expand(const std::string& text) const {
        std::string result;
        for (char ch : text) {
            result += ch == '$' ? sample.path() : ch == '@' ? deepFolder : std::string(1, ch);
        }
        return result;
    }

    void SetUp() override {
        FormTest::SetUp();
        sample.mkdir("Trips");
        sample.write("Trips/IMG_2.JPG");
        sample.mkdir("-dash");
        sample.symlink("Trips", "Link");
        // A folder whose path is longer than the folder field takes (200 bytes).
        std::string made = "Deep";
        sample.mkdir(made);
        while (sample.path().size() + made.size() < 230) {
            made += "/" + std::string(40, 'd');
            sample.mkdir(made);
        }
        deepFolder = made;
        // The stored folder that a folder from outside wins over.
        type(IDC_FOLDER, "/stored");
        click(IDOK);
    }

    // A fresh dialog in place of the one there is, started as the program starts it with this
    // folder from its command line (none when empty), active.
    void start(const CString& strFolderFromOutside) {
        AfxGetApp()->m_pMainWnd = nullptr;
        dlg->DestroyWindow();
        dlg = std::make_unique<CRenameDlg>();
        dlg->m_strFolderFromOutside = strFolderFromOutside;
        AfxGetApp()->m_pMainWnd = dlg.get();
        ASSERT_TRUE(dlg->Create());
        dlg->GetSafeHwnd()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg->GetSafeHwnd()));
    }

    TempFolder sample;
    std::string deepFolder; // within the sample folder
};

// tolvane FOLDER, as main() reads it: the folder is resolved against the working folder and
// shown in the folder field once the stored settings are in.
TEST_F(DesktopTest, FolderFromTheCommandLine) {
    struct Row {
        const char* name;
        std::vector<const char*> args;
        const char* field; // what the folder field shows
    };
    const Row rows[] = {
        {"no folder: the stored one", {}, "/stored"},
        {"an absolute folder", {"$/Trips"}, "$/Trips"},
        {"a relative folder, from the working folder", {"Trips"}, "$/Trips"},
        {"the working folder itself", {"."}, "$"},
        {"steps and slashes cleaned", {"./Trips//../Trips/"}, "$/Trips"},
        {"a file: the folder it is in", {"Trips/IMG_2.JPG"}, "$/Trips"},
        {"a link to a folder keeps its own name", {"Link"}, "$/Link"},
        {"a name after -- may begin with -", {"--", "-dash"}, "$/-dash"},
        {"a path that is nowhere: as given", {"Nowhere/at all"}, "Nowhere/at all"},
        {"an absolute path that is nowhere: as given", {"/no/such/folder"}, "/no/such/folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<CString> args;
        for (const char* arg : row.args) {
            args.push_back(CString(expand(arg)));
        }
        tolvane::CommandLine line = tolvane::ParseCommandLine(args, sample.cpath());
        EXPECT_EQ(line.action, tolvane::CommandLine::Action::Run);

        CRenameDlg started;
        started.m_strFolderFromOutside = line.strFolder;
        AfxGetApp()->m_pMainWnd = &started;
        ASSERT_TRUE(started.Create());
        EXPECT_EQ(started.GetDlgItem(IDC_FOLDER)->GetWindowTextString().str(), expand(row.field));
        EXPECT_EQ(started.m_strFolder.str(), expand(row.field));
        // The stored folder changes only on OK.
        started.OnCancel();
        started.DestroyWindow();
        CRenameDlg next;
        AfxGetApp()->m_pMainWnd = &next;
        ASSERT_TRUE(next.Create());
        EXPECT_EQ(next.m_strFolder.str(), "/stored");
        next.DestroyWindow();
        AfxGetApp()->m_pMainWnd = dlg.get();
    }
}

TEST_F(DesktopTest, FolderFromTheCommandLineIsStoredOnOk) {
    CRenameDlg started;
    started.m_strFolderFromOutside = tolvane::ParseCommandLine({"Trips"}, sample.cpath()).strFolder;
    AfxGetApp()->m_pMainWnd = &started;
    ASSERT_TRUE(started.Create());
    QTest::mouseClick(started.GetDlgItem(IDOK)->GetSafeHwnd(), Qt::LeftButton);
    EXPECT_EQ(started.GetEndResult(), IDOK);
    started.DestroyWindow();
    CRenameDlg next;
    AfxGetApp()->m_pMainWnd = &next;
    ASSERT_TRUE(next.Create());
    EXPECT_EQ(next.m_strFolder.str(), expand("$/Trips"));
    next.DestroyWindow();
    AfxGetApp()->m_pMainWnd = dlg.get();
}

TEST(CommandLine, OptionsAnswerOrRefuse) {
    using Action = tolvane::CommandLine::Action;
    struct Row {
        std::vector<const char*> args;
        Action action;
        const char* problem;
    };
    const Row rows[] = {
        {{"--help"}, Action::PrintHelp, ""},
        {{"-h"}, Action::PrintHelp, ""},
        {{"--version"}, Action::PrintVersion, ""},
        {{"/tmp", "--version"}, Action::PrintVersion, ""},
        {{"--colour"}, Action::Refuse, "unknown option --colour"},
        {{"-platform", "offscreen"}, Action::Refuse, "unknown option -platform"},
        {{"/tmp", "/var"}, Action::Refuse, "one folder at most, not 2"},
        {{""}, Action::Refuse, "the folder name is empty"},
        {{"--", "--help"}, Action::Run, ""},
    };
    for (const Row& row : rows) {
        std::vector<CString> args(row.args.begin(), row.args.end());
        SCOPED_TRACE(row.args.empty() ? "" : row.args[0]);
        tolvane::CommandLine line = tolvane::ParseCommandLine(args, "/");
        EXPECT_EQ(line.action, row.action);
        EXPECT_EQ(line.strProblem.str(), row.problem);
    }
}

TEST(CommandLine, HelpTellsTheUsage) {
    CString help = tolvane::GetCommandLineHelp();
    EXPECT_EQ(help.Find("Usage: tolvane [FOLDER]"), 0);
    EXPECT_GE(help.Find("--version"), 0);
}

// A drag as a file manager starts it, on a widget of the form: the enter event (which decides
// the drop cursor), then the drop when the enter was taken.
struct DragResult {
    bool taken;
    Qt::DropAction action;
};

DragResult DragAndDrop(QWidget* target, const QMimeData& data,
                       Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction) {
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.ignore();
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) {
        return {false, Qt::IgnoreAction};
    }
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QApplication::sendEvent(target, &drop);
    return {drop.isAccepted(), drop.dropAction()};
}

TEST_F(DesktopTest, DroppedFolderFillsTheFolderField) {
    struct Row {
        const char* name;
        std::vector<const char*> urls; // "$" for the sample folder
        const char* text;              // text/plain only, when urls is empty
        Qt::DropActions actions;
        bool taken;
        const char* field; // after the drop
        bool told;         // a box names the refused folder
    };
    constexpr Qt::DropActions kAll = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    const Row rows[] = {
        {"a folder", {"file://$/Trips"}, nullptr, kAll, true, "$/Trips", false},
        {"a file: its folder", {"file://$/Trips/IMG_2.JPG"}, nullptr, kAll, true, "$/Trips", false},
        {"a link to a folder", {"file://$/Link"}, nullptr, kAll, true, "$/Link", false},
        {"a folder offered for a copy only",
         {"file://$/Trips"},
         nullptr,
         Qt::CopyAction,
         true,
         "$/Trips",
         false},
        {"two folders: refused",
         {"file://$/Trips", "file://$/Link"},
         nullptr,
         kAll,
         false,
         "/start",
         false},
        {"a web address: refused",
         {"https://example.org/photos/"},
         nullptr,
         kAll,
         false,
         "/start",
         false},
        {"a folder that is gone: refused",
         {"file://$/Gone"},
         nullptr,
         kAll,
         false,
         "/start",
         false},
        {"a folder offered only to be moved: refused",
         {"file://$/Trips"},
         nullptr,
         Qt::MoveAction,
         false,
         "/start",
         false},
        {"a folder longer than the field takes: refused, and the user told",
         {"file://$/@"},
         nullptr,
         kAll,
         false,
         "/start",
         true},
    };
    struct Target {
        const char* name;
        std::function<QWidget*()> widget;
    };
    const Target targets[] = {
        {"on the folder field", [&] { return widget(IDC_FOLDER); }},
        {"on the form", [&] { return dlg->GetSafeHwnd(); }},
        {"on the prefix field", [&] { return widget(IDC_PREFIX); }},
        {"on the Rename button", [&] { return widget(IDC_RENAME); }},
        {"on the extension list",
         [&] {
             return qobject_cast<tolvane::ComboBoxWidget*>(widget(IDC_EXTENSIONS))
                 ->list()
                 ->viewport();
         }},
    };
    for (const Target& target : targets) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + target.name);
            restart();
            type(IDC_FOLDER, "/start");
            type(IDC_PREFIX, "");
            boxGuard.clear();
            QMimeData data;
            QList<QUrl> urls;
            for (const char* url : row.urls) {
                urls.push_back(QUrl(QString::fromStdString(expand(url))));
            }
            data.setUrls(urls);
            DragResult result = DragAndDrop(target.widget(), data, row.actions);
            EXPECT_EQ(result.taken, row.taken);
            if (row.taken) {
                EXPECT_NE(result.action, Qt::MoveAction);
            }
            EXPECT_EQ(text(IDC_FOLDER), expand(row.field));
            // The field's change handler ran: the dialog's folder is the field's.
            EXPECT_EQ(dlg->m_strFolder.str(), expand(row.field));
            EXPECT_EQ(text(IDC_PREFIX), "");
            if (row.told) {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_NE(boxes[0].find(expand("$/@")), std::string::npos) << boxes[0];
            } else {
                EXPECT_TRUE(boxes.empty());
            }
        }
    }
}

// Text that is dragged without a link to a file is not a folder from a file manager: an edit
// field takes it as text, as ever, and the form refuses it.
TEST_F(DesktopTest, DraggedTextStaysText) {
    QMimeData data;
    data.setText("Trip");
    type(IDC_PREFIX, "");
    EXPECT_FALSE(DragAndDrop(dlg->GetSafeHwnd(), data).taken);
    EXPECT_TRUE(DragAndDrop(widget(IDC_PREFIX), data).taken);
    EXPECT_EQ(text(IDC_PREFIX), "Trip");
    EXPECT_EQ(dlg->m_strPrefix.str(), "Trip");
}

// While a rename runs, under its wait cursor, the window system's messages still come through
// the progress bar: no drop may change the form the run reads.
TEST_F(DesktopTest, NothingIsDroppedWhileARenameRuns) {
    type(IDC_FOLDER, "/start");
    QMimeData folder;
    folder.setUrls({QUrl::fromLocalFile(QString::fromStdString(expand("$/Trips")))});
    QMimeData words;
    words.setText("Trip");
    {
        CWaitCursor wait;
        EXPECT_FALSE(DragAndDrop(widget(IDC_FOLDER), folder).taken);
        EXPECT_FALSE(DragAndDrop(dlg->GetSafeHwnd(), folder).taken);
        EXPECT_FALSE(DragAndDrop(widget(IDC_PREFIX), words).taken);
    }
    EXPECT_EQ(text(IDC_FOLDER), "/start");
    EXPECT_EQ(text(IDC_PREFIX), "");
    // Afterwards the same drop is taken.
    EXPECT_TRUE(DragAndDrop(widget(IDC_FOLDER), folder).taken);
    EXPECT_EQ(dlg->m_strFolder.str(), expand("$/Trips"));
}

// Makes, below base, a folder whose path is exactly nBytes long, its names made of unit (one
// character of one or more bytes) and filled up with "a" where a unit does not fit; returns
// its path.
std::string MakeFolderOfLength(const std::string& base, size_t nBytes, const std::string& unit) {
    constexpr size_t kMostPerName = 100;
    std::string path = base;
    while (path.size() < nBytes) {
        const size_t room = nBytes - path.size() - 1;
        size_t n = std::min(kMostPerName, room);
        // Never leave a single byte over: it could not hold a "/" and a name.
        if (room - n == 1) {
            --n;
        }
        std::string name;
        while (name.size() + unit.size() <= n) {
            name += unit;
        }
        name.append(n - name.size(), 'a');
        path += "/" + name;
        EXPECT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    }
    EXPECT_EQ(path.size(), nBytes);
    return path;
}

// The number of characters of a UTF-8 text: bytes that do not continue one.
size_t Characters(const std::string& text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) {
        return (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
    }));
}

// A folder from outside that the folder field cannot hold (200, counted as the field counts:
// in bytes) is refused with a box that names it, whether it comes on the command line, in a
// drop, from the stored settings or from the picker, and the field keeps the folder it held
// (the stored one; for a stored folder refused, the form's own "/", and the store keeps the
// long one). Every later exchange of the form works, so that a Rename goes with exactly the
// options shown: the prefix "Z_" and lower case extensions on the form give "Z_z.txt" of
// "z.TXT".
TEST_F(DesktopTest, FolderTheFieldCannotHoldIsRefusedAndTheRunFollowsTheForm) {
    constexpr size_t kLimit = 200;
    enum class Way { CommandLine, Drop, Stored, Picker };
    struct Row {
        const char* name;
        size_t length; // of the folder's path, in bytes; 0: a short one
        const char* unit;
        bool fits;
    };
    const Row rows[] = {
        {"a short folder", 0, "s", true},
        {"exactly at the limit", kLimit, "e", true},
        {"one over", kLimit + 1, "o", false},
        {"the longest the settings hold", 255, "l", false},
        {"far over", 3 * kLimit, "f", false},
        {"at the limit in two-byte characters", kLimit, "\xc3\xa9", true},
        {"one byte over in two-byte characters, fewer characters than the limit", kLimit + 1,
         "\xc3\xa9", false},
    };
    const struct {
        const char* name;
        Way way;
    } ways[] = {{"on the command line", Way::CommandLine},
                {"dropped on the form", Way::Drop},
                {"from the stored settings", Way::Stored},
                {"chosen in the picker", Way::Picker}};
    for (const auto& way : ways) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + way.name);
            TempFolder place;
            place.mkdir("Stored");
            place.write("Stored/z.TXT", "z");
            const std::string stored = place.file("Stored");
            const std::string outside =
                row.length == 0 ? place.file("Short")
                                : MakeFolderOfLength(place.path(), row.length, row.unit);
            if (row.length == 0) {
                place.mkdir("Short");
            }
            ASSERT_TRUE(tolvane::test::WriteFile(outside + "/z.TXT", "z"));
            if (std::string(row.unit).size() > 1) {
                ASSERT_LT(Characters(outside), kLimit + 1);
            }
            restart();
            type(IDC_FOLDER, QString::fromStdString(stored));
            click(IDOK);

            boxGuard.clear();
            switch (way.way) {
            case Way::CommandLine:
                start(tolvane::ParseCommandLine({CString(outside)}, place.cpath()).strFolder);
                break;
            case Way::Drop: {
                start("");
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside))});
                EXPECT_EQ(DragAndDrop(widget(IDC_FOLDER), data).taken, row.fits);
                break;
            }
            case Way::Stored: {
                const auto settings = tolvane::LoadStoredSettings();
                ASSERT_TRUE(settings);
                ASSERT_FALSE(tolvane::SaveStoredSettings(
                    tolvane::StoredExtList(settings->extensions), CString(outside)));
                start("");
                break;
            }
            case Way::Picker: {
                start("");
                tolvane::test::PickerSteps steps([&](tolvane::FolderPickerWindow& picker) {
                    EXPECT_TRUE(tolvane::test::Highlight(picker, CString(outside)));
                    tolvane::test::PressOk(picker);
                });
                click(IDC_BROWSE);
                EXPECT_EQ(steps.runs(), 1);
                break;
            }
            }
            // A stored folder refused leaves the form's own; any other, the stored one. The store
            // hands out no value of more than 255 bytes: such a stored folder never reaches the
            // form, and nothing is said.
            const std::string kept = way.way == Way::Stored ? "/" : stored;
            const std::string shown = row.fits ? outside : kept;
            const bool bRead = way.way != Way::Stored || row.length < 256;
            if (row.fits || !bRead) {
                EXPECT_TRUE(boxes.empty());
            } else {
                ASSERT_EQ(boxes.size(), 1u);
                EXPECT_EQ(boxes[0], "The folder is too long for the folder field (at most 200 "
                                    "characters) and is not used:\n" +
                                        outside);
                EXPECT_EQ(boxTypes[0], static_cast<unsigned>(MB_OK));
            }
            EXPECT_EQ(text(IDC_FOLDER), shown);
            EXPECT_EQ(dlg->m_strFolder.str(), shown);
            if (way.way == Way::Stored && bRead) {
                // The store keeps what it held; only OK stores the field's folder.
                const auto settings = tolvane::LoadStoredSettings();
                ASSERT_TRUE(settings);
                ASSERT_TRUE(settings->strFolder);
                EXPECT_EQ(settings->strFolder->str(), outside);
            }
            // Not a run on the root: the folder is typed in, as a person would.
            const std::string used = shown == "/" ? stored : shown;
            if (used != shown) {
                type(IDC_FOLDER, QString::fromStdString(used));
                EXPECT_EQ(dlg->m_strFolder.str(), used);
            }

            // The options, set as a person sets them, are taken without a word.
            boxGuard.clear();
            click(IDC_ALL_FILES);
            click(IDC_USE_CURRENT_NAME);
            click(IDC_AUTO_NUMBER);
            click(IDC_EXT_LOWER);
            type(IDC_PREFIX, "Z_");
            EXPECT_TRUE(boxes.empty()) << boxes.front();
            EXPECT_EQ(dlg->m_strPrefix.str(), "Z_");
            EXPECT_EQ(dlg->m_bExtLower, 1);

            boxGuard.setAnswer(tolvane::test::AnswerYesOrOk);
            click(IDC_RENAME);
            boxGuard.setAnswer(tolvane::test::AnswerNoOrOk);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find("Total files to rename: 1    Folder: " + used + " "),
                      std::string::npos)
                << boxes[0];
            EXPECT_NE(boxes[0].find("\nwith case change.\n"), std::string::npos) << boxes[0];
            EXPECT_TRUE(std::filesystem::exists(used + "/Z_z.txt"));
            EXPECT_FALSE(std::filesystem::exists(used + "/z.TXT"));
            EXPECT_FALSE(std::filesystem::exists(used + "/1.TXT"));
            // The folder that was not used is as it was.
            const std::string other = used == outside ? stored : outside;
            EXPECT_TRUE(std::filesystem::exists(other + "/z.TXT"));
            EXPECT_FALSE(std::filesystem::exists(other + "/Z_z.txt"));
        }
    }
}

// Nor can a text dragged onto the folder field put in more than the field takes: like a paste,
// it is refused whole, with a beep.
TEST_F(DesktopTest, TextDraggedOntoTheFolderFieldIsHeldToItsLimit) {
    type(IDC_FOLDER, "/start");
    soundGuard.clear();
    QMimeData data;
    data.setText(QString(250, 'd'));
    DragAndDrop(widget(IDC_FOLDER), data);
    EXPECT_EQ(text(IDC_FOLDER), "/start");
    EXPECT_EQ(dlg->m_strFolder.str(), "/start");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "SystemDefault"), 1);
    EXPECT_TRUE(boxes.empty());
}

TEST(FolderFromDrop, OnlyOneExistingPath) {
    TempFolder folder;
    folder.write("a.txt");
    struct Row {
        const char* name;
        std::vector<CString> paths;
        CString folder;
    };
    const Row rows[] = {
        {"nothing", {}, ""},
        {"a folder", {folder.cpath()}, folder.cpath()},
        {"a file", {CString(folder.file("a.txt"))}, folder.cpath()},
        {"a relative path", {"a.txt"}, ""},
        {"two", {folder.cpath(), folder.cpath()}, ""},
        {"the root", {"/"}, "/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(tolvane::FolderFromDrop(row.paths), row.folder);
    }
}

QString AccessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface ? iface->text(QAccessible::Name) : QString("(no interface)");
}

// Every control as a screen reader announces it: its caption, or for an edit field and the list
// the caption beside it, and for the browse button what it does.
TEST_F(DesktopTest, EveryControlHasTheNameAPersonReads) {
    struct Row {
        int id;
        const char* name;
    };
    const Row rows[] = {
        {IDOK, "OK"},
        {IDCANCEL, "Cancel"},
        {IDC_RENAME, "Rename"},
        {IDC_HELP_BUTTON, "Help"},
        {IDC_BROWSE, "Browse for folder"},
        {IDC_FOLDER, "Folder containing files to rename"},
        {IDC_PREFIX, "Add prefix"},
        {IDC_USE_CURRENT_NAME, "Use current file name"},
        {IDC_AUTO_NUMBER, "Use Auto numbering"},
        {IDC_START_NUMBER_LABEL, "Start number"},
        {IDC_START_NUMBER, "Start number"},
        {IDC_SUFFIX, "Add suffix"},
        {IDC_ALL_FILES, "Rename all files (except hidden or system files)"},
        {IDC_LISTED_EXTENSIONS, "Rename only files with these extensions:"},
        {IDC_PROGRESS, "Renaming progress"},
        {IDC_EXTENSIONS, "Extension list"},
        {IDC_REMOVE_EXT, "Remove"},
        {IDC_ADD_EXT, "Add ext"},
        {IDC_EXT_SUMMARY, "bmp,gif,jpg,png,tga,tif,"},
        {IDC_NAME_LOWER, "filename to lower"},
        {IDC_NAME_UPPER, "filename to UPPER"},
        {IDC_EXT_LOWER, "extension to lowercase"},
        {IDC_EXT_UPPER, "extension to UPPERCASE"},
        {IDC_CHANGE_EXT, "Change file extensions to:"},
        {IDC_NEW_EXT, "Change file extensions to"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(widget(row.id), nullptr);
        EXPECT_EQ(AccessibleName(widget(row.id)).toStdString(), row.name);
    }
    // The list's own edit field and list, which take the focus, say what each is for.
    auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(widget(IDC_EXTENSIONS));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(AccessibleName(combo->edit()).toStdString(), "Extension to add");
    EXPECT_EQ(AccessibleName(combo->list()).toStdString(), "Listed extensions");
    // And nothing of the form, labels and group boxes included, goes unnamed.
    for (int i = 0; i < dlg->GetControlCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(AccessibleName(dlg->GetControlSlot(i).hWnd).isEmpty());
    }
}

// The help viewer opens within the dialog's screen, bears the page's title and closes on Esc.
TEST_F(DesktopTest, HelpWindowLikeAHelpViewer) {
    tolvane::SetHelpHandler({});
    click(IDC_HELP_BUTTON);
    QWidget* viewer = tolvane::GetHelpWindow("cmd");
    ASSERT_NE(viewer, nullptr);
    QScreen* screen = dlg->GetSafeHwnd()->screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->availableGeometry().contains(viewer->geometry()));
    EXPECT_EQ(viewer->screen(), screen);
    EXPECT_EQ(viewer->windowTitle(), "Renaming the files of a folder");

    viewer->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(viewer));
    QPointer<QWidget> watched(viewer);
    QTest::keyClick(viewer, Qt::Key_Escape);
    ASSERT_FALSE(watched.isNull());
    EXPECT_FALSE(watched->isVisible());
    // Closed, the window goes as soon as the event loop gets to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(tolvane::GetHelpWindow("cmd"), nullptr);
    EXPECT_TRUE(boxes.empty());
}

// A window placed on a small screen shrinks to it; beside the dialog when there is room.
TEST(HelpPlacement, WithinTheScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct Row {
        const char* name;
        QRect anchor;
        QSize size;
    };
    const Row rows[] = {
        {"room on the right", QRect(area.left() + 10, area.top() + 10, 200, 200), {300, 300}},
        {"room on the left only", QRect(area.right() - 210, area.top() + 10, 200, 200), {300, 300}},
        {"larger than the screen", QRect(area.left() + 10, area.top() + 10, 200, 200),
         area.size() + QSize(400, 400)},
        {"no room on either side",
         QRect(area.center().x() - 300, area.top() + 10, 600, 200),
         {area.width() / 2 - 100, 300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget anchor;
        anchor.setGeometry(row.anchor);
        anchor.show();
        QWidget window;
        window.resize(row.size);
        tolvane::PlaceWithinScreenOf(&window, &anchor);
        EXPECT_TRUE(area.contains(window.geometry()))
            << window.geometry().x() << "," << window.geometry().y() << " "
            << window.geometry().width() << "x" << window.geometry().height();
        if (row.size.width() < area.width() / 2 - 200) {
            EXPECT_FALSE(window.geometry().intersects(anchor.frameGeometry()));
        }
        // Where it cannot be beside the dialog it stands against an edge of the screen (with
        // room for a frame, which a window that never showed has not told of yet).
        constexpr int kFrame = 30;
        EXPECT_TRUE(!window.geometry().intersects(anchor.frameGeometry()) ||
                    window.geometry().left() - area.left() <= kFrame ||
                    area.right() - window.geometry().right() <= kFrame);
    }
}

// Where the room beside the dialog holds half the window's width or more, the window is that
// much narrower, on the roomier side, and covers nothing of the dialog; with less room it goes
// against the screen's edge.
TEST(HelpPlacement, NarrowerBesideRatherThanOver) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct Row {
        const char* name;
        int anchorLeft; // from the screen's left
        int anchorWidth;
        bool beside;
    };
    const int wide = 400;
    const Row rows[] = {
        {"room for half on the right", 10, area.width() - 10 - wide * 3 / 4, true},
        {"room for half on the left", wide * 3 / 4, area.width() - wide * 3 / 4 - 10, true},
        {"room for less than half", wide / 3, area.width() - 2 * (wide / 3), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget anchor;
        anchor.setGeometry(area.left() + row.anchorLeft, area.top() + 40, row.anchorWidth, 200);
        anchor.show();
        QWidget window;
        window.resize(wide, 300);
        tolvane::PlaceWithinScreenOf(&window, &anchor);
        const QRect placed = window.geometry();
        EXPECT_TRUE(area.contains(placed));
        EXPECT_EQ(placed.height(), 300);
        EXPECT_EQ(!placed.intersects(anchor.frameGeometry()), row.beside)
            << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
        if (row.beside) {
            EXPECT_GE(placed.width(), wide / 2);
            EXPECT_LT(placed.width(), wide);
        } else {
            EXPECT_EQ(placed.width(), wide);
        }
    }
}

} // namespace
