/*
 * Drives real Qt windows from a test. TakesClick sends a press through the native window and
 * counts whether it arrives at the widget. RealBoxes filters the application's events for message
 * boxes being shown, then, from a timer that runs in the box's own event loop, records the box,
 * calls the test's hook and presses a button, which lets the blocked caller go on.
 */
#include "support/RealWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace tolvane::test {

namespace {

class PressCounter : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            ++presses;
        }
        // The event is only counted, and still goes on to the widget.
        return false;
    }
};

} // namespace

bool TakesClick(QWidget* target) {
    // windowHandle is null until the native window has been created.
    if (!target || !target->window()->windowHandle()) {
        return false;
    }
    PressCounter counter;
    target->installEventFilter(&counter);
    QWidget* window = target->window();
    // The press is given in window coordinates: a 100x20 widget at (10, 30) has its centre at (49,
    // 9), so the press lands at (59, 39).
    const QPoint where = target->mapTo(window, target->rect().center());
    QTest::mousePress(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
    QTest::mouseRelease(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, where);
    target->removeEventFilter(&counter);
    return counter.presses > 0;
}

RealBoxes::RealBoxes(std::vector<QMessageBox::StandardButton> answers,
                     std::function<void(QMessageBox&)> inside)
    : m_answers(std::move(answers)), m_inside(std::move(inside)) {
    // A filter on the application sees the events of objects it has no pointer to, so boxes need
    // not be known beforehand.
    qApp->installEventFilter(this);
}

RealBoxes::~RealBoxes() {
    qApp->removeEventFilter(this);
}

bool RealBoxes::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            // Once the box has laid itself out and its modal loop runs.
            QPointer<QMessageBox> guard(box);
            // With the box as context, the timer is dropped if the box is destroyed first. The
            // RealBoxes object must still live when it fires.
            QTimer::singleShot(0, box, [this, guard] {
                if (guard) {
                    answer(guard);
                }
            });
        }
    }
    return false;
}

void RealBoxes::answer(QMessageBox* box) {
    // The object name Qt gives the label with the main text; without it the label's fields keep
    // their defaults.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    SeenBox seen{box->text().toStdString(),
                 label ? label->text().toStdString() : std::string(),
                 label ? label->textFormat() : Qt::AutoText,
                 box->parentWidget(),
                 box->windowModality(),
                 false,
                 0};
    if (label) {
        // The label lies inside the box, and its text, laid out at the label's width, needs no
        // more room than the label has.
        seen.textInsideBox = box->rect().contains(label->geometry()) &&
                             label->heightForWidth(label->width()) <= label->height();
        // Whole lines only: a height of 50 at a font height of 16 gives 3.
        seen.lines = label->heightForWidth(label->width()) / label->fontMetrics().height();
    }
    m_seen.push_back(seen);
    if (m_inside) {
        m_inside(*box);
    }
    QAbstractButton* button = box->escapeButton();
    // The order of m_answers decides, not that of the buttons: with {Yes, Ok}, a box offering Ok
    // and Cancel gets Ok.
    for (QMessageBox::StandardButton answer : m_answers) {
        if (QAbstractButton* given = box->button(answer)) {
            button = given;
            break;
        }
    }
    if (button) {
        button->click();
    } else {
        // With no button to press, the box must still be closed, or its modal loop would not end.
        box->reject();
    }
}

} // namespace tolvane::test
