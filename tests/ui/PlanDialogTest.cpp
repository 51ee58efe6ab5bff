// The confirmation's details on screen: the real box, offscreen, keeps its text, Yes and No,
// and gains "Show Details...", which opens the list of every file and its new name over the
// box without answering it; the list sorts by a column, finds a name typed, and copies as text.
#include "FormFixture.h"

#include "ui/PlanDialog.h"

#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <set>

using tolvane::test::TempFolder;

namespace {

QStringList Column(const QAbstractItemModel* pModel, int nColumn) {
    QStringList cells;
    for (int row = 0; row < pModel->rowCount(); ++row) {
        cells << pModel->index(row, nColumn).data().toString();
    }
    return cells;
}

QPushButton* ButtonOf(QWidget* pWindow, const QString& text) {
    for (auto* pButton : pWindow->findChildren<QPushButton*>()) {
        if (pButton->text().remove('&') == text) {
            return pButton;
        }
    }
    return nullptr;
}

// Calls look with each modal window that comes up, until it returns true for the last one.
class ModalWatcher {
public:
    explicit ModalWatcher(std::function<bool(QWidget*)> look) : m_look(std::move(look)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* pModal = QApplication::activeModalWidget();
            if (!pModal || m_busy.count(pModal) != 0 || m_bDone) {
                return;
            }
            m_busy.insert(pModal);
            // From a timer of its own: a timer does not fire again while its own call runs,
            // and a look may open a window that needs looking at.
            QTimer::singleShot(0, [this, pModal] {
                m_bDone = m_look(pModal); // comes back when the windows it opened are closed
                m_busy.erase(pModal);
            });
        });
        m_timer.start(5);
    }

private:
    std::function<bool(QWidget*)> m_look;
    QTimer m_timer;
    std::set<QWidget*> m_busy; // windows being looked at, one inside the other
    bool m_bDone = false;
};

class PlanDialogTest : public tolvane::test::FormTest {
protected:
    void fillForTrip(const std::string& folder) {
        type(IDC_FOLDER, QString::fromStdString(folder));
        type(IDC_PREFIX, "Trip");
        click(IDC_ALL_FILES);
    }
};

TEST_F(PlanDialogTest, RealBoxShowsDetailsAndKeepsItsAnswers) {
    TempFolder folder;
    for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "Trip2.JPG"}) {
        folder.write(name);
    }
    // A folder holds the name Trip2.JPG wants; IMG_2.JPG gets Trip2.JPG once it has gone.
    folder.mkdir("Trip3.JPG");
    fillForTrip(folder.path());
    SetMessageBoxHandler({}); // the real box

    QString boxText;
    QStringList boxButtons;
    bool bYesIsDefault = false;
    QStringList oldNames, newNames, notes;
    QStringList sortedByNew, sortedBack;
    QString allCopied, oneCopied, introText;
    Qt::TextFormat introFormat = Qt::AutoText;
    int nFound = -1;
    bool bBoxStillOpen = false;
    bool bDetailsOpened = false;
    bool bNothingSelected = false;

    ModalWatcher watcher([&](QWidget* pModal) {
        if (auto* pDetails = qobject_cast<tolvane::PlanDialog*>(pModal)) {
            bDetailsOpened = true;
            bNothingSelected = pDetails->view()->selectionModel()->selectedRows().isEmpty();
            const QAbstractItemModel* pModel = pDetails->view()->model();
            oldNames = Column(pModel, 0);
            newNames = Column(pModel, 1);
            notes = Column(pModel, 2);
            for (auto* pLabel : pDetails->findChildren<QLabel*>()) {
                introText = pLabel->text();
                introFormat = pLabel->textFormat();
            }
            // Sorting by a heading, and back by the other.
            pDetails->view()->horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
            sortedByNew = Column(pModel, 1);
            pDetails->view()->sortByColumn(0, Qt::AscendingOrder);
            sortedBack = Column(pModel, 0);
            // Typing the start of a name finds it.
            pDetails->view()->setFocus();
            pDetails->view()->setCurrentIndex(pModel->index(0, 1));
            QTest::keyClicks(pDetails->view(), "Trip3");
            nFound = pDetails->view()->currentIndex().row();
            // Copied as text: everything with the button, the rows selected with Ctrl+C.
            QTest::mouseClick(ButtonOf(pDetails, "Copy All"), Qt::LeftButton);
            allCopied = QApplication::clipboard()->text();
            pDetails->view()->selectRow(2);
            QTest::keySequence(pDetails->view(), QKeySequence::Copy);
            oneCopied = QApplication::clipboard()->text();
            QTest::mouseClick(ButtonOf(pDetails, "Close"), Qt::LeftButton);
            return false;
        }
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (!pBox) {
            return false;
        }
        if (!bDetailsOpened) {
            boxText = pBox->text();
            for (auto* pButton : pBox->buttons()) {
                boxButtons << pButton->text().remove('&');
            }
            bYesIsDefault = pBox->defaultButton() == pBox->button(QMessageBox::Yes);
            QPushButton* pShow = ButtonOf(pBox, "Show Details...");
            EXPECT_NE(pShow, nullptr);
            if (pShow) {
                QTest::mouseClick(pShow, Qt::LeftButton); // returns when the details close
            }
            bBoxStillOpen = pBox->isVisible();
        }
        QTest::mouseClick(pBox->button(QMessageBox::No), Qt::LeftButton);
        return true;
    });
    click(IDC_RENAME);

    EXPECT_EQ(boxText.toStdString(), "Total files to rename: 3    Folder: " + folder.path() +
                                         "     New name format: Trip + 1\n       Begin renaming?");
    boxButtons.sort();
    EXPECT_EQ(boxButtons, QStringList({"No", "Show Details...", "Yes"}));
    EXPECT_TRUE(bYesIsDefault);
    EXPECT_TRUE(bDetailsOpened);
    EXPECT_TRUE(bNothingSelected) << "Ctrl+C copies what the user selected, nothing else";
    EXPECT_TRUE(bBoxStillOpen) << "the details button must not answer the box";
    // In the order the run renames them.
    EXPECT_EQ(oldNames, QStringList({"IMG_1.JPG", "Trip2.JPG", "IMG_2.JPG"}));
    EXPECT_EQ(newNames, QStringList({"Trip1.JPG", "Trip3 (2).JPG", "Trip2.JPG"}));
    EXPECT_EQ(notes, QStringList({"", "The name is taken", ""}));
    EXPECT_EQ(introFormat, Qt::PlainText);
    EXPECT_FALSE(introText.isEmpty());
    EXPECT_EQ(sortedByNew, QStringList({"Trip3 (2).JPG", "Trip2.JPG", "Trip1.JPG"}));
    EXPECT_EQ(sortedBack, QStringList({"IMG_1.JPG", "IMG_2.JPG", "Trip2.JPG"}));
    EXPECT_EQ(nFound, 2);
    // Each row whole, its note too.
    EXPECT_EQ(allCopied, "IMG_1.JPG\tTrip1.JPG\t\nIMG_2.JPG\tTrip2.JPG\t\n"
                         "Trip2.JPG\tTrip3 (2).JPG\tThe name is taken\n");
    EXPECT_EQ(oneCopied, "Trip2.JPG\tTrip3 (2).JPG\tThe name is taken\n");
    // No: nothing renamed.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"IMG_1.JPG", "IMG_2.JPG", "Trip2.JPG", "Trip3.JPG"}));
}

TEST_F(PlanDialogTest, YesAfterTheDetailsRenamesAsListed) {
    TempFolder folder;
    for (const char* name : {"IMG_1.JPG", "IMG_2.JPG", "Trip2.JPG"}) {
        folder.write(name);
    }
    fillForTrip(folder.path());
    SetMessageBoxHandler({});
    QStringList listed;
    ModalWatcher watcher([&](QWidget* pModal) {
        if (auto* pDetails = qobject_cast<tolvane::PlanDialog*>(pModal)) {
            listed = Column(pDetails->view()->model(), 1);
            pDetails->reject();
            return false;
        }
        auto* pBox = qobject_cast<QMessageBox*>(pModal);
        if (!pBox) {
            return false;
        }
        if (listed.isEmpty()) {
            QTest::mouseClick(ButtonOf(pBox, "Show Details..."), Qt::LeftButton);
        }
        QTest::mouseClick(pBox->button(QMessageBox::Yes), Qt::LeftButton);
        return true;
    });
    click(IDC_RENAME);
    QStringList names;
    for (const std::string& name : folder.names()) {
        names << QString::fromStdString(name);
    }
    listed.sort();
    EXPECT_EQ(names, listed);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SystemEnd"}));
}

TEST_F(PlanDialogTest, ModelShowsManyRowsWithoutMeasuringThem) {
    // A plan of many rows: the view is given fixed row heights, so that it neither asks for
    // every row's size nor grows with the count; the model answers rows it is asked for.
    tolvane::RenamePlan plan;
    plan.bRead = true;
    for (int i = 0; i < 100000; ++i) {
        plan.rows.push_back({CString("IMG_" + std::to_string(i) + ".JPG"),
                             CString("Trip" + std::to_string(i) + ".JPG"),
                             i % 3 == 0 ? tolvane::PlanMark::Taken : tolvane::PlanMark::None});
    }
    // Renaming order is not name order here: the list must open in renaming order.
    std::swap(plan.rows.front(), plan.rows.back());
    tolvane::PlanDialog dialog(plan, dlg->GetSafeHwnd());
    dialog.show();
    QTableView* pView = dialog.view();
    EXPECT_EQ(pView->model()->rowCount(), 100000);
    EXPECT_EQ(pView->model()->index(0, 0).data().toString(), "IMG_99999.JPG");
    EXPECT_EQ(pView->model()->index(99999, 0).data().toString(), "IMG_0.JPG");
    std::swap(plan.rows.front(), plan.rows.back());
    EXPECT_EQ(pView->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(pView->model()->index(99999, 1).data().toString(), "Trip99999.JPG");
    EXPECT_EQ(pView->model()->index(99999, 2).data().toString(), "The name is taken");
    pView->sortByColumn(1, Qt::AscendingOrder);
    // The program's order of names: Trip2 before Trip10.
    EXPECT_EQ(pView->model()->index(0, 1).data().toString(), "Trip0.JPG");
    EXPECT_EQ(pView->model()->index(2, 1).data().toString(), "Trip2.JPG");
    EXPECT_EQ(pView->model()->index(99999, 1).data().toString(), "Trip99999.JPG");
    dialog.reject();
}

// Tab leaves the table for the buttons and comes back to it, the current cell where it was:
// the arrow keys move in the table, Tab from control to control.
TEST_F(PlanDialogTest, TabGoesFromTheTableToTheButtonsAndBack) {
    tolvane::RenamePlan plan;
    plan.bRead = true;
    for (const char* name : {"a.txt", "b.txt"}) {
        plan.rows.push_back(
            {CString(name), CString(std::string("x") + name), tolvane::PlanMark::None});
    }
    tolvane::PlanDialog details(plan, dlg->GetSafeHwnd());
    QStringList forward, backward;
    bool bBackAtTheTable = false;
    bool bCurrentKept = false;
    QString copied;
    // As the box shows it: modal. The keys go to the control with the window's focus.
    QTimer::singleShot(0, [&] {
        QTableView* view = details.view();
        view->setFocus(Qt::TabFocusReason);
        const QModelIndex current = view->currentIndex();
        const auto round = [&](Qt::KeyboardModifiers modifiers) {
            QStringList visited;
            for (int i = 0; i < 6; ++i) {
                QTest::keyClick(details.focusWidget(), Qt::Key_Tab, modifiers);
                QWidget* focus = details.focusWidget();
                if (focus == view) {
                    break;
                }
                auto* button = qobject_cast<QPushButton*>(focus);
                visited << (button ? button->text().remove('&') : QStringLiteral("(other)"));
            }
            return visited;
        };
        forward = round(Qt::NoModifier);
        backward = round(Qt::ShiftModifier);
        bBackAtTheTable = details.focusWidget() == view;
        bCurrentKept = view->currentIndex() == current;
        // From Copy All, the space bar copies every row with its note.
        QPushButton* copy = ButtonOf(&details, "Copy All");
        copy->setFocus(Qt::TabFocusReason);
        QApplication::clipboard()->clear();
        QTest::keyClick(copy, Qt::Key_Space);
        copied = QApplication::clipboard()->text();
        details.reject();
    });
    details.exec();
    QStringList sorted = forward;
    sorted.sort();
    EXPECT_EQ(sorted, QStringList({"Close", "Copy All"}));
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(backward, forward);
    EXPECT_TRUE(bBackAtTheTable);
    EXPECT_TRUE(bCurrentKept);
    EXPECT_EQ(copied, "a.txt\txa.txt\t\nb.txt\txb.txt\t\n");
}

} // namespace

namespace {

// Copy All and Ctrl+C write each name as the table shows it: a byte that is not part of UTF-8 is
// the replacement character, as on the screen, and every other character is itself.
TEST(PlanCopy, NamesAreCopiedAsTheScreenShowsThem) {
    const struct {
        const char* name;
        const char* bytes;
        QString shown;
    } rows[] = {
        {"a byte that is not UTF-8", "bad\xff.jpg", QString::fromUtf8("bad\xEF\xBF\xBD.jpg")},
        {"a lead byte without its follower", "\xc3\x28x", QString::fromUtf8("\xEF\xBF\xBD(x")},
        {"UTF-8 of every length", "\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7.jpg",
         QString::fromUtf8("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xb7.jpg")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        tolvane::RenamePlan plan;
        plan.bRead = true;
        plan.rows.push_back({row.bytes, row.bytes, tolvane::PlanMark::Same});
        tolvane::PlanModel model(plan);
        const QString expected = row.shown + '\t' + row.shown + '\t' +
                                 QString::fromUtf8(tolvane::PlanMarkText(tolvane::PlanMark::Same)) +
                                 '\n';
        EXPECT_EQ(model.copyTextOfAll(), expected);
        EXPECT_EQ(model.copyTextOfAll().toUtf8(), expected.toUtf8());
        EXPECT_FALSE(model.copyTextOfAll().contains('?'));
    }
}

} // namespace
