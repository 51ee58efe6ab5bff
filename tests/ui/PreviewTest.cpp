// The live preview through the real dialog: opened from the window menu and from F2, it shows
// the rows the run would rename after every change of the form, or the run's own refusal, and
// changes nothing on the form while it follows it.
#include "ui/FormFixture.h"

#include "platform/files/TemporaryName.h"
#include "platform/files/journal/Store.h"
#include "platform/window/Menu.h"
#include "ui/PreviewWindow.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using tolvane::PreviewWindow;
using tolvane::test::FormTest;
using tolvane::test::TempFolder;

namespace {

// Fixture for tests that drive the real dialog and read back what the preview shows. A test
// changes the form with type and click, lets waitUntilCurrent run the event loop until the preview
// has caught up, then compares shown with the expected rows. Reading the rows without that wait
// could still give those from before the change.
class PreviewTest : public FormTest {
protected:
    // The base class comes first because type needs the dialog it sets up. Of the five files, the
    // form's starting list of extensions takes a.jpg, b.JPG and c.png, so three rows is the
    // starting point for the tests here; d.txt and the extensionless e appear once the options let
    // them in.
    void SetUp() override {
        FormTest::SetUp();
        for (const char* name : {"a.jpg", "b.JPG", "c.png", "d.txt", "e"}) {
            folder.write(name);
        }
        type(IDC_FOLDER, QString::fromStdString(folder.path()));
    }

    // The preview opened with F2 on the form, with the names worked out.
    PreviewWindow* openWithF2() {
        // The key goes to a field inside the form, not to the dialog itself, so this also covers
        // F2 being noticed while a control has the focus.
        QTest::keyClick(edit(IDC_PREFIX), Qt::Key_F2);
        PreviewWindow* preview = tolvane::FindPreview(*dlg);
        if (preview) {
            waitUntilCurrent(preview);
        }
        // Null when F2 opened nothing, so callers assert on the pointer before using it.
        return preview;
    }

    // Waits for the worker, as a person waits for the window to settle; no time is asserted.
    static void waitUntilCurrent(PreviewWindow* preview) {
        // The window lives in this same thread, so its timers and queued events run only when the
        // loop processes them; sleeping alone would never let it become current. AllEvents returns
        // at once when nothing is pending, hence the 1 ms sleep, which puts the limit at 20
        // seconds or more.
        for (int i = 0; i < 20000 && !preview->isCurrent(); ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // A failed ASSERT_ returns from this helper alone, which must be void for that reason. The
        // calling test is marked failed but carries on.
        ASSERT_TRUE(preview->isCurrent());
    }

    // The rows as shown, "current name > new name (note)", or the refusal line.
    static std::vector<std::string> shown(PreviewWindow* preview) {
        // Either sign counts as a refusal: the line showing, or the table explicitly hidden. The
        // single "refused: " entry cannot be mistaken for a row, as rows have the form "a.jpg >
        // 1.jpg".
        if (preview->refusalLine()->isVisible() || preview->view()->isHidden()) {
            return {"refused: " + preview->refusalLine()->text().toStdString()};
        }
        std::vector<std::string> rows;
        tolvane::PlanModel* model = preview->model();
        for (int i = 0; i < model->rowCount(); ++i) {
            std::string row = model->index(i, 0).data().toString().toStdString() + " > " +
                              model->index(i, 1).data().toString().toStdString();
            const std::string note = model->index(i, 2).data().toString().toStdString();
            // A row without a note gets no brackets, so plain rows compare as "old > new"; a taken
            // name would end in " (The name is taken)".
            rows.push_back(note.empty() ? row : row + " (" + note + ")");
        }
        return rows;
    }

    // What the form holds: every field, every box's check, visibility and state, and the focus.
    std::string formState() const {
        std::string state;
        for (int nID : {IDC_FOLDER, IDC_PREFIX, IDC_START_NUMBER, IDC_SUFFIX, IDC_NEW_EXT,
                        IDC_EXTENSIONS, IDC_EXT_SUMMARY}) {
            // The separator keeps text that moves from one field to the next from going unnoticed:
            // "ab" and "" differ from "a" and "b".
            state += text(nID) + "|";
        }
        for (int nID :
             {IDC_AUTO_NUMBER, IDC_USE_CURRENT_NAME, IDC_ALL_FILES, IDC_LISTED_EXTENSIONS,
              IDC_NAME_LOWER, IDC_NAME_UPPER, IDC_EXT_LOWER, IDC_EXT_UPPER, IDC_CHANGE_EXT,
              IDC_START_NUMBER, IDC_NEW_EXT, IDC_EXTENSIONS, IDC_ADD_EXT, IDC_REMOVE_EXT}) {
            // Three digits for each control, so a box that is checked and visible but disabled
            // reads 110. Edit fields and buttons are in the list for their visibility and enabled
            // state.
            state += std::to_string(checked(nID)) + std::to_string(visible(nID)) +
                     std::to_string(enabled(nID)) + " ";
        }
        QWidget* focus = QApplication::focusWidget();
        // The address tells apart controls that share an object name or have none. It makes the
        // string comparable only within one test, while the same controls exist.
        state += focus ? focus->objectName().toStdString() + "@" +
                             std::to_string(reinterpret_cast<quintptr>(focus))
                       : "no focus";
        return state;
    }

    // googletest builds a new fixture for each test, so files one test adds do not reach the next.
    TempFolder folder;
};

TEST_F(PreviewTest, WindowMenuEntryOpensThePreviewBesideTheForm) {
    QWidget* form = dlg->GetSafeHwnd();
    QPoint pos(form->width() / 2, form->height() - 4);
    bool bTriggered = false;
    // Queued before the event is sent, because the menu runs its own event loop and sendEvent
    // comes back only once it has closed. The timer fires inside that loop, when the menu is the
    // active popup.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            // The action's text keeps the ampersand that marks its shortcut letter, so the
            // comparison must include it.
            if (action->text() == "&Preview...") {
                bTriggered = true;
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
            }
        }
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, form->mapToGlobal(pos));
    QApplication::sendEvent(form, &event);
    // An ASSERT_ inside the lambda leaves only the lambda; this check is what stops the test when
    // the entry was not found.
    ASSERT_TRUE(bTriggered);
    PreviewWindow* preview = tolvane::FindPreview(*dlg);
    ASSERT_NE(preview, nullptr);
    waitUntilCurrent(preview);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), "Preview - tolvane_ui_tests");
    // Wholly on the screen, and beside the form where the screen has room for both.
    const QRect area = form->screen()->availableGeometry();
    EXPECT_TRUE(area.contains(preview->geometry())) << area.width() << "x" << area.height();
    // On a screen too narrow for both frames side by side an overlap is allowed, and only the
    // check above applies.
    if (area.width() >= form->frameGeometry().width() + preview->frameGeometry().width()) {
        EXPECT_FALSE(preview->geometry().intersects(form->geometry()));
    }
    EXPECT_EQ(shown(preview),
              (std::vector<std::string>{"a.jpg > 1.jpg", "b.JPG > 2.JPG", "c.png > 3.png"}));
    EXPECT_EQ(preview->listings(), 1);
    // A second time brings the same window forward.
    dlg->SendMessage(WM_SYSCOMMAND, IDM_PREVIEW, 0);
    EXPECT_EQ(tolvane::FindPreview(*dlg), preview);
    // The preview is a child of the form, so a second window would be counted here even if
    // FindPreview still returned the first.
    EXPECT_EQ(form->findChildren<PreviewWindow*>().size(), 1);
}

TEST_F(PreviewTest, F2OnTheFormOpensThePreviewAndTheFormKeepsTheKeys) {
    edit(IDC_PREFIX)->setFocus();
    // Remembered before F2, so the comparison below shows that opening the window did not take the
    // keyboard from the prefix field.
    QWidget* focus = QApplication::focusWidget();
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), focus);
    EXPECT_EQ(shown(preview).size(), 3u);
}

// One step of a sequence: the change to make and the rows expected afterwards, with the changes of
// earlier steps still in force.
struct FormChange {
    const char* what;
    std::function<void(PreviewTest&)> change;
    std::vector<std::string> rows;
};

// Public forwarders for the lambdas in the tables, which hold a reference to the fixture and could
// not reach protected members through it. The lambdas cast PreviewTest& down to this class, which
// is valid because the tests using them are TEST_F of this class.
class PreviewFollowsTest : public PreviewTest {
public:
    void typeInto(int nID, const char* text) { type(nID, QString::fromUtf8(text)); }
    void clickOn(int nID) { click(nID); }
    void addExtension(const char* ext) {
        // The add and remove buttons both act on what this field holds, so the text has to be
        // typed before the click.
        type(IDC_EXTENSIONS, QString::fromUtf8(ext));
        click(IDC_ADD_EXT);
    }
    void removeExtension(const char* ext) {
        type(IDC_EXTENSIONS, QString::fromUtf8(ext));
        click(IDC_REMOVE_EXT);
    }
};

TEST_F(PreviewFollowsTest, EveryChangeOfTheFormShowsTheRowsItGives) {
    using V = std::vector<std::string>;
    // The steps build on each other, so their order matters. After "extension lower", the new
    // extension "Raw" comes out as raw; after png was removed and txt added, going back to the
    // listed extensions leaves out c.png and keeps d.txt.
    const std::vector<FormChange> changes = {
        {"prefix",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).typeInto(IDC_PREFIX, "Trip"); },
         V{"a.jpg > Trip1.jpg", "b.JPG > Trip2.JPG", "c.png > Trip3.png"}},
        {"start number",
         [](PreviewTest& t) {
             // Three files from 8 get 8, 9 and 10. The largest has two digits, so the smaller ones
             // are padded to 08 and 09.
             static_cast<PreviewFollowsTest&>(t).typeInto(IDC_START_NUMBER, "8");
         },
         V{"a.jpg > Trip08.jpg", "b.JPG > Trip09.JPG", "c.png > Trip10.png"}},
        {"suffix",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).typeInto(IDC_SUFFIX, "_x"); },
         V{"a.jpg > Trip08_x.jpg", "b.JPG > Trip09_x.JPG", "c.png > Trip10_x.png"}},
        {"use current name",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_USE_CURRENT_NAME); },
         V{"a.jpg > Tripa08_x.jpg", "b.JPG > Tripb09_x.JPG", "c.png > Tripc10_x.png"}},
        {"name upper",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_NAME_UPPER); },
         V{"a.jpg > TripA08_x.jpg", "b.JPG > TripB09_x.JPG", "c.png > TripC10_x.png"}},
        {"name lower (upper goes)",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_NAME_LOWER); },
         V{"a.jpg > Tripa08_x.jpg", "b.JPG > Tripb09_x.JPG", "c.png > Tripc10_x.png"}},
        {"auto number off",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_AUTO_NUMBER); },
         V{"a.jpg > Tripa_x.jpg", "b.JPG > Tripb_x.JPG", "c.png > Tripc_x.png"}},
        {"extension upper",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_EXT_UPPER); },
         V{"a.jpg > Tripa_x.JPG", "b.JPG > Tripb_x.JPG", "c.png > Tripc_x.PNG"}},
        {"extension lower (upper goes)",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_EXT_LOWER); },
         V{"a.jpg > Tripa_x.jpg", "b.JPG > Tripb_x.jpg", "c.png > Tripc_x.png"}},
        {"remove a listed extension",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).removeExtension("png"); },
         V{"a.jpg > Tripa_x.jpg", "b.JPG > Tripb_x.jpg"}},
        {"add a listed extension",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).addExtension("txt"); },
         V{"a.jpg > Tripa_x.jpg", "b.JPG > Tripb_x.jpg", "d.txt > Tripd_x.txt"}},
        {"all files",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_ALL_FILES); },
         V{"a.jpg > Tripa_x.jpg", "b.JPG > Tripb_x.jpg", "c.png > Tripc_x.png",
           "d.txt > Tripd_x.txt", "e > Tripe_x"}},
        {"change extension",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_CHANGE_EXT); },
         V{"a.jpg > Tripa_x", "b.JPG > Tripb_x", "c.png > Tripc_x", "d.txt > Tripd_x",
           "e > Tripe_x"}},
        {"new extension",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).typeInto(IDC_NEW_EXT, "Raw"); },
         V{"a.jpg > Tripa_x.raw", "b.JPG > Tripb_x.raw", "c.png > Tripc_x.raw",
           "d.txt > Tripd_x.raw", "e > Tripe_x.raw"}},
        {"listed extensions again",
         [](PreviewTest& t) { static_cast<PreviewFollowsTest&>(t).clickOn(IDC_LISTED_EXTENSIONS); },
         V{"a.jpg > Tripa_x.raw", "b.JPG > Tripb_x.raw", "d.txt > Tripd_x.raw"}},
    };
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    for (const FormChange& c : changes) {
        SCOPED_TRACE(c.what);
        c.change(*this);
        // Waiting after each step gives each change its own result; without it, several changes
        // could be merged and a wrong intermediate state missed.
        waitUntilCurrent(preview);
        EXPECT_EQ(shown(preview), c.rows);
    }
    // Fifteen changes and still the one listing from opening: options, even those that choose
    // which files take part, are worked out on names already read.
    EXPECT_EQ(preview->listings(), 1);
}

TEST_F(PreviewTest, AnotherFolderIsReadAndShown) {
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    TempFolder other;
    other.write("z.gif");
    type(IDC_FOLDER, QString::fromStdString(other.path()));
    waitUntilCurrent(preview);
    EXPECT_EQ(shown(preview), (std::vector<std::string>{"z.gif > 1.gif"}));
    // One listing from opening and one for the new folder.
    EXPECT_EQ(preview->listings(), 2);
}

TEST_F(PreviewFollowsTest, RefusalsShowTheRunsOwnWordsInsteadOfRows) {
    struct Refusal {
        const char* what;
        std::function<void(PreviewTest&)> change;
        std::string line;
    };
    // Builds a table entry's change. The inner lambda copies both values, since the parameters are
    // gone when it runs; the text pointer stays valid because string literals are passed.
    auto typeInto = [](int nID, const char* text) {
        return [nID, text](PreviewTest& t) {
            static_cast<PreviewFollowsTest&>(t).typeInto(nID, text);
        };
    };
    // Unlike the steps of the previous table, these are independent of each other. The prefix "
    // .x" shows that a blank in front does not hide the leading dot from the check.
    const std::vector<Refusal> refusals = {
        {"slash in the prefix", typeInto(IDC_PREFIX, "a/b"),
         "The prefix may not contain \"/\": a file name cannot hold the folder separator. "
         "Nothing was renamed."},
        {"slash in the suffix", typeInto(IDC_SUFFIX, "a/b"),
         "The suffix may not contain \"/\": a file name cannot hold the folder separator. "
         "Nothing was renamed."},
        {"dot at the start of the prefix", typeInto(IDC_PREFIX, " .x"),
         "The prefix may not begin with \".\": a file whose name begins with \".\" is hidden. "
         "Nothing was renamed."},
        {"a folder that is not there", typeInto(IDC_FOLDER, "/nowhere/at/all"),
         "Specified folder path is not valid?"},
        {"all files on a drive path",
         [](PreviewTest& t) {
             // "/" exists, so it is not refused as an invalid path; it is the choice of all files
             // there that is refused.
             static_cast<PreviewFollowsTest&>(t).typeInto(IDC_FOLDER, "/");
             static_cast<PreviewFollowsTest&>(t).clickOn(IDC_ALL_FILES);
         },
         "For safety you may not rename all files, only selected files, on a drive path!"},
        {"nothing would change",
         [](PreviewTest& t) {
             // A new form numbers files and ignores their current names. These two clicks reverse
             // both, and each file would keep the name it has.
             static_cast<PreviewFollowsTest&>(t).clickOn(IDC_USE_CURRENT_NAME);
             static_cast<PreviewFollowsTest&>(t).clickOn(IDC_AUTO_NUMBER);
         },
         "Checking only 'Use current file name' does no renaming!"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        // A fresh form for each case, or the slash from the first would still be refused in the
        // later ones. SetUp does not run again, so the folder has to be typed anew.
        restart();
        type(IDC_FOLDER, QString::fromStdString(folder.path()));
        PreviewWindow* preview = openWithF2();
        ASSERT_NE(preview, nullptr);
        // Rows must show first, so that the refusal below is known to come from the change.
        ASSERT_EQ(shown(preview).size(), 3u);
        r.change(*this);
        waitUntilCurrent(preview);
        EXPECT_EQ(shown(preview), std::vector<std::string>{"refused: " + r.line});
    }
    // No box: the preview only says so.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PreviewTest, FollowingTheFormChangesNoFieldNoInterlockAndNoFocus) {
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    type(IDC_PREFIX, "Trip");
    waitUntilCurrent(preview);
    const std::string before = formState();
    // These are kept in the dialog's members, which formState does not read, so they are compared
    // separately.
    const CString strPrefix = dlg->m_strPrefix;
    const int nNextNumber = dlg->m_nNextNumber;
    const int nNumberLimit = dlg->m_nNumberLimit;
    const CString strDotted = dlg->m_strNewExtDotted;
    // Makes the preview do its whole work again with no change to the form, so any difference
    // found afterwards comes from the preview itself.
    preview->relist();
    waitUntilCurrent(preview);
    EXPECT_EQ(formState(), before);
    EXPECT_EQ(dlg->m_strPrefix, strPrefix);
    EXPECT_EQ(dlg->m_nNextNumber, nNextNumber);
    EXPECT_EQ(dlg->m_nNumberLimit, nNumberLimit);
    EXPECT_EQ(dlg->m_strNewExtDotted, strDotted);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(PreviewTest, ManyChangesInARowGiveOneRecomputation) {
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    // Taken after the opening has settled, so the first computation is not counted.
    const int nBefore = preview->recomputations();
    QLineEdit* prefix = edit(IDC_PREFIX);
    prefix->setFocus();
    // Keys sent one after the other without the event loop in between, as fast typing comes.
    for (const char* key : {"H", "o", "l", "i", "d", "a", "y"}) {
        prefix->insert(QString::fromUtf8(key));
    }
    click(IDC_NAME_UPPER); // not enabled: the current name is not used
    click(IDC_EXT_UPPER);
    waitUntilCurrent(preview);
    // Seven letters and the extension box make eight effective changes, yet the count rises by
    // one.
    EXPECT_EQ(preview->recomputations(), nBefore + 1);
    EXPECT_EQ(shown(preview),
              (std::vector<std::string>{"a.jpg > Holiday1.JPG", "b.JPG > Holiday2.JPG",
                                        "c.png > Holiday3.PNG"}));
}

TEST_F(PreviewTest, F5InThePreviewReadsTheFolderAgain) {
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    // Written after the folder was listed, so the preview cannot know of it until it reads again.
    folder.write("f.bmp");
    // Without F5 a change of the options plays on the listing as it was read.
    type(IDC_PREFIX, "P");
    waitUntilCurrent(preview);
    EXPECT_EQ(shown(preview).size(), 3u);
    EXPECT_EQ(preview->listings(), 1);
    // Sent to the table inside the preview, not to the form.
    QTest::keyClick(preview->view(), Qt::Key_F5);
    waitUntilCurrent(preview);
    EXPECT_EQ(preview->listings(), 2);
    EXPECT_EQ(shown(preview), (std::vector<std::string>{"a.jpg > P1.jpg", "b.JPG > P2.JPG",
                                                        "c.png > P3.png", "f.bmp > P4.bmp"}));
}

TEST_F(PreviewTest, RowsKeepTheScrolledPlaceAndTheSelectedFile) {
    TempFolder many;
    for (int i = 0; i < 300; ++i) {
        many.write("f" + std::to_string(i) + ".jpg");
    }
    type(IDC_FOLDER, QString::fromStdString(many.path()));
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    QTableView* view = preview->view();
    ASSERT_EQ(preview->model()->rowCount(), 300);
    // Looked up by name, because a file's place in the view depends on the sort order.
    const int nRow = preview->model()->viewRowOf(CString("f150.jpg"));
    view->selectRow(nRow);
    // Set after the selection, since selecting a row can itself scroll the view.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    const int nScrolled = view->verticalScrollBar()->value();
    // A view that was never scrolled would make the comparison below pass without proving
    // anything.
    ASSERT_GT(nScrolled, 0);
    type(IDC_PREFIX, "New");
    waitUntilCurrent(preview);
    EXPECT_EQ(view->verticalScrollBar()->value(), nScrolled);
    const QModelIndexList selected = view->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    // The selection is checked by file name, not by row number, as it must follow the file.
    EXPECT_EQ(selected.first().data().toString(), "f150.jpg");
    // Shows that the rows really were replaced; on the old rows the checks above would pass
    // trivially.
    EXPECT_EQ(selected.first().siblingAtColumn(1).data().toString().left(3), "New");
}

} // namespace

namespace {

// Esc in the preview puts it away, and the dialog goes on.
TEST_F(PreviewTest, EscClosesThePreview) {
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    preview->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    preview->view()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(preview->view(), Qt::Key_Escape);
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(dlg->GetEndResult(), -1);
    // F2 brings it back.
    EXPECT_EQ(openWithF2(), preview);
    EXPECT_TRUE(preview->isVisible());
}

// Where the run would refuse, its words stand right under the introduction, at the top of the
// window, and not at its bottom.
TEST_F(PreviewTest, TheRefusalLineStandsAtTheTop) {
    click(IDC_ALL_FILES);
    TempFolder empty;
    type(IDC_FOLDER, QString::fromStdString(empty.path()));
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    waitUntilCurrent(preview);
    QLabel* line = preview->refusalLine();
    ASSERT_TRUE(line->isVisible());
    ASSERT_FALSE(line->text().isEmpty());
    // Laid out as shown: in the upper part, under the introduction.
    preview->layout()->activate();
    EXPECT_LT(line->geometry().bottom(), preview->height() / 3)
        << line->geometry().y() << " of " << preview->height();
}

} // namespace

namespace {

// The journals' tokens are read under the lock of the runs, as the run reads them: a mark of a
// journaled run is left out of the rows. Where another window holds the lock, the rows are a
// guess, and a note above them says so until the folder is read again without it.
TEST_F(PreviewTest, TheJournalsTokensAreReadUnderTheLockOrTheRowsSayTheyMayChange) {
    // A journaled run, then a mark of its run in the folder.
    TempFolder ran;
    ran.write("r.jpg");
    type(IDC_FOLDER, QString::fromStdString(ran.path()));
    click(IDC_ALL_FILES);
    boxGuard.setAnswer(tolvane::test::AnswerYesOrOk);
    click(IDC_RENAME);
    boxGuard.setAnswer(tolvane::test::AnswerNoOrOk);
    const std::vector<tolvane::journal::JournalEntry> journals = tolvane::journal::ListJournals();
    ASSERT_EQ(journals.size(), 1u);
    folder.write(tolvane::MakeTemporaryName("z.jpg", journals[0].token, 1));
    type(IDC_FOLDER, QString::fromStdString(folder.path()));
    type(IDC_PREFIX, "P_");

    const struct {
        const char* name;
        bool bLockTaken; // by another window while the folder is read
        bool bNote;
    } rows[] = {
        {"the lock free", false, false},
        {"the lock another window's", true, true},
        {"free again, the folder read again", false, false},
    };
    PreviewWindow* preview = openWithF2();
    ASSERT_NE(preview, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<tolvane::journal::RunLock> other;
        if (row.bLockTaken) {
            other.emplace();
            ASSERT_TRUE(other->IsHeld());
        }
        QTest::keyClick(preview, Qt::Key_F5);
        waitUntilCurrent(preview);
        EXPECT_EQ(preview->noteLine()->isVisible(), row.bNote);
        if (row.bNote) {
            EXPECT_EQ(preview->noteLine()->text().toStdString(), tolvane::kPreviewBusyNote);
        }
        const std::vector<std::string> names = shown(preview);
        ASSERT_FALSE(names.empty());
        for (const std::string& line : names) {
            EXPECT_EQ(line.find(".tolvane-"), std::string::npos) << line;
        }
    }
}

} // namespace
