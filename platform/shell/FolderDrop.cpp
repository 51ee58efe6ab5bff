#include "platform/shell/FolderDrop.h"

#include "platform/files/FolderFromOutside.h"
#include "platform/window/Dialog.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include <utility>

namespace tolvane {

namespace {

// The folder a drag names, or the empty text when it names none.
CString FolderOfDrag(const QMimeData* pData) {
    std::vector<CString> paths;
    for (const QUrl& url : pData->urls()) {
        // Anything but a local file (a web address, a file of a remote share) stays empty and
        // so refuses the drop. Names are the file system's bytes, whatever their encoding.
        paths.push_back(url.isLocalFile()
                            ? CString(QFile::encodeName(url.toLocalFile()).toStdString())
                            : CString());
    }
    return FolderFromDrop(paths);
}

// Only a link or a copy is taken: the dialog only reads the folder's name, and a move accepted
// here could let the file manager think the files went somewhere.
bool TakeAsLinkOrCopy(QDropEvent* pEvent) {
    for (Qt::DropAction action : {Qt::LinkAction, Qt::CopyAction}) {
        if (pEvent->possibleActions() & action) {
            pEvent->setDropAction(action);
            pEvent->accept();
            return true;
        }
    }
    pEvent->ignore();
    return false;
}

class FolderDropFilter : public QObject {
public:
    FolderDropFilter(FolderDropTaker takeFolder, QObject* parent)
        : QObject(parent), m_takeFolder(std::move(takeFolder)) {}

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) {
            return false;
        }
        auto* pDrop = static_cast<QDropEvent*>(event);
        // While a rename runs (its wait cursor is up) the progress bar lets the window system's
        // messages through, drags among them: nothing dropped may change the form under it.
        if (QApplication::overrideCursor()) {
            pDrop->ignore();
            return true;
        }
        // A drag of plain text is not ours: an edit field takes it as text, as always.
        if (!pDrop->mimeData() || !pDrop->mimeData()->hasUrls()) {
            return false;
        }
        CString strFolder = FolderOfDrag(pDrop->mimeData());
        if (strFolder.IsEmpty()) {
            pDrop->ignore();
            return true;
        }
        // Whether the dialog can use the folder is its own question, asked on the drop itself:
        // a folder it cannot use is then refused with its reason, not with a cursor alone.
        if (TakeAsLinkOrCopy(pDrop) && type == QEvent::Drop && !m_takeFolder(strFolder)) {
            pDrop->ignore();
        }
        return true;
    }

private:
    FolderDropTaker m_takeFolder;
};

} // namespace

void AcceptFolderDrops(CDialog* pDialog, FolderDropTaker takeFolder) {
    QWidget* window = pDialog ? pDialog->GetSafeHwnd() : nullptr;
    if (!window || !takeFolder) {
        return;
    }
    window->setAcceptDrops(true);
    // The filter belongs to the window and goes with it.
    auto* filter = new FolderDropFilter(std::move(takeFolder), window);
    window->installEventFilter(filter);
    // The edit fields take drops of their own (text): the filter sees a dragged folder first.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        child->installEventFilter(filter);
    }
}

} // namespace tolvane
