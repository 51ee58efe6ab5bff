/*
 * Routes a message box to the installed handler, or else to the window layer, while scope objects
 * set and restore the one shared pointer to the details on offer.
 */
#include "platform/MessageBox.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
std::function<int(const CString&, unsigned)>& Handler() {
    static std::function<int(const CString&, unsigned)> handler;
    return handler;
}

// Borrowed, not owned: the details must outlive the scope object that offers them.
const tolvane::MessageBoxDetails* g_pDetails = nullptr;

} // namespace

namespace tolvane {

ScopedMessageBoxDetails::ScopedMessageBoxDetails(const MessageBoxDetails* pDetails)
    : m_pPrevious(g_pDetails) {
    g_pDetails = pDetails;
}

ScopedMessageBoxDetails::~ScopedMessageBoxDetails() {
    // Nested scopes must end in reverse order, or a stale pointer comes back.
    g_pDetails = m_pPrevious;
}

const MessageBoxDetails* OfferedMessageBoxDetails() {
    return g_pDetails;
}

} // namespace tolvane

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
    // Only the last extension is cut: "a.b.bin" gives "a.b".
    return CString::FromQString(QFileInfo(path).completeBaseName());
}

int AfxMessageBox(const char* text, UINT type, UINT /*helpId*/) {
    CString strText(text);
    if (Handler()) {
        return Handler()(strText, type);
    }
    return tolvane::ShowMessageBoxWindow(strText, type);
}
