#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

CString AfxGetAppName() {
    // The program gives itself no name: its boxes carry the file name it was started as.
    QString path =
        QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (path.isEmpty()) {
        return CString("tolvane");
    }
    return CString::FromQString(QFileInfo(path).completeBaseName());
}
