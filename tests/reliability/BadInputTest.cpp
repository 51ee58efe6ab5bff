// What a user may type, or find left in the settings: folders that are not folders, start
// numbers that are not numbers, separators in the pieces of a name, extensions made of dots or
// blanks, and settings files that are empty, binary, huge or not readable as settings. Each
// gets its message, and nothing is renamed that should not be.
#include "ReliabilitySupport.h"

#include "platform/MessageBox.h"
#include "platform/window/Button.h"
#include "platform/window/ComboBox.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tolvane::reliability;
using tolvane::test::FillFolder;
using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedEnv;
using tolvane::test::ScopedWorkingFolder;
using tolvane::test::TempFolder;
using tolvane::test::WriteFile;
using tolvane::test::WriteFiles;

namespace {

int g_nInputs = 0; // bad inputs tried, for the closing figures

constexpr const char* kNotValid = "Specified folder path is not valid?";
// ShortRelativeFolderCountsAsADrive expects this box ahead of the question: it warns, and the run
// then goes on with the listed extensions only.
constexpr const char* kDriveRoot =
    "For safety you may not rename all files, only selected files, on a drive path!";

// gtest builds a new fixture for each test, so settings, files and recorded boxes never carry over
// from one test to the next. Within one test they do, which is why Run clears the boxes.
class BadInputTest : public ::testing::Test {
protected:
    // Three photos and a text file in root/<name>.
    std::string MakeFolder(const std::string& name) {
        std::string path = m_root.file(name);
        // ASSERT_ works only in functions that return void, so a failure here is recorded and the
        // path is still returned.
        EXPECT_EQ(mkdir(path.c_str(), 0755), 0) << path;
        for (const char* file : {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "notes.txt"}) {
            // The content holds the first name, so a test can tell which photo ended up under a
            // new one: Trip1.JPG should read "was IMG_1.JPG".
            EXPECT_TRUE(WriteFile(path + "/" + file, std::string("was ") + file));
        }
        return path;
    }

    // Runs the dialog on these options; the boxes are in m_boxes.
    void Run(const Options& options) {
        ++g_nInputs;
        CRenameDlg dlg;
        // A failed ASSERT_ here leaves Run only; the calling test goes on to its own checks.
        ASSERT_TRUE(dlg.Create());
        ApplyOptions(dlg, options);
        // Cleared after the dialog is set up, so that only the boxes of this press are left, also
        // when a test calls Run twice.
        m_boxes.clear();
        PressRename(dlg);
        EXPECT_FALSE(dlg.GetDlgItem(IDC_PROGRESS)->IsWindowVisible());
    }

    // The texts of the boxes shown, in order.
    std::vector<std::string> Texts() const {
        // Comparing the whole list checks number, order and wording at once: one box too many,
        // such as a question after a refusal, fails the test.
        std::vector<std::string> texts;
        for (const Box& box : m_boxes.boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    // Declared first, so the config home is in place before the other members are built and goes
    // after them.
    ScopedConfigHome m_home;
    TempFolder m_root;
    BoxAnswerer m_boxes;
};

// Scope 0 takes every file, scope 1 only those with a chosen extension: a folder from MakeFolder
// then counts 4 files or 3.
Options Trip(const std::string& folder, int scope = 0) {
    Options o;
    o.folder = folder;
    o.prefix = "Trip";
    o.scope = scope;
    return o;
}

// ---- Folders. ----

struct FolderCase {
    // Becomes part of the test's name, so it must be unique in its table and hold only letters,
    // digits and underscores.
    const char* title;
    // Prepares the machine and returns the folder as the user types it.
    std::function<std::string(TempFolder& root)> prepare;
    const char* message; // the one box expected, before any question; null: the run asks
};

// gtest finds this by argument-dependent lookup when it prints a parameter; without it a failure
// would show the raw bytes of the struct.
void PrintTo(const FolderCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class BadFolder : public BadInputTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(BadFolder, GetsItsMessageAndNothingIsRenamed) {
    const FolderCase& c = GetParam();
    // There are always photos next to the bad path. The rows with blanks depend on it: a run that
    // trimmed the typed text would land in "work" and rename them.
    MakeFolder("work");
    // Must run before the photograph, or the files and links that the row itself makes would count
    // as changes.
    std::string typed = c.prepare(m_root);
    const auto before = Photograph(m_root.path());
    Run(Trip(typed));
    EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
    // The picture covers the whole root, so a rename in any folder beside the typed one shows as
    // well.
    EXPECT_EQ(Photograph(m_root.path()), before);
}

const FolderCase kBadFolders[] = {
    {"IsAFile",
     [](TempFolder& root) {
         root.write("photo.jpg");
         return root.file("photo.jpg");
     },
     kNotValid},
    {"IsAFileWithSeparator",
     [](TempFolder& root) {
         root.write("photo.jpg");
         // With a separator at the end the system resolves the path as a folder, so even looking
         // it up fails, unlike the row before.
         return root.file("photo.jpg") + "/";
     },
     kNotValid},
    {"DoesNotExist", [](TempFolder& root) { return root.file("missing"); }, kNotValid},
    {"ParentIsAFile",
     [](TempFolder& root) {
         root.write("photo.jpg");
         // Fails because a parent is no folder, which the system reports with another error than a
         // missing name; the user gets the same message for both.
         return root.file("photo.jpg/work");
     },
     kNotValid},
    {"TrailingBlanksOfAFolderThatHasNone",
     [](TempFolder& root) { return root.file("work") + "  "; }, kNotValid},
    {"LeadingBlank", [](TempFolder& root) { return " " + root.file("work"); }, kNotValid},
    {"LinkThatLoops",
     [](TempFolder& root) {
         // The target comes first, then the link's name: this link points to itself, so following
         // it never ends at a folder.
         root.symlink("loop", "loop");
         return root.file("loop");
     },
     kNotValid},
    {"LinkToAFile",
     [](TempFolder& root) {
         root.write("photo.jpg");
         root.symlink("photo.jpg", "link");
         return root.file("link");
     },
     kNotValid},
};

INSTANTIATE_TEST_SUITE_P(BadInput, BadFolder, ::testing::ValuesIn(kBadFolders),
                         [](const auto& row) { return std::string(row.param.title); });

// Permission bits do not stop root, so there are two ways through this test: an ordinary user runs
// the dialog in this process, root hands the run to a driver process under another user id.
TEST_F(BadInputTest, FolderThatCannotBeRead) {
    const std::string work = MakeFolder("work");
    const std::string config = m_root.file("config");
    ASSERT_EQ(mkdir(config.c_str(), 0777), 0);
    // mkdir takes the umask off the mode, 0777 becoming 0755 under 022; chmod does not, and the
    // other user must be able to write here.
    ASSERT_EQ(chmod(config.c_str(), 0777), 0);
    const auto before = Photograph(m_root.path());
    ++g_nInputs;
    if (geteuid() != 0) {
        // Write and enter without read: names in the folder could still be changed, so only the
        // failed listing can stop the run.
        ASSERT_EQ(chmod(work.c_str(), 0300), 0);
        Run(Trip(work));
        // Given back before the checks, because Photograph has to list the folder too.
        chmod(work.c_str(), 0755);
        EXPECT_EQ(Texts(), std::vector<std::string>{kNotValid});
        EXPECT_EQ(Photograph(m_root.path()), before);
        return;
    }
    // Root reads every folder: the run is made by another user, in a process of its own.
    constexpr long kNobody = 65534;
    DriverProcess driver;
    std::string why;
    if (!driver.PrepareForUser(kNobody, &why)) {
        GTEST_SKIP() << "root reads any folder, and the rename driver cannot run as another user: "
                     << why;
    }
    // The other user has to pass through the root to reach "work", so the root must be open to
    // everyone.
    ASSERT_EQ(chmod(m_root.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod(work.c_str(), 0333), 0); // may be entered and written, not listed
    ASSERT_TRUE(driver.Start(work, "Trip", false, config, kNobody));
    std::vector<std::string> lines;
    std::string line;
    while (driver.ReadLine(&line, 60000)) {
        lines.push_back(line);
    }
    int status = driver.Wait();
    // Comes ahead of the ASSERT_ lines, which may end the test and would leave the folder
    // unreadable for the cleanup.
    chmod(work.c_str(), 0755);
    // The exit status on the next line has a meaning only if the process ended by itself and not
    // by a signal.
    ASSERT_TRUE(WIFEXITED(status)) << "the driver did not end by itself";
    ASSERT_NE(WEXITSTATUS(status), 126) << "could not become user " << kNobody;
    EXPECT_EQ(lines, (std::vector<std::string>{std::string("BOX 0 ") + kNotValid, "DONE"}));
    auto after = Photograph(m_root.path());
    // What the driver's process leaves in its config folder is no rename and is dropped from the
    // picture. The entry "config" stays, having no "/" after it, and was there before. erase
    // returns the next position, so the loop never steps from a removed entry.
    for (auto it = after.begin(); it != after.end();) {
        it = it->first.rfind("config/", 0) == 0 ? after.erase(it) : std::next(it);
    }
    EXPECT_EQ(after, before);
}

TEST_F(BadInputTest, RelativeFolderIsTakenFromTheWorkingFolder) {
    MakeFolder("photos");
    ScopedWorkingFolder cwd(m_root.path());
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const char* typed) {
        Run(Trip(typed, 1));
        ASSERT_EQ(m_boxes.boxes().size(), 1u);
        // The question quotes the folder as typed, "./photos/" for instance, not as an absolute
        // path. rfind with position 0 tests for a beginning.
        EXPECT_EQ(m_boxes.boxes()[0].text.rfind(
                      std::string("Total files to rename: 3    Folder: ") + typed + "     ", 0),
                  0u);
        // The second run renames the names of the first.
        EXPECT_EQ(FilesIn(m_root.file("photos")).count("notes.txt"), 1u);
        // Three photos and the text file: a smaller number would mean that one file replaced
        // another.
        EXPECT_EQ(FilesIn(m_root.file("photos")).size(), 4u);
    };
    for (const char* typed : {"photos", "./photos/"}) {
        SCOPED_TRACE(typed);
        checkRow(typed);
    }
    // After both runs each photo still has its own number, since Trip1.JPG to Trip3.JPG were given
    // the names they already had. The map is a copy, and a name that is missing reads as an empty
    // string, which fails the comparison.
    auto files = FilesIn(m_root.file("photos"));
    EXPECT_EQ(files["Trip1.JPG"], "was IMG_1.JPG");
    EXPECT_EQ(files["Trip3.JPG"], "was IMG_3.JPG");
}

TEST_F(BadInputTest, ShortRelativeFolderCountsAsADrive) {
    MakeFolder("ab");
    ScopedWorkingFolder cwd(m_root.path());
    Options o = Trip("ab", 0);
    // Matches IMG_1.JPG although the case differs. Scope 0 asks for every file, so this list
    // counts only because the folder is taken for a drive.
    o.extensions = {"jpg"};
    Run(o);
    // "ab/" is as short as a drive: only the listed extensions are renamed.
    ASSERT_EQ(m_boxes.boxes().size(), 2u);
    EXPECT_EQ(m_boxes.boxes()[0].text, kDriveRoot);
    EXPECT_EQ(m_boxes.boxes()[1].text.rfind("Total files to rename: 3    Folder: ab ", 0), 0u);
    // The text file is what tells the two cases apart: in a folder with a longer path, scope 0
    // would have renamed it too.
    auto files = FilesIn(m_root.file("ab"));
    EXPECT_EQ(files, (std::map<std::string, std::string>{{"Trip1.JPG", "was IMG_1.JPG"},
                                                         {"Trip2.JPG", "was IMG_2.JPG"},
                                                         {"Trip3.JPG", "was IMG_3.JPG"},
                                                         {"notes.txt", "was notes.txt"}}));
}

TEST_F(BadInputTest, FolderNamedWithTrailingBlanksIsThatFolder) {
    const std::string work = MakeFolder("work");
    // Both folders exist, so dropping the blanks would not fail with a message but quietly rename
    // the wrong photos.
    const std::string blanks = MakeFolder("work  ");
    Run(Trip(blanks));
    EXPECT_EQ(FilesIn(blanks).count("Trip1.JPG"), 1u);
    EXPECT_EQ(FilesIn(work).count("IMG_1.JPG"), 1u) << "the folder without the blanks changed";
}

TEST_F(BadInputTest, TildeIsNotTheHomeFolder) {
    const std::string home = MakeFolder("home");
    // The home folder holds photos, so a "~" that was expanded would find files to rename and
    // change the picture.
    ScopedEnv env("HOME", home);
    const auto before = Photograph(m_root.path());
    {
        // "~" is looked up as a plain relative name in the root, where nothing is called that yet,
        // so both spellings are refused.
        ScopedWorkingFolder cwd(m_root.path());
        Run(Trip("~", 1));
        EXPECT_EQ(Texts(), std::vector<std::string>{kNotValid});
        Run(Trip("~/", 1));
        EXPECT_EQ(Texts(), std::vector<std::string>{kNotValid});
    }
    EXPECT_EQ(Photograph(m_root.path()), before);
    // A folder that is really called "~" is just a folder.
    MakeFolder("~");
    ScopedWorkingFolder cwd(m_root.path());
    Run(Trip("~", 1));
    EXPECT_EQ(FilesIn(m_root.file("~")).count("Trip1.JPG"), 1u);
    EXPECT_EQ(FilesIn(home).count("IMG_1.JPG"), 1u);
}

TEST_F(BadInputTest, FolderOfTwoHundredCharacters) {
    // What is left for the name after the root's path and one separator: a root of 20 characters
    // leaves 179, and 20 + 1 + 179 = 200.
    const size_t nRoom = 200 - m_root.path().size() - 1;
    if (m_root.path().size() > 150) {
        GTEST_SKIP() << "the temp folder's path is too long to make a 200-character one";
    }
    const std::string path = MakeFolder(std::string(nRoom, 'f'));
    ASSERT_EQ(path.size(), 200u);
    Run(Trip(path));
    ASSERT_EQ(m_boxes.boxes().size(), 1u) << m_boxes.boxes().back().text;
    EXPECT_EQ(FilesIn(path).count("Trip3.JPG"), 1u);
}

// ---- Start numbers. ----

struct StartCase {
    const char* title;
    const char* start;
    // Also decides how wide the numbers are, as the width is that of start + count.
    int nFiles;
};

void PrintTo(const StartCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class StartNumber : public BadInputTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartNumber, NumbersFollowTheRulesAndNoFileIsLost) {
    const StartCase& c = GetParam();
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    // File i holds just the number i, from which the loop below works out the name it should have
    // been given.
    ASSERT_TRUE(FillFolder(
        work, 1, c.nFiles, [](int i) { return "IMG_" + std::to_string(i) + ".JPG"; },
        [](int i) { return std::to_string(i); }));
    Options o = Trip(work);
    o.startNumber = c.start;
    Run(o);
    EXPECT_TRUE(m_boxes.errors().empty());
    // The number is what atoi reads, padded to the width of start + count, cut to that width.
    int start = std::atoi(c.start);
    // For "99999" and 150 files this is 100149, six digits, so the first number is written 099999.
    int limit = start + c.nFiles;
    auto files = FilesIn(work);
    EXPECT_EQ(files.size(), static_cast<size_t>(c.nFiles));
    // Equal contents fold into one entry, so a full set at the end proves that each file is still
    // there, not just that the number of names is right.
    std::set<std::string> contents;
    for (const auto& [name, content] : files) {
        int i = std::atoi(content.c_str());
        // File 1 gets the start number itself. With "12x", atoi reads 12, so file 3 gets 12 + 3 -
        // 1 = 14 and should be Trip14.JPG.
        std::string wanted = "Trip" + ExpectedNumber(start + i - 1, limit) + ".JPG";
        // Two files can want one name: from -5 on, files 1 and 11 have the numbers -5 and 5 and
        // both want Trip5.JPG. Either may have it, and the other must have a collision form of it.
        EXPECT_TRUE(IsCollisionNameOf(name, wanted)) << name << " should be " << wanted;
        contents.insert(content);
    }
    EXPECT_EQ(contents.size(), static_cast<size_t>(c.nFiles)) << "a file is lost";
}

// The counts are chosen for the width. An empty start reads as 0, and with 11 files the limit is
// 11, so the numbers run from 00 to 10.
const StartCase kStarts[] = {
    {"Letters", "abc", 150},
    {"Negative", "-5", 12}, // -5 and 5 are both written "5":
                            // numbered names on collision
    {"NegativeWide", "-5", 150},
    {"Largest", "99999", 150},
    {"LeadingBlank", " 7", 5},
    {"DigitsThenLetters", "12x", 5},
    {"Empty", "", 11},
};

INSTANTIATE_TEST_SUITE_P(BadInput, StartNumber, ::testing::ValuesIn(kStarts),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- Separators in the pieces of a name. ----

struct SeparatorCase {
    const char* title;
    const char* prefix;
    const char* suffix;
    bool bChangeExt;
    const char* newExt;
    const char* piece; // named in the message; null: no message, the run asks
};

void PrintTo(const SeparatorCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class Separator : public BadInputTest, public ::testing::WithParamInterface<SeparatorCase> {};

TEST_P(Separator, IsRefusedBeforeAnythingIsRenamed) {
    const SeparatorCase& c = GetParam();
    const std::string work = MakeFolder("work");
    Options o = Trip(work);
    o.prefix = c.prefix;
    o.suffix = c.suffix;
    o.changeExt = c.bChangeExt;
    o.newExt = c.newExt;
    const auto before = Photograph(m_root.path());
    // This row cannot go through Run, which would apply the options with the box unchecked; the
    // text has to be typed first and the box unchecked afterwards.
    if (!c.bChangeExt && *c.newExt) {
        // Typed while the box was checked, then unchecked: the text stays, unused.
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        o.changeExt = true;
        ApplyOptions(dlg, o);
        // A click goes the way of the user and must reach the dialog's own variable, which the
        // next line checks before the run depends on it.
        static_cast<CButton*>(dlg.GetDlgItem(IDC_CHANGE_EXT))->Click();
        ASSERT_EQ(dlg.m_bChangeExt, 0);
        ++g_nInputs;
        m_boxes.clear();
        PressRename(dlg);
    } else {
        Run(o);
    }
    if (c.piece) {
        EXPECT_EQ(Texts(), std::vector<std::string>{
                               std::string("The ") + c.piece +
                               " may not contain \"/\": a file name cannot hold the folder "
                               "separator. Nothing was renamed."});
        // Compared over the whole root, so a file that a separator had moved out of "work" would
        // be noticed.
        EXPECT_EQ(Photograph(m_root.path()), before);
    } else {
        ASSERT_EQ(m_boxes.boxes().size(), 1u) << m_boxes.boxes().back().text;
        // The photo keeps .JPG, so the leftover "x/y" was neither refused nor used.
        EXPECT_EQ(FilesIn(work).count("Trip1.JPG"), 1u) << m_boxes.boxes()[0].text;
    }
}

const SeparatorCase kSeparators[] = {
    {"InPrefix", "a/b", "", false, "", "prefix"},
    {"PrefixIsOnlyASeparator", "/", "", false, "", "prefix"},
    {"InSuffix", "", "/x", false, "", "suffix"},
    {"DotDotInSuffix", "", "/../x", false, "", "suffix"},
    {"InNewExtension", "", "", true, "x/y", "new extension"},
    {"InUnusedNewExtension", "Trip", "", false, "x/y", nullptr},
};

INSTANTIATE_TEST_SUITE_P(BadInput, Separator, ::testing::ValuesIn(kSeparators),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- Replacement extensions made of dots or blanks. ----

struct NewExtCase {
    const char* title;
    const char* newExt;
    const char* shown; // as the question quotes it
};

void PrintTo(const NewExtCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class DotsAndBlanks : public BadInputTest, public ::testing::WithParamInterface<NewExtCase> {};

TEST_P(DotsAndBlanks, LeaveNamesWithoutExtension) {
    const NewExtCase& c = GetParam();
    const std::string work = m_root.file("work");
    ASSERT_EQ(mkdir(work.c_str(), 0755), 0);
    // Each file holds its old name, the only way to tell a.gif from a.png once both have lost
    // their extension.
    ASSERT_TRUE(WriteFiles(work, {"a.png", "a.gif", "b.jpg"},
                           [](const std::string& name) { return name; }));
    Options o;
    o.folder = work;
    // With the current name kept and no number added, the extension is the only thing that
    // changes, and so a.png and a.gif clash.
    o.useCurrentName = true;
    o.autoNumber = false;
    o.changeExt = true;
    o.newExt = c.newExt;
    o.scope = 0;
    Run(o);
    ASSERT_EQ(m_boxes.boxes().size(), 1u) << m_boxes.boxes().back().text;
    // The quotes have a blank inside on each side, so ten blanks, shown as nothing, leave two
    // blanks between them; dots are shown as typed.
    EXPECT_NE(m_boxes.boxes()[0].text.find(std::string("All extensions will be changed to: ' ") +
                                           c.shown + " '\n"),
              std::string::npos)
        << m_boxes.boxes()[0].text;
    // No name keeps a trailing dot; the two files that both become "a" are both there.
    EXPECT_EQ(FilesIn(work), (std::map<std::string, std::string>{
                                 {"a", "a.gif"}, {"a (2)", "a.png"}, {"b", "b.jpg"}}));
}

const NewExtCase kDotsAndBlanks[] = {
    {"TwoDots", "..", ".."},
    {"OneDot", ".", "."},
    {"TenBlanks", "          ", ""},
};

INSTANTIATE_TEST_SUITE_P(BadInput, DotsAndBlanks, ::testing::ValuesIn(kDotsAndBlanks),
                         [](const auto& row) { return std::string(row.param.title); });

// ---- Settings files that cannot be read as settings. ----

struct SettingsCase {
    const char* title;
    // A function, so that the contents of several megabytes are built only when their row runs,
    // not when the table is set up.
    std::function<std::string()> content;
};

void PrintTo(const SettingsCase& c, std::ostream* pOut) {
    *pOut << c.title;
}

class BadSettings : public BadInputTest, public ::testing::WithParamInterface<SettingsCase> {};

std::string RandomBytes(size_t n, uint32_t seed) {
    // The standard fixes the sequence of mt19937 for a given seed, so a row that fails fails again
    // with the same bytes.
    std::mt19937 rnd(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(rnd() & 0xff);
    }
    return bytes;
}

TEST_P(BadSettings, StartWithTheDefaultsAndRenameOnlyWhereTold) {
    const SettingsCase& c = GetParam();
    const std::string file = m_home.settingsFile();
    ASSERT_EQ(mkdir((m_home.path() + "/Corvell Software").c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(file, c.content()));
    const std::string work = MakeFolder("work");
    ++g_nInputs;
    {
        // The block ends the dialog before the store is read back, so that anything it writes up
        // to its destruction is included.
        CRenameDlg dlg;
        ASSERT_TRUE(dlg.Create());
        // No stored list could be read: the six defaults, and the folder of a first start.
        std::vector<std::string> items;
        for (int i = 0; i < dlg.m_cbExtensions.GetCount(); ++i) {
            CString item;
            dlg.m_cbExtensions.GetLBText(i, item);
            items.push_back(item.str());
        }
        EXPECT_EQ(items, (std::vector<std::string>{"bmp", "gif", "jpg", "png", "tga", "tif"}));
        EXPECT_EQ(dlg.m_strFolder.str(), "/");
        // A damaged file is passed over in silence: no box may appear before the user has done
        // anything.
        EXPECT_TRUE(m_boxes.boxes().empty()) << m_boxes.boxes()[0].text;
        // The dialog works: a run on the folder the user types renames there and nowhere else.
        Options o = Trip(work, 1);
        ApplyOptions(dlg, o);
        PressRename(dlg);
        EXPECT_EQ(FilesIn(work).count("Trip1.JPG"), 1u);
        EXPECT_EQ(FilesIn(work).count("notes.txt"), 1u);
    }
    // The store was written afresh with the defaults, as on a first start.
    QSettings stored(QString::fromStdString(file), QSettings::IniFormat);
    // Each extension is followed by a semicolon, the last one too.
    EXPECT_EQ(stored.value("FileExts").toString().toStdString(), "bmp;gif;jpg;png;tga;tif;");
    // Still the folder of a first start: the one given for the run above has not reached the
    // store.
    EXPECT_EQ(stored.value("FolderPath").toString().toStdString(), "/");
}

// Huge is well formed, a single extension of 8 << 20 = 8388608 letters, and must still lead to the
// defaults; the other rows hold no usable list at all.
const SettingsCase kBadSettings[] = {
    {"Empty", [] { return std::string(); }},
    {"Binary", [] { return RandomBytes(4096, 7); }},
    {"BinaryWithNulls", [] { return std::string(64, '\0') + RandomBytes(64, 8); }},
    {"Huge", [] { return "[General]\nFileExts=" + std::string(8 << 20, 'j') + ";\n"; }},
    {"HugeGarbage", [] { return RandomBytes(8 << 20, 9); }},
    {"NotParseable", [] { return std::string("[General\nFileExts\n=;=;\n[[]]\n\"unterminated"); }},
    {"OnlyASection", [] { return std::string("[General]\n"); }},
};

INSTANTIATE_TEST_SUITE_P(BadInput, BadSettings, ::testing::ValuesIn(kBadSettings),
                         [](const auto& row) { return std::string(row.param.title); });

TEST_F(BadInputTest, SettingsFileThatIsAFolder) {
    ASSERT_EQ(mkdir((m_home.path() + "/Corvell Software").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(m_home.settingsFile().c_str(), 0755), 0);
    ++g_nInputs;
    CRenameDlg dlg;
    ASSERT_TRUE(dlg.Create());
    // The same six default extensions as with an unreadable file, though here nothing can be read
    // or written at that path.
    EXPECT_EQ(dlg.m_cbExtensions.GetCount(), 6);
    EXPECT_TRUE(m_boxes.boxes().empty());
    struct stat st;
    ASSERT_EQ(stat(m_home.settingsFile().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode)) << "the folder in the way was replaced";
}

class InputFigures : public ::testing::Environment {
public:
    void TearDown() override {
        // A filtered run that tried no bad input prints no figures.
        if (g_nInputs > 0) {
            std::printf("[ figures  ] bad inputs tried: %d\n", g_nInputs);
        }
    }
};

// Registered while the globals are initialised, before the tests start. gtest owns and deletes the
// object; the pointer only gives the call a place at namespace scope.
const auto* const g_pFigures = ::testing::AddGlobalTestEnvironment(new InputFigures);

} // namespace
