// The option interlocks, driven through the real controls: the start state of the form, and
// each rule that the option handlers keep, as sequences of clicks and typing with the controls'
// states and the dialog's fields that must follow.
#include "ui/FormFixture.h"

#include "platform/window/Button.h"

#include <QApplication>

#include <optional>

using tolvane::test::FormTest;

namespace {

// Drives the main dialog's option controls with simulated clicks and keys, then checks that the
// real widgets and the dialog's own fields agree. One test reads the start state, one plays a
// table of click and typing sequences, and one shows that a change in an edit pulls in the state
// of another control. Prop tags which aspect of a control an expected state speaks of, and
// expectControls turns each tag into the matching query. The sequences share one dialog slot in
// the fixture, so each must begin with restart, or the clicks of one would become the start state
// of the next.
enum class Prop { Checked, Visible, Enabled, Text };

// One expected fact about one control. Which of the last two members counts depends on prop: a
// Text row is compared by text alone and its on value is never read, while the other three read on
// and ignore text.
struct ControlState {
    int id;
    Prop prop;
    bool on;                    // Checked, Visible, Enabled
    const char* text = nullptr; // Text
};

// For the three on/off properties only. It leaves text null, and a Text row with a null pointer
// could not be compared, so those rows come from Shows.
ControlState Is(int id, Prop prop, bool on) {
    return {id, prop, on, nullptr};
}
// Keeps only the pointer, not a copy, so the string must live until expectControls has run.
// Literals do; a local string has to be held in a variable of its own.
ControlState Shows(int id, const char* text) {
    return {id, Prop::Text, true, text};
}

// A pointer to member names the field without naming a dialog. The table is built once while
// restart replaces the dialog for every case, so a plain pointer to a field would not fit; this
// one is applied to whichever dialog is current. Check boxes hold 0 or 1 here, and the file scope
// holds 0 for all files and 1 for the listed extensions.
struct IntField {
    int CRenameDlg::*field;
    int value;
};
// The same for the string fields; the value is compared as text, so "07" and "7" differ.
struct TextField {
    CString CRenameDlg::*field;
    const char* value;
};

// Giving the id alone makes a click. An empty but non-null string is still typing: it clears the
// field and enters nothing.
struct Action {
    int id;
    const char* typed = nullptr; // null: a click
};

// A row of the table: the actions run in order, and the three lists are checked once, after the
// last action, so states in between go unchecked. An empty list checks nothing. The name appears
// in the trace of a failure and is the only sign of which row failed.
struct InterlockCase {
    const char* name;
    std::vector<Action> actions;
    std::vector<ControlState> controls;
    std::vector<IntField> ints;
    std::vector<TextField> texts;
};

const char* PropName(Prop p) {
    switch (p) {
    case Prop::Checked:
        return "checked";
    case Prop::Visible:
        return "visible";
    case Prop::Enabled:
        return "enabled";
    case Prop::Text:
        return "text";
    }
    // Reached only by a value outside the four enumerators; it gives the function a result on
    // every path.
    return "?";
}

// Adds the two halves of a table row to the fixture: run performs the actions and expectControls
// compares the outcome. Neither restarts the dialog, so both work on the state they find.
class InterlocksTest : public FormTest {
protected:
    // Uses EXPECT_ throughout, so one wrong control does not hide the others. Each id must belong
    // to a control of the form, since the queries use what GetDlgItem returns without testing it.
    void expectControls(const std::vector<ControlState>& states) {
        for (const ControlState& s : states) {
            SCOPED_TRACE(std::string("control ") + std::to_string(s.id) + " " + PropName(s.prop));
            switch (s.prop) {
            case Prop::Checked:
                EXPECT_EQ(checked(s.id), s.on);
                // The state is read twice, from the Qt button above and through the framework's
                // wrapper here, so that the two views cannot drift apart. The cast is not checked
                // at run time: a Checked row may name only a button.
                EXPECT_EQ(static_cast<CButton*>(dlg->GetDlgItem(s.id))->GetCheck(), s.on ? 1 : 0);
                break;
            case Prop::Visible:
                EXPECT_EQ(visible(s.id), s.on);
                break;
            case Prop::Enabled:
                EXPECT_EQ(enabled(s.id), s.on);
                break;
            case Prop::Text:
                EXPECT_EQ(text(s.id), s.text);
                break;
            }
        }
    }
    // The order matters, because a click toggles a check box: the same id twice brings the box
    // back, though the interlocks it set off may stay. Numbering clicked off and on again, for
    // example, leaves the current name checked.
    void run(const std::vector<Action>& actions) {
        for (const Action& a : actions) {
            // Tests the pointer, not the length, which is what keeps typing an empty text apart
            // from a click.
            if (a.typed) {
                type(a.id, QString::fromUtf8(a.typed));
            } else {
                click(a.id);
            }
        }
    }
};

// The start state: the template's states with the start values of the fields.
TEST_F(InterlocksTest, StartState) {
    // Every extension is followed by a comma, the last one too. The string is a named local
    // because the row below holds only its c_str pointer.
    const std::string summary = "bmp,gif,jpg,png,tga,tif,";
    // The name case boxes start enabled although the current name is off. In the table they become
    // disabled only once the current name has been turned on and then off, so this start state is
    // not the one that the off rule leaves behind.
    expectControls({
        Is(IDC_AUTO_NUMBER, Prop::Checked, true),
        Is(IDC_START_NUMBER_LABEL, Prop::Visible, true),
        Is(IDC_START_NUMBER, Prop::Visible, true),
        Shows(IDC_START_NUMBER, "1"),
        Is(IDC_USE_CURRENT_NAME, Prop::Checked, false),
        Is(IDC_NAME_LOWER, Prop::Enabled, true),
        Is(IDC_NAME_LOWER, Prop::Checked, false),
        Is(IDC_NAME_UPPER, Prop::Enabled, true),
        Is(IDC_NAME_UPPER, Prop::Checked, false),
        Is(IDC_EXT_LOWER, Prop::Enabled, true),
        Is(IDC_EXT_LOWER, Prop::Checked, false),
        Is(IDC_EXT_UPPER, Prop::Enabled, true),
        Is(IDC_EXT_UPPER, Prop::Checked, false),
        Is(IDC_LISTED_EXTENSIONS, Prop::Checked, true),
        Is(IDC_ALL_FILES, Prop::Checked, false),
        Is(IDC_EXTENSIONS, Prop::Visible, true),
        Is(IDC_REMOVE_EXT, Prop::Visible, true),
        Is(IDC_ADD_EXT, Prop::Visible, true),
        Is(IDC_EXT_SUMMARY, Prop::Visible, true),
        Shows(IDC_EXT_SUMMARY, summary.c_str()),
        Is(IDC_CHANGE_EXT, Prop::Checked, false),
        Is(IDC_NEW_EXT, Prop::Enabled, false),
        Shows(IDC_NEW_EXT, ""),
        Is(IDC_PROGRESS, Prop::Visible, false),
        Shows(IDC_FOLDER, "/"),
        Shows(IDC_PREFIX, ""),
        Shows(IDC_SUFFIX, ""),
    });
    // The fields must already match the controls before any click. A scope of 1 goes with the
    // checked listed extensions button.
    EXPECT_EQ(dlg->m_bAutoNumber, 1);
    EXPECT_EQ(dlg->m_bUseCurrentName, 0);
    EXPECT_EQ(dlg->m_nFileScope, 1);
    EXPECT_EQ(dlg->m_strStartNumber, "1");
    EXPECT_EQ(dlg->m_strFolder, "/");
    EXPECT_EQ(dlg->m_bChangeExt, 0);
    EXPECT_EQ(dlg->m_strNewExt, "");
    EXPECT_EQ(dlg->m_hBrowseBitmap,
              static_cast<CButton*>(dlg->GetDlgItem(IDC_BROWSE))->GetBitmap());
    // Needed beside the comparison above, which two null handles would also satisfy.
    EXPECT_NE(dlg->m_hBrowseBitmap, nullptr);
    EXPECT_EQ(dlg->GetIcon(TRUE), dlg->m_hIcon);
    EXPECT_EQ(dlg->GetIcon(FALSE), dlg->m_hIcon);
    // The focus is on the first tab stop, OK.
    EXPECT_EQ(QApplication::focusWidget(), widget(IDOK));
    // Nothing was asked or said at start.
    EXPECT_TRUE(boxes.empty());
}

// Rows are independent and may be reordered, but the actions within one may not. In the third row
// the current name goes on, lower case is checked and numbering goes off; the last click turns the
// current name off, which forces numbering back on and clears and disables both case boxes. In the
// limits row, 40 typed digits leave 30 in the prefix and 7 leave 5 in the start number. That row
// clicks the change extensions box before typing the new extension, because its edit starts
// disabled.
const std::vector<InterlockCase> kCases = {
    {"numbering off hides the start number and turns the current name on",
     {{IDC_AUTO_NUMBER}},
     {Is(IDC_AUTO_NUMBER, Prop::Checked, false), Is(IDC_START_NUMBER_LABEL, Prop::Visible, false),
      Is(IDC_START_NUMBER, Prop::Visible, false), Is(IDC_USE_CURRENT_NAME, Prop::Checked, true),
      Is(IDC_NAME_LOWER, Prop::Enabled, true), Is(IDC_NAME_UPPER, Prop::Enabled, true)},
     {{&CRenameDlg::m_bAutoNumber, 0}, {&CRenameDlg::m_bUseCurrentName, 1}},
     {}},
    {"numbering on again shows the start number with its text",
     {{IDC_AUTO_NUMBER}, {IDC_AUTO_NUMBER}},
     {Is(IDC_AUTO_NUMBER, Prop::Checked, true), Is(IDC_START_NUMBER_LABEL, Prop::Visible, true),
      Is(IDC_START_NUMBER, Prop::Visible, true), Shows(IDC_START_NUMBER, "1"),
      Is(IDC_USE_CURRENT_NAME, Prop::Checked, true)},
     {{&CRenameDlg::m_bAutoNumber, 1}, {&CRenameDlg::m_bUseCurrentName, 1}},
     {}},
    {"current name off with numbering off turns numbering on and clears the name case",
     {{IDC_USE_CURRENT_NAME}, {IDC_NAME_LOWER}, {IDC_AUTO_NUMBER}, {IDC_USE_CURRENT_NAME}},
     {Is(IDC_USE_CURRENT_NAME, Prop::Checked, false), Is(IDC_AUTO_NUMBER, Prop::Checked, true),
      Is(IDC_START_NUMBER_LABEL, Prop::Visible, true), Is(IDC_START_NUMBER, Prop::Visible, true),
      Is(IDC_NAME_LOWER, Prop::Checked, false), Is(IDC_NAME_LOWER, Prop::Enabled, false),
      Is(IDC_NAME_UPPER, Prop::Checked, false), Is(IDC_NAME_UPPER, Prop::Enabled, false)},
     {{&CRenameDlg::m_bUseCurrentName, 0},
      {&CRenameDlg::m_bAutoNumber, 1},
      {&CRenameDlg::m_bNameLower, 0},
      {&CRenameDlg::m_bNameUpper, 0}},
     {}},
    {"current name off with numbering on disables and clears the name case",
     {{IDC_USE_CURRENT_NAME}, {IDC_NAME_UPPER}, {IDC_USE_CURRENT_NAME}},
     {Is(IDC_USE_CURRENT_NAME, Prop::Checked, false), Is(IDC_AUTO_NUMBER, Prop::Checked, true),
      Is(IDC_NAME_UPPER, Prop::Checked, false), Is(IDC_NAME_UPPER, Prop::Enabled, false),
      Is(IDC_NAME_LOWER, Prop::Enabled, false), Is(IDC_EXT_LOWER, Prop::Enabled, true),
      Is(IDC_EXT_UPPER, Prop::Enabled, true)},
     {{&CRenameDlg::m_bNameUpper, 0}, {&CRenameDlg::m_bUseCurrentName, 0}},
     {}},
    {"current name on again enables the name case boxes, still clear",
     {{IDC_USE_CURRENT_NAME}, {IDC_NAME_UPPER}, {IDC_USE_CURRENT_NAME}, {IDC_USE_CURRENT_NAME}},
     {Is(IDC_USE_CURRENT_NAME, Prop::Checked, true), Is(IDC_NAME_UPPER, Prop::Enabled, true),
      Is(IDC_NAME_UPPER, Prop::Checked, false), Is(IDC_NAME_LOWER, Prop::Enabled, true),
      Is(IDC_NAME_LOWER, Prop::Checked, false)},
     {{&CRenameDlg::m_bUseCurrentName, 1}, {&CRenameDlg::m_bNameUpper, 0}},
     {}},
    {"numbering off turning the current name on also enables the name case boxes",
     {{IDC_USE_CURRENT_NAME}, {IDC_USE_CURRENT_NAME}, {IDC_AUTO_NUMBER}},
     {Is(IDC_USE_CURRENT_NAME, Prop::Checked, true), Is(IDC_AUTO_NUMBER, Prop::Checked, false),
      Is(IDC_NAME_LOWER, Prop::Enabled, true), Is(IDC_NAME_UPPER, Prop::Enabled, true)},
     {{&CRenameDlg::m_bUseCurrentName, 1}, {&CRenameDlg::m_bAutoNumber, 0}},
     {}},
    {"filename to UPPER clears filename to lower",
     {{IDC_USE_CURRENT_NAME}, {IDC_NAME_LOWER}, {IDC_NAME_UPPER}},
     {Is(IDC_NAME_LOWER, Prop::Checked, false), Is(IDC_NAME_UPPER, Prop::Checked, true)},
     {{&CRenameDlg::m_bNameLower, 0}, {&CRenameDlg::m_bNameUpper, 1}},
     {}},
    {"filename to lower clears filename to UPPER",
     {{IDC_USE_CURRENT_NAME}, {IDC_NAME_UPPER}, {IDC_NAME_LOWER}},
     {Is(IDC_NAME_LOWER, Prop::Checked, true), Is(IDC_NAME_UPPER, Prop::Checked, false)},
     {{&CRenameDlg::m_bNameLower, 1}, {&CRenameDlg::m_bNameUpper, 0}},
     {}},
    {"extension to UPPERCASE clears extension to lowercase",
     {{IDC_EXT_LOWER}, {IDC_EXT_UPPER}},
     {Is(IDC_EXT_LOWER, Prop::Checked, false), Is(IDC_EXT_UPPER, Prop::Checked, true)},
     {{&CRenameDlg::m_bExtLower, 0}, {&CRenameDlg::m_bExtUpper, 1}},
     {}},
    {"extension to lowercase clears extension to UPPERCASE",
     {{IDC_EXT_UPPER}, {IDC_EXT_LOWER}},
     {Is(IDC_EXT_LOWER, Prop::Checked, true), Is(IDC_EXT_UPPER, Prop::Checked, false)},
     {{&CRenameDlg::m_bExtLower, 1}, {&CRenameDlg::m_bExtUpper, 0}},
     {}},
    {"unchecking a case box leaves its partner alone",
     {{IDC_EXT_LOWER}, {IDC_EXT_UPPER}, {IDC_EXT_UPPER}, {IDC_NAME_LOWER}, {IDC_NAME_LOWER}},
     {Is(IDC_EXT_LOWER, Prop::Checked, false), Is(IDC_EXT_UPPER, Prop::Checked, false),
      Is(IDC_NAME_LOWER, Prop::Checked, false), Is(IDC_NAME_UPPER, Prop::Checked, false)},
     {{&CRenameDlg::m_bExtLower, 0},
      {&CRenameDlg::m_bExtUpper, 0},
      {&CRenameDlg::m_bNameLower, 0},
      {&CRenameDlg::m_bNameUpper, 0}},
     {}},
    {"all files hides the list and its buttons and keeps the summary",
     {{IDC_ALL_FILES}},
     {Is(IDC_ALL_FILES, Prop::Checked, true), Is(IDC_LISTED_EXTENSIONS, Prop::Checked, false),
      Is(IDC_EXTENSIONS, Prop::Visible, false), Is(IDC_REMOVE_EXT, Prop::Visible, false),
      Is(IDC_ADD_EXT, Prop::Visible, false), Is(IDC_EXT_SUMMARY, Prop::Visible, true),
      Shows(IDC_EXT_SUMMARY, "bmp,gif,jpg,png,tga,tif,")},
     {{&CRenameDlg::m_nFileScope, 0}},
     {}},
    {"listed extensions shows them again",
     {{IDC_ALL_FILES}, {IDC_LISTED_EXTENSIONS}},
     {Is(IDC_LISTED_EXTENSIONS, Prop::Checked, true), Is(IDC_ALL_FILES, Prop::Checked, false),
      Is(IDC_EXTENSIONS, Prop::Visible, true), Is(IDC_REMOVE_EXT, Prop::Visible, true),
      Is(IDC_ADD_EXT, Prop::Visible, true), Shows(IDC_EXT_SUMMARY, "bmp,gif,jpg,png,tga,tif,")},
     {{&CRenameDlg::m_nFileScope, 1}},
     {}},
    {"the selected radio button clicked again changes nothing",
     {{IDC_LISTED_EXTENSIONS}, {IDC_ALL_FILES}, {IDC_ALL_FILES}},
     {Is(IDC_ALL_FILES, Prop::Checked, true), Is(IDC_EXTENSIONS, Prop::Visible, false),
      Is(IDC_REMOVE_EXT, Prop::Visible, false), Is(IDC_ADD_EXT, Prop::Visible, false)},
     {{&CRenameDlg::m_nFileScope, 0}},
     {}},
    {"change extensions on enables the new extension",
     {{IDC_CHANGE_EXT}, {IDC_NEW_EXT, "jpeg"}},
     {Is(IDC_CHANGE_EXT, Prop::Checked, true), Is(IDC_NEW_EXT, Prop::Enabled, true),
      Shows(IDC_NEW_EXT, "jpeg")},
     {{&CRenameDlg::m_bChangeExt, 1}},
     {{&CRenameDlg::m_strNewExt, "jpeg"}}},
    {"change extensions off disables the new extension and keeps its text",
     {{IDC_CHANGE_EXT}, {IDC_NEW_EXT, "jpeg"}, {IDC_CHANGE_EXT}},
     {Is(IDC_CHANGE_EXT, Prop::Checked, false), Is(IDC_NEW_EXT, Prop::Enabled, false),
      Shows(IDC_NEW_EXT, "jpeg")},
     {{&CRenameDlg::m_bChangeExt, 0}},
     {{&CRenameDlg::m_strNewExt, "jpeg"}}},
    {"change extensions on again enables it with the same text",
     {{IDC_CHANGE_EXT}, {IDC_NEW_EXT, ".gif"}, {IDC_CHANGE_EXT}, {IDC_CHANGE_EXT}},
     {Is(IDC_NEW_EXT, Prop::Enabled, true), Shows(IDC_NEW_EXT, ".gif")},
     {{&CRenameDlg::m_bChangeExt, 1}},
     {{&CRenameDlg::m_strNewExt, ".gif"}}},
    {"typing in the edits reaches the fields at once",
     {{IDC_FOLDER, "/tmp/Trips"},
      {IDC_PREFIX, "Trip "},
      {IDC_START_NUMBER, "07"},
      {IDC_SUFFIX, "_a"}},
     {Shows(IDC_FOLDER, "/tmp/Trips"), Shows(IDC_PREFIX, "Trip "), Shows(IDC_START_NUMBER, "07"),
      Shows(IDC_SUFFIX, "_a")},
     {},
     {{&CRenameDlg::m_strFolder, "/tmp/Trips"},
      {&CRenameDlg::m_strPrefix, "Trip "},
      {&CRenameDlg::m_strStartNumber, "07"},
      {&CRenameDlg::m_strSuffix, "_a"}}},
    {"the edits stop at their limits",
     {{IDC_PREFIX, "0123456789012345678901234567890123456789"},
      {IDC_START_NUMBER, "1234567"},
      {IDC_SUFFIX, "abcdefghijabcdefghijabcdefghijXYZ"},
      {IDC_CHANGE_EXT},
      {IDC_NEW_EXT, "abcdefghijkl"},
      {IDC_EXTENSIONS, "abcdefg"}},
     {Shows(IDC_PREFIX, "012345678901234567890123456789"), Shows(IDC_START_NUMBER, "12345"),
      Shows(IDC_SUFFIX, "abcdefghijabcdefghijabcdefghij"), Shows(IDC_NEW_EXT, "abcdefghij"),
      Shows(IDC_EXTENSIONS, "abcde")},
     {},
     {{&CRenameDlg::m_strPrefix, "012345678901234567890123456789"},
      {&CRenameDlg::m_strStartNumber, "12345"},
      {&CRenameDlg::m_strNewExt, "abcdefghij"}}},
};

// Plays the whole table in one test. After a row's own expectations come the rules that must hold
// whatever was clicked, so a new row is tested against them without listing them.
TEST_F(InterlocksTest, Rules) {
    for (const InterlockCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh form.
        restart();
        run(c.actions);
        expectControls(c.controls);
        for (const IntField& f : c.ints) {
            // The parentheses are needed: unique_ptr has no operator for pointers to members, so
            // the dialog is dereferenced first.
            EXPECT_EQ((*dlg).*(f.field), f.value);
        }
        for (const TextField& f : c.texts) {
            EXPECT_EQ((*dlg).*(f.field), f.value);
        }
        // Numbering and the current name are never both off.
        EXPECT_TRUE(dlg->m_bAutoNumber == 1 || dlg->m_bUseCurrentName == 1);
        // Holds in both directions: the start number shows exactly when numbering is on.
        EXPECT_EQ(visible(IDC_START_NUMBER), dlg->m_bAutoNumber == 1);
        // At most one box of a pair may be on; both off is allowed, as after unchecking one.
        EXPECT_FALSE(dlg->m_bNameLower == 1 && dlg->m_bNameUpper == 1);
        EXPECT_FALSE(dlg->m_bExtLower == 1 && dlg->m_bExtUpper == 1);
        // Compares the live control with the field, so the edit may be neither enabled without the
        // option nor disabled with it.
        EXPECT_EQ(enabled(IDC_NEW_EXT), dlg->m_bChangeExt == 1);
    }
}

// Each keystroke in an edit pulls every control into the fields, not only that edit.
TEST_F(InterlocksTest, EditChangePullsEveryControl) {
    // One row: a failed ASSERT_ ends this row only, and the next row still runs.
    const auto checkRow = [&](int nEdit) {
        // A fresh dialog for each edit, because the previous row left the extension field at 1 and
        // the change from 0 to 1 could not be seen again.
        restart();
        // The new extension edit starts disabled, and a disabled widget ignores keys. Enabling it
        // directly, rather than by clicking its check box, keeps the option's click handler from
        // running. The other edits do not need this.
        dlg->GetDlgItem(IDC_NEW_EXT)->EnableWindow(TRUE);
        // Set behind the dialog's back: no click reaches a handler.
        static_cast<CButton*>(dlg->GetDlgItem(IDC_EXT_UPPER))->SetCheck(1);
        // Shows that the field still lags behind the box. Were it 1 already, the check after the
        // keystroke would prove nothing.
        ASSERT_EQ(dlg->m_bExtUpper, 0);
        // A single key sent straight to the edit, without the selecting and deleting that type
        // does first.
        QTest::keyClick(edit(nEdit), Qt::Key_X);
        // The box was checked on screen only, so the 1 can have come only from the edit's change
        // pulling in a control other than itself.
        EXPECT_EQ(dlg->m_bExtUpper, 1);
    };
    // The edits whose changes are tried one by one; the trace gives the id of the one that failed.
    for (int nEdit : {IDC_FOLDER, IDC_PREFIX, IDC_START_NUMBER, IDC_SUFFIX, IDC_NEW_EXT}) {
        SCOPED_TRACE(nEdit);
        checkRow(nEdit);
    }
}

} // namespace
