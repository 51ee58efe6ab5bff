// Whole rename runs on real folders: the form is filled in by typing and clicking as a user
// would, the Rename button is clicked, every box is answered by the test, and afterwards every
// file's content is looked for under the name it should have.
#include "engine/UndoRun.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/files/RenameRoad.h"
#include "platform/files/journal/Store.h"
#include "platform/window/Button.h"
#include "support/Boxes.h"
#include "support/Files.h"
#include "support/Fixtures.h"
#include "support/Mounts.h"
#include "ui/RenameDlg.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using tolvane::test::FillFolder;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::ScopedMount;
using tolvane::test::ScopedSounds;
using tolvane::test::ScopedWorkingFolder;
using tolvane::test::TempFolder;

namespace {

using Contents = std::map<std::string, std::string>;

constexpr const char* kNoRenaming = "Checking only 'Use current file name' does no renaming!";
constexpr const char* kNotValid = "Specified folder path is not valid?";
constexpr const char* kNoFiles = "There are no files to rename?";
constexpr const char* kNoSelectedFiles = "There are no selected files to rename?";
constexpr const char* kDrivePath =
    "For safety you may not rename all files, only selected files, on a drive path!";
constexpr const char* kAborted = "Aborted!";
constexpr const char* kHiddenPrefix =
    "The prefix may not begin with \".\": a file whose name begins with \".\" is hidden. "
    "Nothing was renamed.";
constexpr const char* kUnreadable = "The folder can no longer be read. No file was renamed.";

using Box = tolvane::test::ShownBox;

// The form as the user leaves it before pressing Rename.
struct Form {
    const char* prefix = "";
    bool currentName = false;
    bool autoNumber = true;
    const char* start = "1";
    const char* suffix = "";
    int scope = 0; // 0: all files, 1: files of the listed extensions
    bool nameLower = false;
    bool nameUpper = false;
    bool extLower = false;
    bool extUpper = false;
    bool changeExt = false;
    const char* newExt = "";
};

// What every file of a folder holds when the test writes it: "content of <name>".
Contents Originals(const std::vector<std::string>& names) {
    Contents result;
    for (const auto& name : names) {
        result[name] = "content of " + name;
    }
    return result;
}

// A number written with at least width digits, as the new names carry it.
std::string Padded(int number, int width) {
    std::string digits = std::to_string(number);
    return std::string(digits.size() < static_cast<size_t>(width) ? width - digits.size() : 0,
                       '0') +
           digits;
}

// The confirmation a run asks, in the program's words.
std::string Confirmation(int count, const std::string& folder, const std::string& summary,
                         const std::string& extra = "") {
    return "Total files to rename: " + std::to_string(count) + "    Folder: " + folder +
           "     New name format: " + summary + "\n" + extra + "       Begin renaming?";
}

class RenameRunTest : public ::testing::Test {
protected:
    void SetUp() override { OpenDialog(); }
    void TearDown() override { m_pDlg.reset(); }

    // A fresh dialog, as a new start of the program gives one, and no boxes or sounds yet.
    void OpenDialog() {
        m_pDlg.reset();
        m_pDlg = std::make_unique<CRenameDlg>();
        ASSERT_TRUE(m_pDlg->Create());
        m_boxes.clear();
        m_soundGuard.clear();
        m_answer = nullptr;
    }

    CRenameDlg& dlg() { return *m_pDlg; }
    CWnd* Item(int nID) {
        CWnd* pItem = dlg().GetDlgItem(nID);
        EXPECT_NE(pItem, nullptr) << "control " << nID;
        return pItem;
    }
    CButton* Button(int nID) { return static_cast<CButton*>(Item(nID)); }

    void Type(int nID, const char* pszText) { Item(nID)->SetWindowText(pszText); }
    void Check(int nID, bool bOn) {
        if ((Button(nID)->GetCheck() != 0) != bOn) {
            Button(nID)->Click();
        }
        ASSERT_EQ(Button(nID)->GetCheck() != 0, bOn) << "check box " << nID;
    }

    // Fills in the form in an order that the interlocks between its options allow.
    void Fill(const std::string& folder, const Form& form) {
        Type(IDC_FOLDER, folder.c_str());
        if (form.currentName) {
            Check(IDC_USE_CURRENT_NAME, true);
            Check(IDC_AUTO_NUMBER, form.autoNumber);
        } else {
            ASSERT_TRUE(form.autoNumber) << "a form needs the current name or the number";
            Check(IDC_AUTO_NUMBER, true);
            Check(IDC_USE_CURRENT_NAME, false);
        }
        Type(IDC_START_NUMBER, form.start);
        Type(IDC_PREFIX, form.prefix);
        Type(IDC_SUFFIX, form.suffix);
        Check(IDC_NAME_LOWER, form.nameLower);
        Check(IDC_NAME_UPPER, form.nameUpper);
        Check(IDC_EXT_LOWER, form.extLower);
        Check(IDC_EXT_UPPER, form.extUpper);
        // The replacement is typed while its box is checked; unchecking keeps the text.
        Check(IDC_CHANGE_EXT, true);
        Type(IDC_NEW_EXT, form.newExt);
        Check(IDC_CHANGE_EXT, form.changeExt);
        Button(form.scope == 0 ? IDC_ALL_FILES : IDC_LISTED_EXTENSIONS)->Click();

        // The fields now hold what the form shows.
        EXPECT_EQ(dlg().m_strFolder, folder.c_str());
        EXPECT_EQ(dlg().m_strPrefix, form.prefix);
        EXPECT_EQ(dlg().m_bUseCurrentName, form.currentName ? 1 : 0);
        EXPECT_EQ(dlg().m_bAutoNumber, form.autoNumber ? 1 : 0);
        EXPECT_EQ(dlg().m_strStartNumber, form.start);
        EXPECT_EQ(dlg().m_strSuffix, form.suffix);
        EXPECT_EQ(dlg().m_nFileScope, form.scope);
        EXPECT_EQ(dlg().m_bNameLower, form.nameLower ? 1 : 0);
        EXPECT_EQ(dlg().m_bNameUpper, form.nameUpper ? 1 : 0);
        EXPECT_EQ(dlg().m_bExtLower, form.extLower ? 1 : 0);
        EXPECT_EQ(dlg().m_bExtUpper, form.extUpper ? 1 : 0);
        EXPECT_EQ(dlg().m_bChangeExt, form.changeExt ? 1 : 0);
        EXPECT_EQ(dlg().m_strNewExt, form.newExt);
    }

    void ListExtensions(const std::vector<const char*>& items) {
        dlg().m_cbExtensions.ResetContent();
        for (const char* item : items) {
            dlg().m_cbExtensions.AddString(item);
        }
    }

    void Rename() { Button(IDC_RENAME)->Click(); }

    std::vector<std::string> Texts() const { return m_boxes.texts(); }
    bool ProgressShown() { return Item(IDC_PROGRESS)->IsWindowVisible() != FALSE; }
    // The scope the form shows: its radio buttons and the list controls beside them.
    void ExpectFormShowsListedScope() {
        EXPECT_EQ(Button(IDC_ALL_FILES)->GetCheck(), 0);
        EXPECT_EQ(Button(IDC_LISTED_EXTENSIONS)->GetCheck(), 1);
        for (int nID : {IDC_EXTENSIONS, IDC_REMOVE_EXT, IDC_ADD_EXT}) {
            EXPECT_TRUE(Item(nID)->IsWindowVisible()) << "control " << nID;
        }
    }

    const std::vector<std::string> kEnd{"SystemEnd"};
    ScopedConfigHome m_home;
    TempFolder m_folder;  // where the files of a run are
    TempFolder m_outside; // never renamed in: link targets, a working folder, moved folders
    std::unique_ptr<CRenameDlg> m_pDlg;
    // Answers a box; 0 leaves the usual answer (Yes, or OK).
    std::function<int(const Box&)> m_answer;
    ScopedMessageBoxes m_boxes{[this](const std::string& text, unsigned type) {
        if (m_answer) {
            if (int answer = m_answer(m_boxes.back())) {
                return answer;
            }
        }
        return tolvane::test::AnswerYesOrOk(text, type);
    }};
    ScopedSounds m_soundGuard;
    const std::vector<std::string>& m_sounds = m_soundGuard.sounds();
};

TEST_F(RenameRunTest, EachRefusalShowsItsMessageAndRenamesNothing) {
    struct Case {
        const char* title;
        std::function<void(TempFolder&)> populate;
        // The folder to type, from the case's own folder.
        std::function<std::string(const TempFolder&)> folder;
        Form form;
        const char* message;
    };
    auto files = [](std::vector<std::string> names) {
        return [names](TempFolder& work) {
            for (const auto& name : names) {
                work.write(name);
            }
        };
    };
    auto itself = [](const TempFolder& work) { return work.path(); };
    const Case cases[] = {
        {"only the current name", files({"a.txt"}), itself,
         Form{.currentName = true, .autoNumber = false}, kNoRenaming},
        {"a folder that is not there", files({"a.txt"}),
         [](const TempFolder& work) { return work.file("missing"); }, Form{}, kNotValid},
        {"a file for a folder", files({"a.txt"}),
         [](const TempFolder& work) { return work.file("a.txt"); }, Form{}, kNotValid},
        {"a path through a file", files({"a.txt"}),
         [](const TempFolder& work) { return work.file("a.txt/b"); }, Form{}, kNotValid},
        {"an empty folder", files({}), itself, Form{}, kNoFiles},
        {"no plain file",
         [this](TempFolder& work) {
             work.mkdir("sub.txt");
             work.write("sub.txt/inner.txt");
             work.write(".hidden.txt");
             ASSERT_EQ(mkfifo(work.file("pipe.txt").c_str(), 0600), 0);
             work.symlink("nowhere.txt", "dangling.txt");
             work.symlink(m_outside.path(), "folderlink.txt");
         },
         itself, Form{}, kNoFiles},
        {"no listed file", files({"a.txt", "b.doc", "c"}), itself, Form{.scope = 1},
         kNoSelectedFiles},
        {"listed names that are not plain files",
         [](TempFolder& work) {
             work.write(".hidden.jpg");
             work.mkdir("photos.jpg");
             work.write("a.txt");
         },
         itself, Form{.scope = 1}, kNoSelectedFiles},
        {"a folder separator in the prefix", files({"a.txt"}), itself, Form{.prefix = "../x"},
         "The prefix may not contain \"/\": a file name cannot hold the folder separator. "
         "Nothing was renamed."},
        {"a folder separator in the suffix", files({"a.txt"}), itself,
         Form{.currentName = true, .suffix = "/"},
         "The suffix may not contain \"/\": a file name cannot hold the folder separator. "
         "Nothing was renamed."},
        {"a folder separator in the new extension", files({"a.txt"}), itself,
         Form{.changeExt = true, .newExt = "x/.."},
         "The new extension may not contain \"/\": a file name cannot hold the folder "
         "separator. Nothing was renamed."},
        {"a prefix that hides the names", files({"a.txt", "b.jpg"}), itself, Form{.prefix = "."},
         kHiddenPrefix},
        {"a prefix that hides the names once trimmed", files({"a.txt"}), itself,
         Form{.prefix = "  .x", .currentName = true}, kHiddenPrefix},
        {"a prefix of dots", files({"a.txt"}), itself, Form{.prefix = ".."}, kHiddenPrefix},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        TempFolder work(m_folder.path());
        c.populate(work);
        const std::vector<std::string> before = work.names();
        const Contents contentsBefore = work.contents();
        Fill(c.folder(work), c.form);
        Rename();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].text, c.message);
        EXPECT_EQ(m_boxes[0].type, MB_OK);
        EXPECT_EQ(work.names(), before);
        EXPECT_EQ(work.contents(), contentsBefore);
        EXPECT_TRUE(m_sounds.empty());
        EXPECT_FALSE(ProgressShown());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, AnyOptionBesidesTheCurrentNameLetsTheRunAsk) {
    struct Case {
        const char* title;
        Form form;
    };
    const Case cases[] = {
        {"a prefix of blanks", Form{.prefix = "  ", .currentName = true, .autoNumber = false}},
        {"a suffix", Form{.currentName = true, .autoNumber = false, .suffix = "x"}},
        {"numbering", Form{.currentName = true, .autoNumber = true}},
        {"filename to lower", Form{.currentName = true, .autoNumber = false, .nameLower = true}},
        {"filename to UPPER", Form{.currentName = true, .autoNumber = false, .nameUpper = true}},
        {"extension to lowercase",
         Form{.currentName = true, .autoNumber = false, .extLower = true}},
        {"extension to UPPERCASE",
         Form{.currentName = true, .autoNumber = false, .extUpper = true}},
        {"an empty replacement extension",
         Form{.currentName = true, .autoNumber = false, .changeExt = true}},
        // A separator in a replacement that is not used refuses nothing.
        {"an unused replacement with a separator",
         Form{.currentName = true, .autoNumber = true, .newExt = "a/b"}},
    };
    m_folder.write("a.txt");
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        m_answer = [](const Box& box) { return box.type == MB_YESNO ? IDNO : 0; };
        Fill(m_folder.path(), c.form);
        Rename();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].type, MB_YESNO);
        EXPECT_EQ(m_boxes[0].text.rfind("Total files to rename: 1    Folder: ", 0), 0u)
            << m_boxes[0].text;
        EXPECT_EQ(m_folder.contents(), Originals({"a.txt"}));
        EXPECT_TRUE(m_sounds.empty());
        // A replacement is taken up only while it is used; the one used here is empty.
        EXPECT_EQ(dlg().m_strNewExtDotted, "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, BlankPrefixRunKeepsTheNamesAndEndsNormally) {
    m_folder.write("a.txt");
    m_folder.write("b");
    Fill(m_folder.path(), Form{.prefix = "  ", .currentName = true, .autoNumber = false});
    Rename();
    EXPECT_EQ(Texts(),
              std::vector<std::string>{Confirmation(2, m_folder.path(), "   + Current_Filename")});
    EXPECT_EQ(m_folder.contents(), Originals({"a.txt", "b"}));
    EXPECT_EQ(dlg().m_strPrefix, "");
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, ConfirmationOfTheTripExampleAndItsRun) {
    // Twelve files, prefix "Trip", current name and numbering from 1, no suffix, "filename to
    // lower", extensions changed to "jpg"; the folder as typed, with or without its "/".
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i) {
        names.push_back("Day" + std::to_string(i) + (i % 2 ? ".PNG" : ".jpeg"));
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](bool bWithSeparator) {
        OpenDialog();
        TempFolder work(m_folder.path());
        for (const auto& name : names) {
            work.write(name);
        }
        const std::string shown = bWithSeparator ? work.path() + "/" : work.path();
        Fill(shown, Form{.prefix = "Trip",
                         .currentName = true,
                         .nameLower = true,
                         .changeExt = true,
                         .newExt = "jpg"});
        Rename();
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].type, MB_YESNO);
        EXPECT_EQ(m_boxes[0].text,
                  "Total files to rename: 12    Folder: " + shown +
                      "     New name format: Trip + Current_Filename + 01\nwith case "
                      "change.\nAll extensions will be changed to: ' .jpg '\n       Begin "
                      "renaming?");
        Contents expected;
        for (int i = 1; i <= 12; ++i) {
            expected["Tripday" + std::to_string(i) + Padded(i, 2) + ".jpg"] =
                "content of " + names[static_cast<size_t>(i - 1)];
        }
        EXPECT_EQ(work.contents(), expected);
        EXPECT_EQ(dlg().m_strNewExtDotted, ".jpg");
        EXPECT_EQ(dlg().m_nNextNumber, 13);
        EXPECT_EQ(dlg().m_nNumberLimit, 13);
        EXPECT_EQ(dlg().m_strCurrentName, "day12");
        EXPECT_EQ(m_sounds, kEnd);
        EXPECT_FALSE(ProgressShown());
    };
    for (bool bWithSeparator : {false, true}) {
        SCOPED_TRACE(bWithSeparator ? "typed with its \"/\"" : "typed without a \"/\"");
        checkRow(bWithSeparator);
    }
}

TEST_F(RenameRunTest, NoRenamesNothingAndTheNextRunCountsAfresh) {
    m_folder.write("a.txt");
    m_folder.write("b.txt");
    Fill(m_folder.path(), Form{.prefix = "P", .start = "5", .changeExt = true, .newExt = " x "});
    m_answer = [](const Box& box) { return box.type == MB_YESNO ? IDNO : 0; };
    Rename();
    const std::string extra = "All extensions will be changed to: ' .x '\n";
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(2, m_folder.path(), "P + 5", extra)});
    EXPECT_EQ(m_folder.contents(), Originals({"a.txt", "b.txt"}));
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_FALSE(ProgressShown());
    // What the run had set before it asked stays set.
    EXPECT_EQ(dlg().m_strNewExtDotted, ".x");
    EXPECT_EQ(dlg().m_nNextNumber, 5);
    EXPECT_EQ(dlg().m_nNumberLimit, 7);
    EXPECT_EQ(dlg().m_strCurrentName, "Current_Filename");

    // A file more, and a second click: counted anew, and this time renamed.
    m_folder.write("c.txt");
    m_boxes.clear();
    m_answer = nullptr;
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(3, m_folder.path(), "P + 5", extra)});
    EXPECT_EQ(m_folder.contents(), (Contents{{"P5.x", "content of a.txt"},
                                             {"P6.x", "content of b.txt"},
                                             {"P7.x", "content of c.txt"}}));
    EXPECT_EQ(dlg().m_nNextNumber, 8);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, NumbersRunFromTheStartNumberAtTheWidthOfTheLimit) {
    struct Case {
        const char* start;
        int files;
        std::vector<std::string> numbers; // of f1.dat, f2.dat, ... in that order
        int nextAfter;
        int limit;
    };
    const Case cases[] = {
        {"1", 3, {"1", "2", "3"}, 4, 4},
        {"1", 8, {"1", "2", "3", "4", "5", "6", "7", "8"}, 9, 9},
        {"1", 9, {"01", "02", "03", "04", "05", "06", "07", "08", "09"}, 10, 10},
        {"98", 3, {"098", "099", "100"}, 101, 101},
        {"0", 10, {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09"}, 10, 10},
        {"", 10, {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09"}, 10, 10},
        {"-2", 3, {"2", "1", "0"}, 1, 1},
        {"+7", 3, {"07", "08", "09"}, 10, 10},
        {" 5x", 2, {"5", "6"}, 7, 7},
        {"x5", 2, {"0", "1"}, 2, 2},
        {"99999", 2, {"099999", "100000"}, 100001, 100001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start \"" << c.start << "\", " << c.files << " files");
        OpenDialog();
        TempFolder work(m_folder.path());
        FillFolder(work.path(), 1, c.files, [](int i) { return "f" + std::to_string(i) + ".dat"; });
        Fill(work.path(), Form{.start = c.start});
        Rename();
        EXPECT_EQ(Texts(),
                  std::vector<std::string>{Confirmation(c.files, work.path(), c.numbers.front())});
        Contents expected;
        for (int i = 1; i <= c.files; ++i) {
            expected[c.numbers[static_cast<size_t>(i - 1)] + ".dat"] =
                "content of f" + std::to_string(i) + ".dat";
        }
        EXPECT_EQ(work.contents(), expected);
        EXPECT_EQ(dlg().m_nNextNumber, c.nextAfter);
        EXPECT_EQ(dlg().m_nNumberLimit, c.limit);
        // The current-name part of the last file, although the name does not use it.
        EXPECT_EQ(dlg().m_strCurrentName, ("f" + std::to_string(c.files)).c_str());
        EXPECT_EQ(m_sounds, kEnd);
    }
}

TEST_F(RenameRunTest, NumbersFollowTheNamesInNaturalOrder) {
    // The extension list is the one a first start fills in (bmp, gif, jpg, png, tga, tif).
    for (const char* name :
         {"IMG_10.jpg", "img_3.JPG", "IMG_2.jpg", "IMG_1.png", "IMG_02b.jpg", "notes.txt"}) {
        m_folder.write(name);
    }
    Fill(m_folder.path(), Form{.prefix = "Trip", .scope = 1});
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(5, m_folder.path(), "Trip + 1")});
    EXPECT_EQ(m_folder.contents(), (Contents{{"Trip1.png", "content of IMG_1.png"},
                                             {"Trip2.jpg", "content of IMG_2.jpg"},
                                             {"Trip3.jpg", "content of IMG_02b.jpg"},
                                             {"Trip4.JPG", "content of img_3.JPG"},
                                             {"Trip5.jpg", "content of IMG_10.jpg"},
                                             {"notes.txt", "content of notes.txt"}}));
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, EveryFileIsRenamedExactlyOnce) {
    // A pass that read the folder while renaming in it would meet renamed files again and
    // leave others as they were. A few thousand entries are needed for that to show on ext4:
    // a small folder is read in one go whatever the pass does. The limit is 3001, so four
    // digits.
    const int kFiles = 3000;
    FillFolder(m_folder.path(), 1, kFiles, [](int i) { return "f" + std::to_string(i) + ".dat"; });
    Fill(m_folder.path(), Form{.prefix = "z", .currentName = true});
    Rename();
    Contents expected;
    for (int i = 1; i <= kFiles; ++i) {
        std::string old = "f" + std::to_string(i);
        expected["z" + old + Padded(i, 4) + ".dat"] = "content of " + old + ".dat";
    }
    EXPECT_EQ(m_folder.contents(), expected);
    EXPECT_EQ(dlg().m_nNextNumber, kFiles + 1);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, RenamingPassSeesTheFolderAnewAndStopsAtTheCount) {
    m_folder.write("b.txt");
    m_folder.write("c.txt");
    // A file that appears while the user reads the question comes first in the listing.
    m_answer = [this](const Box& box) {
        if (box.type == MB_YESNO) {
            m_folder.write("a0.txt");
        }
        return 0;
    };
    Fill(m_folder.path(), Form{.prefix = "r"});
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(2, m_folder.path(), "r + 1")});
    EXPECT_EQ(m_folder.contents(), (Contents{{"r1.txt", "content of a0.txt"},
                                             {"r2.txt", "content of b.txt"},
                                             {"c.txt", "content of c.txt"}}));
    int nLower = -1;
    int nUpper = -1;
    dlg().m_progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nLower, 0);
    EXPECT_EQ(nUpper, 2);
    EXPECT_EQ(dlg().m_progress.GetPos(), 2);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, ProgressAdvancesAlsoForFilesOutsideTheScope) {
    // The third of the four listed files fails (its new name is too long), so that the box it
    // raises shows the bar in the middle of the pass.
    const std::string prefix(30, 'P');
    const std::string longName = "d" + std::string(239, 'L') + ".jpg";
    for (const std::string& name :
         {std::string("a.jpg"), std::string("b.txt"), std::string("c.txt"), longName,
          std::string("e.jpg"), std::string(".f.jpg"), std::string("g.txt")}) {
        m_folder.write(name);
    }
    int nPosWhileFailing = -1;
    m_answer = [&](const Box& box) {
        if (box.type == MB_OKCANCEL) {
            nPosWhileFailing = dlg().m_progress.GetPos();
        }
        return 0;
    };
    ListExtensions({"jpg"});
    Fill(m_folder.path(), Form{.prefix = prefix.c_str(), .currentName = true, .scope = 1});
    Rename();
    int nLower = -1;
    int nUpper = -1;
    dlg().m_progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nLower, 0);
    EXPECT_EQ(nUpper, 3);
    // a, b and c have filled the bar before the last listed file's turn.
    EXPECT_EQ(nPosWhileFailing, 3);
    EXPECT_EQ(m_folder.contents(), (Contents{{prefix + "a1.jpg", "content of a.jpg"},
                                             {"b.txt", "content of b.txt"},
                                             {"c.txt", "content of c.txt"},
                                             {longName, "content of " + longName},
                                             {prefix + "e3.jpg", "content of e.jpg"},
                                             {".f.jpg", "content of .f.jpg"},
                                             {"g.txt", "content of g.txt"}}));
    EXPECT_FALSE(ProgressShown());
    EXPECT_EQ(m_sounds, kEnd);
}

// Calls back on every paint of one widget.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(std::function<void()> onPaint) : m_onPaint(std::move(onPaint)) {}
    bool eventFilter(QObject* pObject, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Paint) {
            m_onPaint();
        }
        return QObject::eventFilter(pObject, pEvent);
    }

private:
    std::function<void()> m_onPaint;
};

TEST_F(RenameRunTest, TheBarIsDrawnBeforeTheFirstFileIsRenamed) {
    // The pass stays away from the event loop until it ends: the bar it shows must not wait for
    // the listing or for some files to be renamed before it is drawn.
    std::vector<std::string> before;
    for (int i = 1; i <= 40; ++i) {
        std::string name = "IMG_" + std::to_string(1000 + i) + ".JPG";
        m_folder.write(name);
        before.push_back(name);
    }
    std::sort(before.begin(), before.end());
    HWND hBar = Item(IDC_PROGRESS)->m_hWnd;
    // On the screen, as a window is by the time a user can press Rename.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(hBar->window()));
    std::vector<std::vector<std::string>> seenAtPaint;
    PaintRecorder recorder([&] {
        if (hBar->isVisible()) {
            seenAtPaint.push_back(m_folder.names());
        }
    });
    hBar->installEventFilter(&recorder);
    Fill(m_folder.path(), Form{.prefix = "Trip", .currentName = false, .autoNumber = true});
    Rename();
    hBar->removeEventFilter(&recorder);
    ASSERT_FALSE(seenAtPaint.empty()) << "the bar was never drawn while it was shown";
    EXPECT_EQ(seenAtPaint.front(), before);
    EXPECT_EQ(m_folder.names().front(), "Trip01.JPG");
    EXPECT_EQ(m_folder.names().size(), 40u);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, AllFilesOfAShortPathAreNeverRenamed) {
    // Short folder names relative to a working folder that holds links to the test folder;
    // the run renames inside the test folder only.
    for (const char* link : {"a", "ab", "abc"}) {
        m_outside.symlink(m_folder.path(), link);
    }
    ScopedWorkingFolder cwd(m_outside.path());
    ASSERT_TRUE(cwd.ok());
    struct Case {
        const char* typed;
        int scope;
        bool drivePath;
    };
    const Case cases[] = {
        {"a", 0, true},    {"a/", 0, true},    {"ab", 0, true},  {"ab/", 0, true},
        {"abc", 0, false}, {"abc/", 0, false}, {"ab", 1, false},
    };
    std::vector<std::string> names = {"b.jpg", "c.jpg"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("t" + std::to_string(i) + ".txt");
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        for (const auto& name : m_folder.names()) {
            ASSERT_EQ(unlink(m_folder.file(name).c_str()), 0);
        }
        for (const auto& name : names) {
            m_folder.write(name);
        }
        ListExtensions({"jpg", "png"});
        Fill(c.typed, Form{.prefix = "s", .scope = c.scope});
        Rename();
        if (c.drivePath || c.scope == 1) {
            // Counted again under the listed scope: 2 files, so one digit.
            std::vector<std::string> texts = {Confirmation(2, c.typed, "s + 1")};
            if (c.drivePath) {
                texts.insert(texts.begin(), kDrivePath);
            }
            EXPECT_EQ(Texts(), texts);
            Contents expected = Originals(names);
            expected.erase("b.jpg");
            expected.erase("c.jpg");
            expected["s1.jpg"] = "content of b.jpg";
            expected["s2.jpg"] = "content of c.jpg";
            EXPECT_EQ(m_folder.contents(), expected);
            EXPECT_EQ(dlg().m_nFileScope, 1);
            ExpectFormShowsListedScope();
        } else {
            EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(12, c.typed, "s + 01")});
            Contents expected;
            for (size_t i = 0; i < names.size(); ++i) {
                expected["s" + Padded(static_cast<int>(i) + 1, 2) +
                         names[i].substr(names[i].rfind('.'))] = "content of " + names[i];
            }
            EXPECT_EQ(m_folder.contents(), expected);
            EXPECT_EQ(dlg().m_nFileScope, 0);
            EXPECT_EQ(Button(IDC_ALL_FILES)->GetCheck(), 1);
        }
        EXPECT_EQ(m_sounds, kEnd);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.typed << "\", scope " << c.scope);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, DrivePathCountsAgainAndBoundsThePassByTheListedFiles) {
    m_outside.symlink(m_folder.path(), "ab");
    ScopedWorkingFolder cwd(m_outside.path());
    ASSERT_TRUE(cwd.ok());
    std::vector<std::string> names = {"b.jpg", "c.jpg"};
    for (int i = 1; i <= 10; ++i) {
        names.push_back("t" + std::to_string(i) + ".txt");
    }
    for (const auto& name : names) {
        m_folder.write(name);
    }
    // A listed file that appears while the question is open comes first: the pass stops
    // after the two files of the second count.
    m_answer = [this](const Box& box) {
        if (box.type == MB_YESNO) {
            m_folder.write("a.jpg");
        }
        return 0;
    };
    ListExtensions({"jpg"});
    Fill("ab", Form{.scope = 0});
    Rename();
    EXPECT_EQ(Texts(), (std::vector<std::string>{kDrivePath, Confirmation(2, "ab", "1")}));
    Contents expected = Originals(names);
    expected.erase("b.jpg");
    expected["1.jpg"] = "content of a.jpg";
    expected["2.jpg"] = "content of b.jpg";
    EXPECT_EQ(m_folder.contents(), expected);
    EXPECT_EQ(dlg().m_nNumberLimit, 3);
    EXPECT_EQ(dlg().m_nNextNumber, 3);
    int nLower = -1;
    int nUpper = -1;
    dlg().m_progress.GetRange(nLower, nUpper);
    EXPECT_EQ(nUpper, 2);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, DrivePathWithoutListedFilesStops) {
    m_outside.symlink(m_folder.path(), "ab");
    ScopedWorkingFolder cwd(m_outside.path());
    ASSERT_TRUE(cwd.ok());
    m_folder.write("a.txt");
    m_folder.write("b.doc");
    ListExtensions({"jpg"});
    Fill("ab", Form{.scope = 0});
    Rename();
    EXPECT_EQ(Texts(), (std::vector<std::string>{kDrivePath, kNoSelectedFiles}));
    EXPECT_EQ(m_boxes[1].type, MB_OK);
    EXPECT_EQ(m_folder.contents(), Originals({"a.txt", "b.doc"}));
    EXPECT_EQ(dlg().m_nFileScope, 1);
    ExpectFormShowsListedScope();
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_FALSE(ProgressShown());

    // The form now says "listed extensions", and the next run goes by it without a warning.
    m_folder.write("c.jpg");
    m_boxes.clear();
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(1, "ab", "1")});
    EXPECT_EQ(m_folder.contents(), (Contents{{"a.txt", "content of a.txt"},
                                             {"b.doc", "content of b.doc"},
                                             {"1.jpg", "content of c.jpg"}}));
}

TEST_F(RenameRunTest, TheRootOfAMountedFileSystemIsADrivePath) {
    TempFolder mountPoint(m_outside.path());
    ScopedMount tmpfs = ScopedMount::Tmpfs(mountPoint.path(), MS_NOSUID | MS_NODEV | MS_NOEXEC,
                                           "size=1m,mode=0700");
    if (!tmpfs.ok()) {
        GTEST_SKIP() << "cannot mount a tmpfs here (" << strerror(tmpfs.error())
                     << "); the mount point case needs root";
    }
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const std::string& typed) {
        OpenDialog();
        for (const auto& name : mountPoint.names()) {
            ASSERT_EQ(unlink(mountPoint.file(name).c_str()), 0);
        }
        mountPoint.write("b.jpg");
        mountPoint.write("a.txt");
        ListExtensions({"jpg"});
        Fill(typed, Form{.scope = 0});
        Rename();
        EXPECT_EQ(Texts(), (std::vector<std::string>{kDrivePath, Confirmation(1, typed, "1")}));
        EXPECT_EQ(mountPoint.contents(),
                  (Contents{{"1.jpg", "content of b.jpg"}, {"a.txt", "content of a.txt"}}));
        ExpectFormShowsListedScope();
        EXPECT_EQ(m_sounds, kEnd);
    };
    for (const std::string& typed : {mountPoint.path(), mountPoint.path() + "/"}) {
        SCOPED_TRACE(typed);
        checkRow(typed);
    }
    // A folder inside the mounted file system is an ordinary folder.
    OpenDialog();
    TempFolder inner(mountPoint.path());
    inner.write("b.jpg");
    inner.write("a.txt");
    Fill(inner.path(), Form{.scope = 0});
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(2, inner.path(), "1")});
    EXPECT_EQ(inner.contents(),
              (Contents{{"1.txt", "content of a.txt"}, {"2.jpg", "content of b.jpg"}}));
}

// A bind mount shares its device with the folder above it; it is a mount point all the same.
TEST_F(RenameRunTest, ABindMountPointIsADrivePath) {
    TempFolder source(m_outside.path());
    TempFolder mountPoint(m_outside.path());
    ScopedMount bind = ScopedMount::Bind(source.path(), mountPoint.path());
    if (!bind.ok()) {
        GTEST_SKIP() << "cannot bind-mount here (" << strerror(bind.error())
                     << "); the bind mount case needs root";
    }
    source.write("b.jpg");
    source.write("a.txt");
    ListExtensions({"jpg"});
    Fill(mountPoint.path(), Form{.scope = 0});
    Rename();
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{kDrivePath, Confirmation(1, mountPoint.path(), "1")}));
    EXPECT_EQ(source.contents(),
              (Contents{{"1.jpg", "content of b.jpg"}, {"a.txt", "content of a.txt"}}));
    ExpectFormShowsListedScope();
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, CaseOptionsAndReplacementExtensions) {
    struct Case {
        const char* title;
        Form form;
        const char* file;
        const char* expected;
        const char* extraLines; // of the confirmation
    };
    const Case cases[] = {
        {"filename to lower", Form{.currentName = true, .autoNumber = false, .nameLower = true},
         "MiXeD.TxT", "mixed.TxT", "with case change.\n"},
        {"filename to UPPER", Form{.currentName = true, .autoNumber = false, .nameUpper = true},
         "MiXeD.TxT", "MIXED.TxT", "with case change.\n"},
        {"extension to lowercase", Form{.currentName = true, .autoNumber = false, .extLower = true},
         "MiXeD.TxT", "MiXeD.txt", "with case change.\n"},
        {"extension to UPPERCASE", Form{.currentName = true, .autoNumber = false, .extUpper = true},
         "MiXeD.TxT", "MiXeD.TXT", "with case change.\n"},
        {"both parts",
         Form{.currentName = true, .autoNumber = false, .nameLower = true, .extUpper = true},
         "MiXeD.TxT", "mixed.TXT", "with case change.\n"},
        {"prefix and suffix keep their case",
         Form{.prefix = "Ab", .currentName = true, .suffix = "Cd", .nameUpper = true}, "MiXeD.TxT",
         "AbMIXED1Cd.TxT", "with case change.\n"},
        {"letters beyond ASCII", Form{.currentName = true, .autoNumber = false, .nameLower = true},
         "\xc3\x89T\xc3\x89.TXT", "\xc3\xa9t\xc3\xa9.TXT", "with case change.\n"},
        {"extension case without the current name", Form{.prefix = "Ab", .extLower = true},
         "MiXeD.TxT", "Ab1.txt", "with case change.\n"},
        {"no extension of its own", Form{.currentName = true}, "README", "README1", ""},
        {"an extension", Form{.currentName = true, .changeExt = true, .newExt = "jpg"}, "a.png",
         "a1.jpg", "All extensions will be changed to: ' .jpg '\n"},
        {"an extension with its dot and blanks",
         Form{.currentName = true, .autoNumber = false, .changeExt = true, .newExt = " .gz "},
         "a.png", "a.gz", "All extensions will be changed to: ' .gz '\n"},
        {"no extension at all",
         Form{.currentName = true, .autoNumber = false, .changeExt = true, .newExt = ""}, "a.png",
         "a", "All extensions will be changed to: '  '\n"},
        {"a bare dot",
         Form{.currentName = true, .autoNumber = false, .changeExt = true, .newExt = "."}, "a.png",
         "a", "All extensions will be changed to: ' . '\n"},
        {"two dots",
         Form{.currentName = true, .autoNumber = false, .changeExt = true, .newExt = "..x"},
         "a.png", "a..x", "All extensions will be changed to: ' ..x '\n"},
        {"an extension for a file without one",
         Form{.currentName = true, .autoNumber = false, .changeExt = true, .newExt = "txt"},
         "README", "README.txt", "All extensions will be changed to: ' .txt '\n"},
        // The confirmation quotes the replacement as typed; the new name has its case.
        {"JPG with extension to lowercase",
         Form{.currentName = true,
              .autoNumber = false,
              .extLower = true,
              .changeExt = true,
              .newExt = "JPG"},
         "a.png", "a.jpg", "with case change.\nAll extensions will be changed to: ' .JPG '\n"},
        {"jpg with extension to UPPERCASE",
         Form{.currentName = true,
              .autoNumber = false,
              .extUpper = true,
              .changeExt = true,
              .newExt = "jpg"},
         "a.png", "a.JPG", "with case change.\nAll extensions will be changed to: ' .jpg '\n"},
        // A backslash is an ordinary character of a name here.
        {"a backslash in the prefix", Form{.prefix = "a\\b"}, "x.txt", "a\\b1.txt", ""},
        // Only a dot at the front hides a name.
        {"a dot inside the prefix", Form{.prefix = "a."}, "x.txt", "a.1.txt", ""},
        {"a dot in the suffix", Form{.currentName = true, .suffix = "."}, "x.txt", "x1..txt", ""},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        TempFolder work(m_folder.path());
        work.write(c.file);
        Fill(work.path(), c.form);
        Rename();
        ASSERT_EQ(m_boxes.size(), 1u);
        std::string text = m_boxes[0].text;
        std::string tail = std::string("\n") + c.extraLines + "       Begin renaming?";
        ASSERT_GE(text.size(), tail.size());
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
        EXPECT_EQ(work.contents(), (Contents{{c.expected, std::string("content of ") + c.file}}));
        EXPECT_EQ(m_sounds, kEnd);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, TakenNamesGetNumberedNamesAndNothingIsOverwritten) {
    struct Case {
        const char* title;
        std::vector<const char*> files;
        std::vector<const char*> folders;
        std::vector<const char*> list;
        Form form;
        Contents expected;
    };
    const Case cases[] = {
        // The run renames x1.txt away first, so that a.txt gets the name its number says.
        {"a file of the run that comes later gives up the first name",
         {"a.txt", "b.txt", "x1.txt"},
         {},
         {},
         Form{.prefix = "x"},
         {{"x1.txt", "content of a.txt"},
          {"x2.txt", "content of b.txt"},
          {"x3.txt", "content of x1.txt"}}},
        {"a folder holds the first name",
         {"a.txt", "b.txt"},
         {"x1.txt"},
         {},
         Form{.prefix = "x"},
         {{"x1 (2).txt", "content of a.txt"}, {"x2.txt", "content of b.txt"}}},
        {"files outside the scope hold the names",
         {"a.png", "b.png", "1.txt", "1 (2).txt"},
         {},
         {"png"},
         Form{.scope = 1, .changeExt = true, .newExt = "txt"},
         {{"1 (3).txt", "content of a.png"},
          {"2.txt", "content of b.png"},
          {"1.txt", "content of 1.txt"},
          {"1 (2).txt", "content of 1 (2).txt"}}},
        {"a name without an extension is taken",
         {"a.png", "1"},
         {},
         {"png"},
         Form{.scope = 1, .changeExt = true},
         {{"1 (2)", "content of a.png"}, {"1", "content of 1"}}},
        {"files that already have their new names",
         {"1.txt", "2.txt"},
         {},
         {},
         Form{},
         {{"1.txt", "content of 1.txt"}, {"2.txt", "content of 2.txt"}}},
        {"a folder holds the name",
         {"a.txt"},
         {"d1.txt"},
         {},
         Form{.prefix = "d"},
         {{"d1 (2).txt", "content of a.txt"}}},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        TempFolder work(m_folder.path());
        for (const char* file : c.files) {
            work.write(file);
        }
        for (const char* folder : c.folders) {
            work.mkdir(folder);
        }
        if (!c.list.empty()) {
            ListExtensions(c.list);
        }
        Fill(work.path(), c.form);
        Rename();
        // Only the question: a taken name is no failure.
        ASSERT_EQ(m_boxes.size(), 1u);
        EXPECT_EQ(m_boxes[0].type, MB_YESNO);
        EXPECT_EQ(work.contents(), c.expected);
        EXPECT_EQ(m_sounds, kEnd);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, AFailedRenameAsksWhetherToGoOn) {
    // The prefix and the long current name make a name longer than a file system takes.
    const std::string prefix(30, 'P');
    const std::string longName = "b" + std::string(239, 'L') + ".txt";
    struct Case {
        const char* title;
        int answer;
        Contents expected;
        int nextAfter;
        bool aborted;
    };
    const Case cases[] = {
        {"OK goes on",
         IDOK,
         {{prefix + "a1.txt", "content of a.txt"},
          {longName, "content of " + longName},
          {prefix + "c3.txt", "content of c.txt"}},
         4,
         false},
        {"Cancel stops",
         IDCANCEL,
         {{prefix + "a1.txt", "content of a.txt"},
          {longName, "content of " + longName},
          {"c.txt", "content of c.txt"}},
         3,
         true},
    };
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        TempFolder work(m_folder.path());
        work.write("a.txt");
        work.write(longName);
        work.write("c.txt");
        bool bShownWhileAsking = false;
        m_answer = [&](const Box& box) {
            if (box.type != MB_OKCANCEL) {
                return 0;
            }
            bShownWhileAsking = ProgressShown();
            return c.answer;
        };
        Fill(work.path(), Form{.prefix = prefix.c_str(), .currentName = true});
        Rename();
        ASSERT_EQ(m_boxes.size(), c.aborted ? 3u : 2u);
        EXPECT_EQ(m_boxes[0].type, MB_YESNO);
        EXPECT_EQ(m_boxes[1].type, MB_OKCANCEL);
        EXPECT_NE(m_boxes[1].text.find(longName), std::string::npos) << m_boxes[1].text;
        EXPECT_NE(m_boxes[1].text.find(work.path()), std::string::npos) << m_boxes[1].text;
        EXPECT_TRUE(bShownWhileAsking);
        if (c.aborted) {
            EXPECT_EQ(m_boxes[2].text, kAborted);
            EXPECT_EQ(m_boxes[2].type, MB_OK);
            EXPECT_TRUE(m_sounds.empty());
        } else {
            EXPECT_EQ(m_sounds, kEnd);
        }
        EXPECT_EQ(work.contents(), c.expected);
        EXPECT_EQ(dlg().m_nNextNumber, c.nextAfter);
        EXPECT_FALSE(ProgressShown());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

TEST_F(RenameRunTest, AFileGoneBeforeItsTurnIsReportedAndTheRunGoesOn) {
    const std::string longName = "b" + std::string(239, 'L') + ".txt";
    m_folder.write("a.txt");
    m_folder.write(longName);
    m_folder.write("c.txt");
    m_folder.write("d.txt");
    // While the first failure is on the screen, another program removes c.txt.
    m_answer = [this, longName](const Box& box) {
        if (box.type == MB_OKCANCEL && box.text.find(longName) != std::string::npos) {
            EXPECT_EQ(unlink(m_folder.file("c.txt").c_str()), 0);
        }
        return 0;
    };
    const std::string prefix(30, 'P');
    Fill(m_folder.path(), Form{.prefix = prefix.c_str(), .currentName = true});
    Rename();
    ASSERT_EQ(m_boxes.size(), 3u);
    EXPECT_EQ(m_boxes[2].type, MB_OKCANCEL);
    EXPECT_NE(m_boxes[2].text.find("c.txt"), std::string::npos) << m_boxes[2].text;
    EXPECT_EQ(m_folder.contents(), (Contents{{prefix + "a1.txt", "content of a.txt"},
                                             {longName, "content of " + longName},
                                             {prefix + "d4.txt", "content of d.txt"}}));
    EXPECT_EQ(dlg().m_nNextNumber, 5);
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, AFolderThatCannotBeReadAnyMoreRenamesNothing) {
    TempFolder work(m_folder.path());
    work.write("a.txt");
    work.write("b.txt");
    const std::string away = m_outside.file("away");
    // The folder goes while the question is open.
    m_answer = [&](const Box& box) {
        if (box.type == MB_YESNO) {
            EXPECT_EQ(rename(work.path().c_str(), away.c_str()), 0);
        }
        return 0;
    };
    Fill(work.path(), Form{.prefix = "g"});
    Rename();
    ASSERT_EQ(rename(away.c_str(), work.path().c_str()), 0);
    EXPECT_EQ(Texts(),
              (std::vector<std::string>{Confirmation(2, work.path(), "g + 1"), kUnreadable}));
    EXPECT_EQ(m_boxes[1].type, MB_OK);
    EXPECT_EQ(work.contents(), Originals({"a.txt", "b.txt"}));
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_FALSE(ProgressShown());
}

TEST_F(RenameRunTest, OnlyPlainFilesAndLinksToThemTakePart) {
    m_outside.write("target.txt");
    m_folder.write("a.txt");
    m_folder.write(".hidden.txt");
    m_folder.mkdir("d.txt");
    m_folder.write("d.txt/inner.txt");
    ASSERT_EQ(mkfifo(m_folder.file("f.txt").c_str(), 0600), 0);
    m_folder.symlink("nowhere.txt", "g.txt");
    m_folder.symlink(m_outside.path(), "h.txt");
    m_folder.symlink(m_outside.file("target.txt"), "i.txt");
    m_folder.write("r.txt");
    ASSERT_EQ(chmod(m_folder.file("r.txt").c_str(), 0444), 0);
    Fill(m_folder.path(), Form{.prefix = "k"});
    Rename();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(3, m_folder.path(), "k + 1")});
    // The link is renamed itself; what it points to stays where it is.
    EXPECT_EQ(m_folder.names(), (std::vector<std::string>{".hidden.txt", "d.txt", "f.txt", "g.txt",
                                                          "h.txt", "k1.txt", "k2.txt", "k3.txt"}));
    EXPECT_EQ(m_folder.contents(), (Contents{{".hidden.txt", "content of .hidden.txt"},
                                             {"k1.txt", "content of a.txt"},
                                             {"k3.txt", "content of r.txt"}}));
    struct stat st;
    ASSERT_EQ(lstat(m_folder.file("k2.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char target[PATH_MAX] = {};
    ASSERT_GT(readlink(m_folder.file("k2.txt").c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), m_outside.file("target.txt"));
    EXPECT_EQ(m_folder.read("k2.txt"), "content of target.txt");
    EXPECT_EQ(m_outside.contents(), Originals({"target.txt"}));
    EXPECT_EQ(m_folder.read("d.txt/inner.txt"), "content of d.txt/inner.txt");
    ASSERT_EQ(lstat(m_folder.file("f.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, NamesThatAreNotUtf8AreRenamedByteForByte) {
    m_folder.write("caf\xe9.txt");
    m_folder.write("\xff\xfe.TXT");
    Fill(m_folder.path(), Form{.prefix = "P", .currentName = true, .nameUpper = true});
    Rename();
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_folder.contents(), (Contents{{"PCAF\xe9"
                                              "1.txt",
                                              "content of caf\xe9.txt"},
                                             {"P\xff\xfe"
                                              "2.TXT",
                                              "content of \xff\xfe.TXT"}}));
    EXPECT_EQ(m_sounds, kEnd);
}

// While it lives, every rename of the program goes by link and unlink, so that the test hears of
// each file once it is under its new name: afterFile(n) is then called for the nth file of the
// run.
class ScopedFileHook {
public:
    explicit ScopedFileHook(std::function<void(int nRenamed)> afterFile)
        : m_afterFile(std::move(afterFile)) {
        tolvane::SetRenameRoadFactory([this](int dirFd) {
            tolvane::RenameRoad road(dirFd, tolvane::RoadKind::LinkThenUnlink);
            road.SetStepDoneHook(
                [this](tolvane::RenameStep step, int, const std::string&, std::error_code result) {
                    if (step == tolvane::RenameStep::UnlinkOld && !result) {
                        m_afterFile(++m_nRenamed);
                    }
                });
            return road;
        });
    }
    ~ScopedFileHook() { tolvane::SetRenameRoadFactory({}); }
    ScopedFileHook(const ScopedFileHook&) = delete;
    ScopedFileHook& operator=(const ScopedFileHook&) = delete;

private:
    std::function<void(int nRenamed)> m_afterFile;
    int m_nRenamed = 0;
};

// Longer than the bar's pace: the run's next step after such a wait gives the window system
// its turn, and with it the input waiting.
constexpr std::chrono::milliseconds kPastATurn(80);

// Esc as the keyboard gives it, to the control that has the focus in the window.
void PressEsc(QWidget* window) {
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
}
// The close box, as the window system asks it, or as the program calls for it.
void PostCloseBox(QWidget* window) {
    QCoreApplication::postEvent(window, new QCloseEvent);
}
void CallClose(QWidget* window) {
    window->close();
}
void Click(QWidget* button) {
    const QPointF centre = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(centre);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}
void TypeKey(QWidget* target, Qt::Key key, const char* text) {
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
    QCoreApplication::postEvent(target,
                                new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
}

std::string StopQuestion(int nNamed, int nTotal) {
    return "Stop renaming? " + std::to_string(nNamed) + " of " + std::to_string(nTotal) +
           " files have their new names; Undo can take them back.";
}

// The files f001.txt ... of a run, and the names the run gives them: S, the number, .txt.
std::string Numbered(int i) {
    return "f" + Padded(i, 3) + ".txt";
}

TEST_F(RenameRunTest, EscOrTheCloseBoxDuringARunAsksWhetherToStop) {
    struct Case {
        const char* title;
        void (*press)(QWidget* window);
        int nFiles;
        int nPressAfter; // files renamed when the user presses
        int answer;      // to the question
        tolvane::journal::End end;
    };
    const Case cases[] = {
        {"Esc, Yes", PressEsc, 10, 3, IDYES, tolvane::journal::End::Stopped},
        {"Esc, No", PressEsc, 10, 3, IDNO, tolvane::journal::End::Complete},
        {"the close box, Yes", PostCloseBox, 10, 6, IDYES, tolvane::journal::End::Stopped},
        {"close called, No", CallClose, 10, 6, IDNO, tolvane::journal::End::Complete},
        // The second batch is being made ready when the question comes.
        {"Esc, Yes, between two batches", PressEsc, 300, 256, IDYES,
         tolvane::journal::End::Stopped},
    };
    const auto checkRow = [&](const Case& c) {
        OpenDialog();
        TempFolder work(m_folder.path());
        ASSERT_TRUE(FillFolder(work.path(), 1, c.nFiles, Numbered));
        const Contents before = work.contents();
        QWidget* window = dlg().m_hWnd;
        CString strCaption;
        dlg().GetWindowText(strCaption);
        int nStopQuestions = 0;
        m_answer = [&](const Box& box) {
            if (box.text.rfind("Stop renaming?", 0) != 0) {
                return 0;
            }
            ++nStopQuestions;
            // Esc again while the question is up asks nothing more.
            PressEsc(window);
            QCoreApplication::processEvents();
            return c.answer;
        };
        Fill(work.path(), Form{.prefix = "S"});
        {
            ScopedFileHook hook([&](int nRenamed) {
                if (nRenamed == c.nPressAfter) {
                    c.press(window);
                    std::this_thread::sleep_for(kPastATurn);
                }
            });
            Rename();
        }
        const bool bStopped = c.answer == IDYES;
        const int nRenamed = bStopped ? c.nPressAfter : c.nFiles;
        ASSERT_GE(m_boxes.size(), 2u);
        EXPECT_EQ(m_boxes[1].text, StopQuestion(c.nPressAfter, c.nFiles));
        EXPECT_EQ(m_boxes[1].type, MB_YESNO);
        EXPECT_EQ(nStopQuestions, 1);
        if (bStopped) {
            ASSERT_EQ(m_boxes.size(), 3u);
            EXPECT_EQ(m_boxes[2].text, kAborted);
            EXPECT_TRUE(m_sounds.empty());
        } else {
            EXPECT_EQ(m_boxes.size(), 2u);
            EXPECT_EQ(m_sounds, kEnd);
        }
        // Every entry of the folder: the first files renamed, the rest as they were.
        const int nWidth = static_cast<int>(std::to_string(c.nFiles + 1).size());
        Contents expected;
        for (int i = 1; i <= c.nFiles; ++i) {
            const std::string name = Numbered(i);
            expected[i <= nRenamed ? "S" + Padded(i, nWidth) + ".txt" : name] =
                "content of " + name;
        }
        EXPECT_EQ(work.contents(), expected);
        EXPECT_EQ(dlg().m_nNextNumber, nRenamed + 1);
        EXPECT_FALSE(ProgressShown());
        // The dialog never closed, and its title is its caption again.
        EXPECT_EQ(dlg().GetEndResult(), -1);
        EXPECT_TRUE(dlg().IsWindowVisible());
        CString strTitle;
        dlg().GetWindowText(strTitle);
        EXPECT_EQ(strTitle, strCaption);

        const tolvane::journal::ReadResult written =
            tolvane::journal::ReadJournal(m_home.journalFile());
        ASSERT_EQ(written.status, tolvane::journal::Status::Ok) << written.error.words;
        EXPECT_EQ(written.run.end, c.end);
        EXPECT_EQ(written.run.attempted, static_cast<std::uint32_t>(nRenamed));

        // Undo takes back exactly the files the run renamed.
        m_boxes.clear();
        m_answer = nullptr;
        dlg().SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        ASSERT_FALSE(m_boxes.empty());
        EXPECT_NE(m_boxes[0].text.find("\n" + std::to_string(nRenamed) +
                                       " files get their old names back; "),
                  std::string::npos)
            << m_boxes[0].text;
        EXPECT_EQ(work.contents(), before);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        checkRow(c);
    }
}

// Undo's renames back are a run too: Esc and the close box ask in Undo's words, Yes stops after
// the file in hand, the closing box says how many keep their new names, and the run stays
// offered for them; No goes on to the end.
TEST_F(RenameRunTest, EscOrTheCloseBoxDuringUndoAsksWhetherToStop) {
    const struct {
        const char* title;
        void (*press)(QWidget* window);
        int nPressAfter; // files back when the user presses
        int answer;
    } cases[] = {
        {"Esc, Yes", PressEsc, 3, IDYES},
        {"Esc, No", PressEsc, 3, IDNO},
        {"the close box, Yes", PostCloseBox, 6, IDYES},
    };
    constexpr int kFiles = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        OpenDialog();
        TempFolder work(m_folder.path());
        ASSERT_TRUE(FillFolder(work.path(), 1, kFiles, Numbered));
        const Contents before = work.contents();
        Fill(work.path(), Form{.prefix = "S"});
        Rename();
        const Contents renamed = work.contents();
        ASSERT_NE(renamed, before);
        QWidget* window = dlg().m_hWnd;
        CString strCaption;
        dlg().GetWindowText(strCaption);
        m_boxes.clear();
        m_answer = [&](const Box& box) {
            return box.text.rfind("Stop undoing?", 0) == 0 ? c.answer : 0;
        };
        {
            ScopedFileHook hook([&](int nBack) {
                if (nBack == c.nPressAfter) {
                    c.press(window);
                    std::this_thread::sleep_for(kPastATurn);
                }
            });
            dlg().SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
        }
        m_answer = nullptr;
        const bool bStopped = c.answer == IDYES;
        const int nBack = bStopped ? c.nPressAfter : kFiles;
        ASSERT_EQ(m_boxes.size(), 3u);
        EXPECT_EQ(m_boxes[1].text, "Stop undoing? " + std::to_string(c.nPressAfter) + " of " +
                                       std::to_string(kFiles) +
                                       " files have their old names back; the others keep "
                                       "their new names, and Undo can take them back.");
        const std::string done =
            std::to_string(nBack) + " files got their old names back in " + work.path() + ".";
        EXPECT_EQ(m_boxes[2].text,
                  bStopped ? done + "\nUndo was stopped: " + std::to_string(kFiles - nBack) +
                                 " files keep their new names, and Undo can take them back."
                           : done);
        // The first files are back, in the journal's order; the rest keep the run's names.
        int nOld = 0;
        for (const auto& [name, content] : work.contents()) {
            nOld += before.count(name) != 0 ? 1 : 0;
        }
        EXPECT_EQ(nOld, nBack);
        EXPECT_EQ(work.contents().size(), before.size());
        EXPECT_FALSE(ProgressShown());
        CString strTitle;
        dlg().GetWindowText(strTitle);
        EXPECT_EQ(strTitle, strCaption);
        EXPECT_EQ(dlg().GetEndResult(), -1);
        // What a stop left is offered, and the next Undo takes it back.
        EXPECT_EQ(tolvane::undo::CanUndoLastRun(), bStopped);
        if (bStopped) {
            m_boxes.clear();
            dlg().SendMessage(WM_SYSCOMMAND, IDM_UNDOLASTRUN, 0);
            ASSERT_EQ(m_boxes.size(), 2u);
            EXPECT_EQ(m_boxes[1].text, std::to_string(kFiles - nBack) +
                                           " files got their old names back in " + work.path() +
                                           ".");
        }
        EXPECT_EQ(work.contents(), before);
    }
}

TEST_F(RenameRunTest, WhatIsPressedDuringARunHasNoEffectThenOrAfterwards) {
    ASSERT_TRUE(FillFolder(m_folder.path(), 1, 10, Numbered));
    Fill(m_folder.path(), Form{.prefix = "S"});
    QWidget* window = dlg().m_hWnd;
    QWidget* prefix = Item(IDC_PREFIX)->m_hWnd;
    {
        ScopedFileHook hook([&](int nRenamed) {
            if (nRenamed != 3) {
                return;
            }
            // Letters into a field, Enter, a click on Exit (the Cancel button) and on Rename.
            TypeKey(prefix, Qt::Key_X, "x");
            TypeKey(prefix, Qt::Key_Y, "y");
            TypeKey(window, Qt::Key_Return, "\r");
            Click(Item(IDCANCEL)->m_hWnd);
            Click(Item(IDC_RENAME)->m_hWnd);
            std::this_thread::sleep_for(kPastATurn);
        });
        Rename();
    }
    // Whatever was not taken during the run would come now.
    QCoreApplication::processEvents();
    EXPECT_EQ(Texts(), std::vector<std::string>{Confirmation(10, m_folder.path(), "S + 01")});
    EXPECT_EQ(m_sounds, kEnd);
    EXPECT_EQ(dlg().GetEndResult(), -1);
    EXPECT_EQ(dlg().m_strPrefix, "S");
    CString strPrefix;
    Item(IDC_PREFIX)->GetWindowText(strPrefix);
    EXPECT_EQ(strPrefix, "S");
    Contents expected;
    for (int i = 1; i <= 10; ++i) {
        expected["S" + Padded(i, 2) + ".txt"] = "content of " + Numbered(i);
    }
    EXPECT_EQ(m_folder.contents(), expected);
    // Typed once the run is over, the same keys reach the field.
    TypeKey(prefix, Qt::Key_X, "x");
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg().m_strPrefix, "Sx");
}

TEST_F(RenameRunTest, ALongRunShowsItsCountAndTimeLeftInTheTitleAndTheBar) {
    constexpr int kFiles = 50;
    ASSERT_TRUE(FillFolder(m_folder.path(), 1, kFiles, Numbered));
    Fill(m_folder.path(), Form{.prefix = "S"});
    CString strCaption;
    dlg().GetWindowText(strCaption);
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(Item(IDC_PROGRESS)->m_hWnd);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
    EXPECT_EQ(bar->text(QAccessible::Value).toStdString(), "");
    struct Seen {
        std::string title;
        std::string value;
    };
    std::vector<Seen> seen;
    {
        // Every file takes longer than the bar's pace: the run lasts some seconds.
        ScopedFileHook hook([&](int) {
            std::this_thread::sleep_for(kPastATurn);
            CString strTitle;
            dlg().GetWindowText(strTitle);
            seen.push_back({strTitle.str(), bar->text(QAccessible::Value).toStdString()});
        });
        Rename();
    }
    ASSERT_EQ(seen.size(), static_cast<size_t>(kFiles));
    const std::regex counted("Renaming ([0-9]+) of 50(, (a few seconds|about [0-9a-z ]+) left)?");
    int nCounted = 0;
    int nEstimated = 0;
    int nLastCount = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        if (seen[i].title == strCaption.str()) {
            EXPECT_EQ(seen[i].value, "");
            EXPECT_EQ(nCounted, 0) << "the count, once shown, stays until the end";
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(seen[i].title, match, counted)) << seen[i].title;
        EXPECT_EQ(seen[i].value, seen[i].title);
        // The count is of files done, no more than there are by now.
        const int nCount = std::stoi(match[1].str());
        EXPECT_LE(nCount, static_cast<int>(i) + 1);
        EXPECT_GE(nCount, nLastCount);
        nLastCount = nCount;
        ++nCounted;
        nEstimated += match[2].matched ? 1 : 0;
    }
    // 50 files of 80 ms each: the count shows after the first second, the time left after two.
    EXPECT_GT(nCounted, 0);
    EXPECT_GT(nEstimated, 0);
    CString strTitle;
    dlg().GetWindowText(strTitle);
    EXPECT_EQ(strTitle, strCaption);
    EXPECT_EQ(bar->text(QAccessible::Value).toStdString(), "");
    EXPECT_EQ(m_sounds, kEnd);
}

TEST_F(RenameRunTest, AStopBeforeTheFirstRenameRenamesNothingAndKeepsTheNumbers) {
    ASSERT_TRUE(FillFolder(m_folder.path(), 1, 10, Numbered));
    const Contents before = m_folder.contents();
    Fill(m_folder.path(), Form{.prefix = "S", .start = "7"});
    QWidget* window = dlg().m_hWnd;
    // Esc as the user answers Yes to the confirmation: it waits for the run's first turn.
    m_answer = [&](const Box& box) {
        if (box.text.rfind("Total files to rename:", 0) == 0) {
            PressEsc(window);
            std::this_thread::sleep_for(kPastATurn);
        }
        return 0;
    };
    Rename();
    EXPECT_EQ(Texts(), (std::vector<std::string>{Confirmation(10, m_folder.path(), "S + 07"),
                                                 StopQuestion(0, 10), kAborted}));
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_EQ(m_folder.contents(), before);
    EXPECT_EQ(dlg().m_nNextNumber, 7);
    EXPECT_EQ(dlg().GetEndResult(), -1);
    EXPECT_FALSE(ProgressShown());
    // A run that renamed nothing leaves no journal behind.
    EXPECT_EQ(m_home.journalFile(), "");
}

} // namespace
