// The message box on the screen, as AfxMessageBox shows it when no handler answers it
// (platform/MessageBox.h): a Qt box with the program's name for its title, owned by the window
// it blocks.
#include "platform/window/QtMessageBox.h"

#include "platform/MessageBox.h"
#include "platform/Sound.h"
#include "platform/window/WinApp.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace tolvane {

namespace {

// A box belongs to the main dialog, or to the window of the main dialog's own that is open
// over it (the About box), and blocks only that window: the help viewer and an unowned folder
// picker stay usable. Without a main dialog on the screen, the active window owns it.
QWidget* BoxOwner() {
    CWnd* pMain = AfxGetApp()->m_pMainWnd;
    QWidget* main = pMain && pMain->GetSafeHwnd() ? pMain->GetSafeHwnd()->window() : nullptr;
    if (!main || !main->isVisible()) {
        return QApplication::activeWindow();
    }
    QWidget* modal = QApplication::activeModalWidget();
    for (QWidget* w = modal; w; w = w->parentWidget()) {
        if (w == main) {
            return modal;
        }
    }
    return main;
}

// The button that opens the details leaves the box open: it is not one of the box's answers.
void AddDetailsButton(QMessageBox& box, const MessageBoxDetails& details) {
    QPushButton* pButton = box.addButton(details.strButton.ToQString(), QMessageBox::ActionRole);
    // The box closes on a click of any of its buttons; this one is taken out of that.
    QObject::disconnect(pButton, &QAbstractButton::clicked, nullptr, nullptr);
    auto show = details.show;
    QObject::connect(pButton, &QAbstractButton::clicked, &box, [show, &box] { show(&box); });
    pButton->setAutoDefault(false);
}

// What a screen reader calls the box's picture: the kind of box it shows.
const struct {
    QMessageBox::Icon icon;
    const char* name;
} kIconNames[] = {
    {QMessageBox::Question, "Question"},
    {QMessageBox::Warning, "Warning"},
    {QMessageBox::Information, "Information"},
};

void NameIcon(QMessageBox& box) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
    for (const auto& entry : kIconNames) {
        if (label && entry.icon == box.icon()) {
            label->setAccessibleName(QString::fromUtf8(entry.name));
        }
    }
}

} // namespace

int ShowMessageBoxWindow(const CString& strText, UINT type) {
    QWidget* owner = BoxOwner();
    QMessageBox box(owner);
    box.setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box.setWindowTitle(AfxGetAppName().ToQString());
    // Exactly the text given: a name that looks like markup is shown as it is, blanks and
    // line breaks included. A long path wraps inside the box.
    box.setTextFormat(Qt::PlainText);
    box.setText(strText.ToQString());
    box.setIcon(type == MB_YESNO ? QMessageBox::Question : QMessageBox::Warning);
    switch (type) {
    case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    default:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    }
    NameIcon(box);
    const MessageBoxDetails* pDetails = OfferedMessageBoxDetails();
    if (pDetails && pDetails->show) {
        AddDetailsButton(box, *pDetails);
    }
    // The wait cursor of a run must not hide the pointer over the box the user must answer.
    bool restoreCursor = QApplication::overrideCursor() != nullptr;
    if (restoreCursor) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    int answer = box.exec();
    if (restoreCursor) {
        QApplication::restoreOverrideCursor();
    }
    switch (answer) {
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void UseWindowBoxes() {
    SetMessageBoxWindow(ShowMessageBoxWindow);
    SetSoundFallback([] { QApplication::beep(); });
}

} // namespace tolvane
