// The plan the confirmation offers: the new name of every file, in renaming order, with a note
// where the wanted name is taken, the name stays as it is, only its case changes or the rename
// cannot be done; and reading it changes nothing of the run.
#include "engine/RenamePlan.h"
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/Button.h"
#include "support/Fixtures.h"
#include "ui/RenameDlg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using tolvane::test::ScopedConfigHome;
using tolvane::test::TempFolder;

namespace {

// A case names only what differs from these defaults. With currentName false, Fill turns numbering
// on whatever autoNumber says.
struct Form {
    const char* prefix = "";
    bool currentName = false;
    bool autoNumber = true;
    const char* start = "1";
    bool nameUpper = false;
    bool extLower = false;
    bool changeExt = false;
    const char* newExt = "";
};

struct Row {
    std::string from;
    std::string to;
    std::string note;
    bool operator==(const Row&) const = default;
};

// googletest finds this by argument-dependent lookup, so it must stay in Row's namespace for
// failures to print readable rows.
void PrintTo(const Row& row, std::ostream* pOut) {
    *pOut << "{\"" << row.from << "\", \"" << row.to << "\", \"" << row.note << "\"}";
}

// 240 letters and ".jpg" make 244 bytes, which a file name limit of 255 takes; the 19 characters
// of the prefix in the last case make it 263, which is too long. It must be defined before kCases,
// which reads it while being initialised.
const std::string kLong(240, 'n');

// The order of files does not matter, as they are only written to disk; expected must follow the
// renaming order, so "PHOTO.jpg" comes before "photo.jpg" there.
struct PlanCase {
    const char* title;
    std::vector<std::string> files;
    Form form;
    std::vector<Row> expected;
};

const PlanCase kCases[] = {
    // Trip2.JPG is a file of the run: it goes first, and IMG_2.JPG gets the name after it.
    {"a name a file of the run gives up goes to the file whose number it is",
     {"IMG_1.JPG", "IMG_2.JPG", "Trip2.JPG"},
     {.prefix = "Trip"},
     {{"IMG_1.JPG", "Trip1.JPG", ""},
      {"Trip2.JPG", "Trip3.JPG", ""},
      {"IMG_2.JPG", "Trip2.JPG", ""}}},
    {"files that want one name",
     {"x.1", "x.2", "x.3", "x.txt"},
     {.currentName = true, .autoNumber = false, .changeExt = true, .newExt = "txt"},
     {{"x.1", "x (2).txt", "The name is taken"},
      {"x.2", "x (3).txt", "The name is taken"},
      {"x.3", "x (4).txt", "The name is taken"},
      {"x.txt", "x.txt", "Stays as it is"}}},
    {"a name left earlier in the run is free again",
     {"f2.x", "g.x"},
     {.prefix = "f"},
     {{"f2.x", "f1.x", ""}, {"g.x", "f2.x", ""}}},
    {"names that stay and names whose case changes",
     {"a.jpg", "B.JPG", "c.Jpg"},
     {.currentName = true, .autoNumber = false, .extLower = true},
     {{"a.jpg", "a.jpg", "Stays as it is"},
      {"B.JPG", "B.jpg", "Only the case changes"},
      {"c.Jpg", "c.jpg", "Only the case changes"}}},
    {"a case change onto a name that is taken where case counts",
     {"photo.jpg", "PHOTO.jpg"},
     {.currentName = true, .autoNumber = false, .nameUpper = true},
     {{"PHOTO.jpg", "PHOTO.jpg", "Stays as it is"},
      {"photo.jpg", "PHOTO (2).jpg", "The name is taken"}}},
    {"a name too long for the folder",
     {kLong + ".jpg", "b.jpg"},
     {.prefix = "0123456789012345678", .currentName = true, .autoNumber = false},
     {{"b.jpg", "0123456789012345678b.jpg", ""},
      {kLong + ".jpg", kLong + ".jpg", "Cannot be renamed: the name is too long"}}},
};

class RenamePlanTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSoundHandler([](const CString&) {});
        m_pDlg = std::make_unique<CRenameDlg>();
        ASSERT_TRUE(m_pDlg->Create());
    }
    void TearDown() override {
        m_pDlg.reset();
        // The handlers are not part of the dialog and would stay set for the next test.
        SetMessageBoxHandler({});
        SetSoundHandler({});
    }

    CButton* Button(int nID) { return static_cast<CButton*>(m_pDlg->GetDlgItem(nID)); }
    void Type(int nID, const char* pszText) { m_pDlg->GetDlgItem(nID)->SetWindowText(pszText); }
    // A click toggles the box, so it is given only where the state differs from the wanted one.
    void Check(int nID, bool bOn) {
        if ((Button(nID)->GetCheck() != 0) != bOn) {
            Button(nID)->Click();
        }
    }
    // One dialog serves all rows of kCases, so every option of the form is written even when it is
    // a default; otherwise one case would leave its settings to the next.
    void Fill(const std::string& folder, const Form& form) {
        Type(IDC_FOLDER, folder.c_str());
        // Whichever of the two boxes must end up checked is checked first, so the form does not
        // pass through a state with both clear.
        if (form.currentName) {
            Check(IDC_USE_CURRENT_NAME, true);
            Check(IDC_AUTO_NUMBER, form.autoNumber);
        } else {
            Check(IDC_AUTO_NUMBER, true);
            Check(IDC_USE_CURRENT_NAME, false);
        }
        Type(IDC_START_NUMBER, form.start);
        Type(IDC_PREFIX, form.prefix);
        Type(IDC_SUFFIX, "");
        Check(IDC_NAME_UPPER, form.nameUpper);
        Check(IDC_EXT_LOWER, form.extLower);
        Check(IDC_CHANGE_EXT, true);
        Type(IDC_NEW_EXT, form.newExt);
        Check(IDC_CHANGE_EXT, form.changeExt);
        Button(IDC_ALL_FILES)->Click();
    }

    // Presses Rename and reads the plan at the confirmation, then answers.
    std::vector<Row> PlanAtConfirmation(int nAnswer) {
        std::vector<Row> rows;
        SetMessageBoxHandler([&](const CString&, unsigned type) {
            // Only the confirmation is read for its plan. An error box during the run, as for a
            // name that is too long, gets OK so that the run goes on to the remaining files.
            if (type != MB_YESNO) {
                return IDOK;
            }
            const tolvane::MessageBoxDetails* pDetails = tolvane::OfferedMessageBoxDetails();
            EXPECT_NE(pDetails, nullptr);
            if (pDetails) {
                for (const auto& cells : pDetails->table()) {
                    EXPECT_EQ(cells.size(), 3u);
                    rows.push_back({cells[0].str(), cells[1].str(), cells[2].str()});
                }
            }
            return nAnswer;
        });
        Button(IDC_RENAME)->Click();
        return rows;
    }

    // Declared before the dialog, so it is set up first and destroyed last.
    ScopedConfigHome m_home;
    std::unique_ptr<CRenameDlg> m_pDlg;
};

// Answers Yes, so each plan is checked twice: against the expected rows, then against the files
// the run really left.
TEST_F(RenamePlanTest, ListsEveryNewNameWithWhyItIsSo) {
    for (const PlanCase& c : kCases) {
        SCOPED_TRACE(c.title);
        TempFolder folder;
        for (const std::string& name : c.files) {
            folder.write(name);
        }
        Fill(folder.path(), c.form);
        EXPECT_EQ(PlanAtConfirmation(IDYES), c.expected);
        // The run gave the names the plan listed.
        for (const Row& row : c.expected) {
            // A file's content tells the name it was written under, so "Trip2 (2).JPG" must hold
            // "content of IMG_2.JPG"; two files swapped would show here.
            EXPECT_EQ(folder.read(row.to), "content of " + row.from) << row.to;
        }
    }
}

TEST_F(RenamePlanTest, ReadingThePlanChangesNothingOfTheRun) {
    TempFolder folder;
    for (const char* name : {"b.jpg", "a.jpg", "c.jpg"}) {
        folder.write(name);
    }
    Fill(folder.path(), {.prefix = "  Trip ", .currentName = true});
    // The fields as the confirmation finds them, with and without a look at the plan.
    struct Fields {
        int nNext;
        int nLimit;
        std::string current;
        std::string prefix;
        std::string suffix;
        bool operator==(const Fields&) const = default;
    };
    auto fields = [&] {
        return Fields{m_pDlg->m_nNextNumber, m_pDlg->m_nNumberLimit, m_pDlg->m_strCurrentName.str(),
                      m_pDlg->m_strPrefix.str(), m_pDlg->m_strSuffix.str()};
    };
    std::vector<Fields> seen;
    SetMessageBoxHandler([&](const CString&, unsigned) {
        seen.push_back(fields());
        // The table is asked for and dropped: only what the call does to the dialog's fields
        // matters.
        tolvane::OfferedMessageBoxDetails()->table();
        seen.push_back(fields());
        return IDNO;
    });
    Button(IDC_RENAME)->Click();
    // Two entries mean that exactly one box came up, and the indexing below relies on them.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[1], fields()) << "after No";
    EXPECT_EQ(seen[1].prefix, "  Trip ") << "the prefix is trimmed only by the run";
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    // Nothing is offered once the box is gone.
    EXPECT_EQ(tolvane::OfferedMessageBoxDetails(), nullptr);
}

TEST_F(RenamePlanTest, OtherBoxesOfferNoDetails) {
    TempFolder folder;
    // These 254 bytes fit a file name; with "Trip" in front and the number 1 added they become
    // 259, past the usual limit of 255.
    folder.write(std::string(250, 'a') + ".jpg");
    Fill(folder.path(), {.prefix = "Trip", .currentName = true});
    std::vector<bool> offered;
    SetMessageBoxHandler([&](const CString&, unsigned type) {
        offered.push_back(tolvane::OfferedMessageBoxDetails() != nullptr);
        return type == MB_YESNO ? IDYES : IDOK;
    });
    // A name too long for the folder gives an error box after the confirmation.
    Button(IDC_RENAME)->Click();
    EXPECT_EQ(offered, (std::vector<bool>{true, false}));
}

TEST_F(RenamePlanTest, FolderThatCannotBeReadGivesAnEmptyPlan) {
    TempFolder folder;
    folder.write("a.jpg");
    Fill(folder.path(), {.currentName = true});
    // Starts with a row, so that an empty table at the end can only come from the plan and not
    // from a handler that never ran.
    std::vector<std::vector<CString>> table = {{"not read"}};
    SetMessageBoxHandler([&](const CString&, unsigned) {
        // The folder goes between the question and the look at the plan.
        std::remove(folder.file("a.jpg").c_str());
        // rmdir takes only an empty folder, so the file has to go first.
        rmdir(folder.path().c_str());
        table = tolvane::OfferedMessageBoxDetails()->table();
        return IDNO;
    });
    Button(IDC_RENAME)->Click();
    EXPECT_TRUE(table.empty());
}

} // namespace
