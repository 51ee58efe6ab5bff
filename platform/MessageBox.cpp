#include "platform/MessageBox.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
std::function<int(const CString&, unsigned)>& Handler() {
    static std::function<int(const CString&, unsigned)> handler;
    return handler;
}
} // namespace

void SetMessageBoxHandler(std::function<int(const CString& text, unsigned type)> handler) {
    Handler() = std::move(handler);
}

CString AfxGetAppName() {
    // The program gives itself no name: its boxes carry the file name it was started as.
    QString path =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (path.isEmpty()) {
        return CString("tolvane");
    }
    return CString::FromQString(QFileInfo(path).completeBaseName());
}

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
    CString strText(text);
    if (Handler()) {
        return Handler()(strText, type);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(AfxGetAppName().ToQString());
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
