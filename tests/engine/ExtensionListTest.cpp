// Editing the extension list: Add, Remove and the double click side by side, the list control
// they work on (its order, its search, its edit field), the real mouse on the real list, and a
// rename run that follows the edited list.
#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/Button.h"
#include "platform/window/Widgets.h"
#include "support/Boxes.h"
#include "support/Fixtures.h"
#include "ui/RenameDlg.h"

#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using tolvane::test::ScopedConfigHome;
using tolvane::test::ScopedMessageBoxes;
using tolvane::test::ScopedSounds;
using tolvane::test::TempFolder;

namespace {

using Items = std::vector<std::string>;

// Field and label values put in behind the controls' backs: a data exchange towards the
// controls shows the field's value, and a summary refresh overwrites the label.
constexpr const char* kPrefixMarker = "exchanged";
constexpr const char* kStaleSummary = "not refreshed";

class ExtensionListTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dlg = std::make_unique<CRenameDlg>();
        ASSERT_TRUE(m_dlg->Create());
    }

    void TearDown() override { m_dlg.reset(); }

    CComboBox& List() { return m_dlg->m_cbExtensions; }
    tolvane::ComboBoxWidget* Widget() {
        return qobject_cast<tolvane::ComboBoxWidget*>(List().m_hWnd);
    }

    void SetItems(const Items& items) {
        List().ResetContent();
        for (const auto& item : items) {
            List().AddString(item.c_str());
        }
    }

    Items GetItems() {
        Items items;
        CString strItem;
        for (int i = 0; i < List().GetCount(); ++i) {
            List().GetLBText(i, strItem);
            items.push_back(strItem.str());
        }
        return items;
    }

    std::string ControlText(int nID) {
        CWnd* pControl = m_dlg->GetDlgItem(nID);
        return pControl ? pControl->GetWindowTextString().str() : std::string("<no control>");
    }

    std::string EditText() { return List().GetWindowTextString().str(); }

    // Puts the markers in place; afterwards, ExchangeRan() tells whether UpdateData(FALSE)
    // ran and the label tells whether the summary was rebuilt.
    void PlantMarkers() {
        m_dlg->m_strPrefix = kPrefixMarker;
        ASSERT_EQ(ControlText(IDC_PREFIX), "");
        m_dlg->GetDlgItem(IDC_EXT_SUMMARY)->SetWindowText(kStaleSummary);
    }
    bool ExchangeRan() { return ControlText(IDC_PREFIX) == kPrefixMarker; }

    ScopedConfigHome m_home;
    // Yes to every box, whatever it asks; sounds are caught and not played.
    ScopedMessageBoxes m_boxGuard{[](const std::string&, unsigned) { return IDYES; }};
    ScopedSounds m_sounds;
    const std::vector<std::string>& m_boxes = m_boxGuard.texts();
    std::unique_ptr<CRenameDlg> m_dlg;
};

enum class Action { Add, Remove, DoubleClick };

const char* ActionName(Action action) {
    switch (action) {
    case Action::Add:
        return "Add";
    case Action::Remove:
        return "Remove";
    case Action::DoubleClick:
        return "DoubleClick";
    }
    return "?";
}

struct HandlerRow {
    Action action;
    const char* edit;
    Items before;
    Items after;
    const char* summary; // the label afterwards; kStaleSummary when it was not rebuilt
    bool exchange;       // whether UpdateData(FALSE) ran
};

// The three handlers side by side: Add trims and refuses the empty text and what is listed;
// Remove trims and takes the first match from the top, even of the empty text; the double
// click takes the edit text as it is and always refreshes.
const HandlerRow kHandlerRows[] = {
    {Action::Add, " png ", {"bmp", "jpg"}, {"bmp", "jpg", "png"}, "bmp,jpg,png,", true},
    {Action::Add, "\tgif ", {"bmp", "jpg"}, {"bmp", "gif", "jpg"}, "bmp,gif,jpg,", true},
    {Action::Add, "png", {}, {"png"}, "png,", true},
    {Action::Add, "Png", {"bmp", "tif"}, {"bmp", "Png", "tif"}, "bmp,Png,tif,", true},
    {Action::Add, ".jpg", {"bmp", "jpg"}, {".jpg", "bmp", "jpg"}, ".jpg,bmp,jpg,", true},
    {Action::Add, "a;b", {"bmp"}, {"a;b", "bmp"}, "a;b,bmp,", true},
    {Action::Add, "JPG", {"bmp", "jpg"}, {"bmp", "jpg"}, kStaleSummary, false},
    {Action::Add, " jpg", {"bmp", "jpg"}, {"bmp", "jpg"}, kStaleSummary, false},
    {Action::Add, "", {"jpg"}, {"jpg"}, kStaleSummary, false},
    {Action::Add, "   ", {"jpg"}, {"jpg"}, kStaleSummary, false},
    {Action::Add, "   ", {"", "jpg"}, {"", "jpg"}, kStaleSummary, false},

    {Action::Remove, "JPG", {"bmp", "jpg"}, {"bmp"}, "bmp,", true},
    {Action::Remove, " jpg", {"bmp", "jpg"}, {"bmp"}, "bmp,", true},
    {Action::Remove, "png", {"png"}, {}, "", true},
    {Action::Remove, "jpg", {"JPG", "jpg"}, {"jpg"}, "jpg,", true},
    {Action::Remove, "", {"", "png"}, {"png"}, "png,", true},
    {Action::Remove, "  ", {"", "png"}, {"png"}, "png,", true},
    {Action::Remove, "gif", {"bmp", "jpg"}, {"bmp", "jpg"}, kStaleSummary, false},
    {Action::Remove, "jp", {"jpg"}, {"jpg"}, kStaleSummary, false},
    {Action::Remove, "", {"png"}, {"png"}, kStaleSummary, false},

    {Action::DoubleClick, "jpg", {"bmp", "jpg"}, {"bmp"}, "bmp,", true},
    {Action::DoubleClick, "JPG", {"bmp", "jpg"}, {"bmp"}, "bmp,", true},
    {Action::DoubleClick, "jpg", {"JPG", "jpg"}, {"jpg"}, "jpg,", true},
    {Action::DoubleClick, "png", {"png"}, {}, "", true},
    {Action::DoubleClick, "", {"", "png"}, {"png"}, "png,", true},
    {Action::DoubleClick, " jpg", {"bmp", "jpg"}, {"bmp", "jpg"}, "bmp,jpg,", true},
    {Action::DoubleClick, "gif", {"bmp", "jpg"}, {"bmp", "jpg"}, "bmp,jpg,", true},
    {Action::DoubleClick, "", {"png"}, {"png"}, "png,", true},
};

TEST_F(ExtensionListTest, HandlersSideBySide) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const auto& row) {
        SetItems(row.before);
        ASSERT_EQ(GetItems(), row.before);
        List().SetWindowText(row.edit);
        PlantMarkers();
        // Through the dialog's own routing of the notifications.
        switch (row.action) {
        case Action::Add:
            m_dlg->OnCommand(IDC_ADD_EXT, BN_CLICKED);
            break;
        case Action::Remove:
            m_dlg->OnCommand(IDC_REMOVE_EXT, BN_CLICKED);
            break;
        case Action::DoubleClick:
            m_dlg->OnCommand(IDC_EXTENSIONS, CBN_DBLCLK);
            break;
        }
        EXPECT_EQ(GetItems(), row.after);
        EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), row.summary);
        EXPECT_EQ(ExchangeRan(), row.exchange);
        // No handler touches what the user typed.
        EXPECT_EQ(EditText(), row.edit);
        m_dlg->m_strPrefix = "";
        m_dlg->UpdateData(FALSE);
    };
    for (const auto& row : kHandlerRows) {
        SCOPED_TRACE(std::string(ActionName(row.action)) + " with \"" + row.edit + "\"");
        checkRow(row);
    }
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ExtensionListTest, ButtonsReachTheirHandlers) {
    SetItems({"bmp"});
    List().SetWindowText("gif");
    static_cast<CButton*>(m_dlg->GetDlgItem(IDC_ADD_EXT))->Click();
    EXPECT_EQ(GetItems(), (Items{"bmp", "gif"}));
    EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), "bmp,gif,");
    List().SetWindowText("BMP");
    static_cast<CButton*>(m_dlg->GetDlgItem(IDC_REMOVE_EXT))->Click();
    EXPECT_EQ(GetItems(), (Items{"gif"}));
    EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), "gif,");
}

TEST_F(ExtensionListTest, SummaryShowsTheDefaultsAtStart) {
    EXPECT_EQ(GetItems(), (Items{"bmp", "gif", "jpg", "png", "tga", "tif"}));
    EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), "bmp,gif,jpg,png,tga,tif,");
}

struct OrderRow {
    Items added; // in this order
    Items shown;
};

// Our own comparison orders the list: case folded code point by code point, the same on every
// machine, whatever the user's locale would say about accents or punctuation.
const OrderRow kOrderRows[] = {
    {{"jpg", "bmp", "gif", "tga", "tif", "png"}, {"bmp", "gif", "jpg", "png", "tga", "tif"}},
    {{"tif", "Bmp", "jpg", "GIF"}, {"Bmp", "GIF", "jpg", "tif"}},
    {{"b", "A", "_a"}, {"_a", "A", "b"}},             // "_" (0x5F) before "a" (0x61)
    {{"\xC3\xA9", "f", "e"}, {"e", "f", "\xC3\xA9"}}, // é after f: by code point
    {{"\xC3\xA9"
      "b",
      "\xC3\x89"
      "a"},
     {"\xC3\x89"
      "a",
      "\xC3\xA9"
      "b"}},                                        // É and é are one letter
    {{"jpg", "JPG", "Jpg"}, {"jpg", "JPG", "Jpg"}}, // equal ones keep the order they came in
    {{"jpeg", "jpg", "jp"}, {"jp", "jpeg", "jpg"}},
};

TEST_F(ExtensionListTest, ItemsTakeTheirSortedPlace) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](const auto& row) {
        SetItems(row.added);
        EXPECT_EQ(GetItems(), row.shown);
        // The list widget shows the same order.
        QListWidget* list = Widget()->list();
        ASSERT_EQ(list->count(), static_cast<int>(row.shown.size()));
        for (int i = 0; i < list->count(); ++i) {
            EXPECT_EQ(CString::FromQString(list->item(i)->text()).str(), row.shown[i]);
        }
    };
    for (const auto& row : kOrderRows) {
        SCOPED_TRACE(row.shown.front());
        checkRow(row);
    }
}

struct FindRow {
    Items items;
    int start;
    const char* find;
    int found;
};

const FindRow kFindRows[] = {
    {{"bmp", "jpg"}, -1, "JPG", 1},
    {{"bmp", "jpg"}, -1, "jp", CB_ERR},   // a prefix is no match
    {{"bmp", "jpg"}, -1, "jpgx", CB_ERR}, // nor is a longer text
    {{"bmp", "jpg"}, -1, " jpg", CB_ERR}, // nor is one with a space
    {{"JPG", "jpg"}, -1, "jpg", 0},       // the first from the top
    {{"JPG", "jpg"}, 0, "jpg", 1},        // starting after the first
    {{"JPG", "jpg"}, 1, "jpg", 0},        // wrapping round from the bottom
    {{"", "png"}, -1, "", 0},             // the empty text finds an empty item
    {{"png"}, -1, "", CB_ERR},
    {{}, -1, "png", CB_ERR},
    {{"\xC3\x89t\xC3\xA9"}, -1, "\xC3\xA9T\xC3\x89", 0}, // Été and éTÉ
};

TEST_F(ExtensionListTest, FindStringExactMatchesWholeItemsIgnoringCase) {
    for (const auto& row : kFindRows) {
        SCOPED_TRACE(std::string("find \"") + row.find + "\" after " + std::to_string(row.start));
        SetItems(row.items);
        EXPECT_EQ(List().FindStringExact(row.start, row.find), row.found);
    }
}

TEST_F(ExtensionListTest, EditFieldTakesAtMostFiveBytes) {
    tolvane::EditWidget* edit = Widget()->edit();
    edit->clear();
    QTest::keyClicks(edit, "abcdefgh");
    EXPECT_EQ(EditText(), "abcde");
    // Text put in by the program (a long stored item chosen in the list) is not cut.
    List().SetWindowText("jpeg2000");
    EXPECT_EQ(EditText(), "jpeg2000");
}

// The row's rectangle in the list's viewport, where the mouse goes.
QPoint ItemCentre(QListWidget* list, int row) {
    return list->visualItemRect(list->item(row)).center();
}

TEST_F(ExtensionListTest, MouseDoubleClickPutsTheTextInThenRemovesTheItem) {
    SetItems({"bmp", "gif", "jpg"});
    List().SetWindowText("");
    PlantMarkers();
    QListWidget* list = Widget()->list();
    QRect rect = list->visualItemRect(list->item(2));
    ASSERT_FALSE(rect.isEmpty());
    ASSERT_TRUE(list->viewport()->rect().contains(rect.center()));
    // Only the double-click event itself, with no press before it: the text has to be in
    // the edit field by the time the handler reads it, or nothing would be removed.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    EXPECT_EQ(EditText(), "jpg");
    EXPECT_EQ(GetItems(), (Items{"bmp", "gif"}));
    EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), "bmp,gif,");
    EXPECT_TRUE(ExchangeRan());
}

TEST_F(ExtensionListTest, DoubleClickOnEitherOfTwoEqualItemsRemovesTheUpperOne) {
    for (int clicked : {0, 1}) {
        SCOPED_TRACE(clicked);
        SetItems({"JPG", "jpg"});
        QListWidget* list = Widget()->list();
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                           ItemCentre(list, clicked));
        EXPECT_EQ(EditText(), clicked == 0 ? "JPG" : "jpg");
        EXPECT_EQ(GetItems(), (Items{"jpg"}));
        EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), "jpg,");
    }
}

TEST_F(ExtensionListTest, DoubleClickBelowTheItemsDoesNothing) {
    SetItems({"bmp"});
    List().SetWindowText("bmp");
    PlantMarkers();
    QListWidget* list = Widget()->list();
    QPoint below =
        ItemCentre(list, 0) + QPoint(0, 3 * list->visualItemRect(list->item(0)).height());
    ASSERT_TRUE(list->viewport()->rect().contains(below));
    ASSERT_FALSE(list->indexAt(below).isValid());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    EXPECT_EQ(GetItems(), (Items{"bmp"}));
    EXPECT_EQ(ControlText(IDC_EXT_SUMMARY), kStaleSummary);
    EXPECT_FALSE(ExchangeRan());
}

TEST_F(ExtensionListTest, ClickingAnItemShowsItsText) {
    SetItems({"bmp", "gif", "jpg"});
    QListWidget* list = Widget()->list();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(list, 1));
    EXPECT_EQ(EditText(), "gif");
    // The user types over it, then clicks the same item again: its text comes back.
    List().SetWindowText("x");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(list, 1));
    EXPECT_EQ(EditText(), "gif");
    // A click selects; it changes nothing in the list.
    EXPECT_EQ(GetItems(), (Items{"bmp", "gif", "jpg"}));
    EXPECT_EQ(List().GetCurSel(), 1);
}

TEST_F(ExtensionListTest, RenameRunFollowsTheEditedListAtOnce) {
    TempFolder folder;
    folder.write("a.jpg");
    folder.write("b.png");
    folder.write("c.txt");
    folder.write("d.doc");
    // The list as it starts (the defaults) holds png and not txt; edit it, then run.
    List().SetWindowText("png");
    static_cast<CButton*>(m_dlg->GetDlgItem(IDC_REMOVE_EXT))->Click();
    List().SetWindowText("txt");
    static_cast<CButton*>(m_dlg->GetDlgItem(IDC_ADD_EXT))->Click();
    ASSERT_EQ(GetItems(), (Items{"bmp", "gif", "jpg", "tga", "tif", "txt"}));
    ASSERT_EQ(m_dlg->m_nFileScope, 1);
    m_dlg->GetDlgItem(IDC_FOLDER)->SetWindowText(folder.cpath());
    m_dlg->GetDlgItem(IDC_PREFIX)->SetWindowText("New");
    static_cast<CButton*>(m_dlg->GetDlgItem(IDC_RENAME))->Click();

    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].rfind("Total files to rename: 2 ", 0), 0u) << m_boxes[0];
    auto files = folder.contents();
    EXPECT_EQ(files["New1.jpg"], "content of a.jpg");
    EXPECT_EQ(files["New2.txt"], "content of c.txt");
    EXPECT_EQ(files["b.png"], "content of b.png");
    EXPECT_EQ(files["d.doc"], "content of d.doc");
    EXPECT_EQ(files.size(), 4u);
}

} // namespace
