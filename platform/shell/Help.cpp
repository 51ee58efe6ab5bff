#include "platform/shell/Help.h"

#include "platform/MessageBox.h"
#include "platform/shell/HelpPlacement.h"
#include "platform/shell/HelpText.h"
#include "platform/shell/help/HelpIndex.h"
#include "platform/window/Accessibility.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include <map>

namespace {

struct HelpFile {
    QString path;   // of the index
    QString folder; // its pages are beside it
    tolvane::HelpIndex index;
};

bool ReadHelpFile(const QString& path, HelpFile& file) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    file.path = path;
    file.folder = QFileInfo(path).path();
    const QByteArray text = in.readAll();
    file.index = tolvane::ReadHelpIndex(std::string_view(text.constData(), text.size()));
    return true;
}

QUrl PageUrl(const HelpFile& file, const QString& page) {
    QString path = file.folder + "/" + page;
    if (path.startsWith(':')) {
        return QUrl("qrc" + path);
    }
    return QUrl::fromLocalFile(path);
}

// One viewer window: the pages of a help file, with the way back to where the reader was and
// to the contents.
class HelpWindow : public QWidget {
public:
    explicit HelpWindow(const QString& name) : QWidget(nullptr, Qt::Window) {
        tolvane::InstallAccessibleInterfaces();
        setObjectName(name);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* contents = new QPushButton(QCoreApplication::translate("Help", "&Contents"), this);
        m_back = new QPushButton(QCoreApplication::translate("Help", "&Back"), this);
        m_forward = new QPushButton(QCoreApplication::translate("Help", "&Forward"), this);
        auto* close = new QPushButton(QCoreApplication::translate("Help", "C&lose"), this);
        m_browser = new QTextBrowser(this);
        // Before anything asks a screen reader's account of it, which is then kept.
        tolvane::ReadAsDocument(m_browser);
        m_browser->setAccessibleName(QCoreApplication::translate("Help", "Help topic"));
        m_browser->setOpenLinks(true);
        m_browser->setOpenExternalLinks(false);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(m_back);
        buttons->addWidget(m_forward);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser, 1);
        m_back->setEnabled(false);
        m_forward->setEnabled(false);
        connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
        connect(m_back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(m_forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(contents, &QPushButton::clicked, this, [this] {
            if (!m_contents.isEmpty()) {
                m_browser->setSource(m_contents);
            }
        });
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        // As help viewers do: Esc closes the window, and the window bears the page's title.
        connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
                &QWidget::close);
        connect(m_browser, &QTextBrowser::sourceChanged, this, &HelpWindow::showPageTitle);
    }

    void showPage(const HelpFile& file, const QString& page, const QWidget* caller) {
        const tolvane::HelpWindowDefinition look =
            tolvane::LookOfHelpWindow(file.index, objectName().toStdString());
        const QString caption = QString::fromStdString(look.caption);
        const QSize size = look.width > 0 ? QSize(look.width, look.height) : QSize(520, 600);
        if (!isVisible()) {
            resize(size);
            tolvane::PlaceWithinScreenOf(this, caller);
        }
        m_caption = caption;
        const QString contents = QString::fromStdString(file.index.contents);
        m_contents = contents.isEmpty() ? QUrl() : PageUrl(file, contents);
        m_browser->setSource(PageUrl(file, page));
        showPageTitle();
        show();
        raise();
        activateWindow();
    }

    QString page() const { return m_browser->source().fileName(); }

private:
    // The page's own title, or the window's caption for a page without one.
    void showPageTitle() {
        const QString title = m_browser->documentTitle().trimmed();
        setWindowTitle(title.isEmpty() ? m_caption : title);
    }

    QString m_caption;
    QTextBrowser* m_browser;
    QPushButton* m_back;
    QPushButton* m_forward;
    QUrl m_contents;
};

std::map<QString, QPointer<HelpWindow>>& Windows() {
    static std::map<QString, QPointer<HelpWindow>> windows;
    return windows;
}

std::function<void(const CString&, UINT, DWORD_PTR)>& Handler() {
    static std::function<void(const CString&, UINT, DWORD_PTR)> handler;
    return handler;
}

void QuitViewer() {
    auto windows = std::move(Windows());
    Windows().clear();
    for (auto& [name, window] : windows) {
        delete window.data();
    }
}

// The page of the topic asked for: the contents page unless a context is asked for, which a
// file without that topic answers with a message box and its contents page.
QString TopicPage(const HelpFile& file, const QString& fileName, UINT uCommand, DWORD_PTR dwData) {
    const tolvane::HelpTopic topic = tolvane::TopicOfHelpCall(file.index, uCommand, dwData);
    if (!topic.known) {
        CString strMessage;
        strMessage.Format("The help file %s has no topic for context %lu.",
                          CString::FromQString(fileName).GetString(),
                          static_cast<unsigned long>(dwData));
        AfxMessageBox(strMessage, MB_OK);
    }
    return QString::fromStdString(topic.page);
}

BOOL ShowTopic(const QString& fileName, const QString& windowName, UINT uCommand, DWORD_PTR dwData,
               HWND hWndMain) {
    CString strPath =
        tolvane::FindHelpFile(CString::FromQString(fileName), tolvane::GetHelpSearchPath());
    HelpFile file;
    if (strPath.IsEmpty() || !ReadHelpFile(strPath.ToQString(), file)) {
        CString strMessage = "Cannot find the help file " + CString::FromQString(fileName) + ".";
        AfxMessageBox(strMessage, MB_OK);
        return FALSE;
    }
    QString page = TopicPage(file, fileName, uCommand, dwData);
    if (page.isEmpty()) {
        return FALSE;
    }
    QString name = windowName.isEmpty() ? QStringLiteral("main") : windowName;
    QPointer<HelpWindow>& window = Windows()[name.toLower()];
    if (!window) {
        window = new HelpWindow(name);
    }
    window->showPage(file, page, hWndMain);
    return TRUE;
}

} // namespace

namespace tolvane {

void SetHelpHandler(
    std::function<void(const CString& file, UINT command, DWORD_PTR data)> handler) {
    Handler() = std::move(handler);
}

std::vector<CString> GetHelpSearchPath() {
    std::vector<CString> path;
    if (QCoreApplication::instance()) {
        QString programFolder = QCoreApplication::applicationDirPath();
        path.push_back(CString::FromQString(programFolder));
        // An installed program finds its data beside its bin folder wherever it was put.
        path.push_back(
            CString::FromQString(QDir::cleanPath(programFolder + "/../share/tolvane/help")));
    }
    path.push_back(CString(TOLVANE_INSTALL_DATA_DIR "/help"));
    // The topics the application built into itself, once it has handed them over at start-up.
    path.push_back(CString(":/help"));
    return path;
}

CString FindHelpFile(const CString& strFile, const std::vector<CString>& searchPath) {
    QString name = strFile.ToQString();
    if (name.isEmpty()) {
        return CString();
    }
    if (name.contains('/')) {
        return QFileInfo(name).isFile() ? strFile : CString();
    }
    for (const CString& strFolder : searchPath) {
        QDir folder(strFolder.ToQString());
        if (!folder.exists()) {
            continue;
        }
        if (QFileInfo(folder.filePath(name)).isFile()) {
            return CString::FromQString(folder.filePath(name));
        }
        const QStringList entries = folder.entryList(QDir::Files);
        for (const QString& entry : entries) {
            if (entry.compare(name, Qt::CaseInsensitive) == 0) {
                return CString::FromQString(folder.filePath(entry));
            }
        }
    }
    return CString();
}

HWND GetHelpWindow(const char* pszWindow) {
    auto it = Windows().find(QString::fromUtf8(pszWindow ? pszWindow : "").toLower());
    if (it == Windows().end() || !it->second) {
        return nullptr;
    }
    return it->second.data();
}

CString GetHelpWindowPage(const char* pszWindow) {
    auto it = Windows().find(QString::fromUtf8(pszWindow ? pszWindow : "").toLower());
    if (it == Windows().end() || !it->second) {
        return CString();
    }
    return CString::FromQString(it->second->page());
}

} // namespace tolvane

namespace {

// The help engine's answer to WinHelpA, which it registers with the seam (platform/WinHelp.h).
BOOL AnswerHelpCall(HWND hWndMain, const char* pszHelp, UINT uCommand, DWORD_PTR dwData) {
    if (Handler()) {
        Handler()(CString(pszHelp), uCommand, dwData);
        return TRUE;
    }
    if (uCommand == HELP_QUIT) {
        // The program no longer needs help: every viewer window it opened goes.
        QuitViewer();
        return TRUE;
    }
    if (!tolvane::ShowsHelpPage(uCommand)) {
        return FALSE;
    }
    const tolvane::HelpFileName name = tolvane::SplitHelpFileName(pszHelp ? pszHelp : "");
    const QString help = QString::fromStdString(name.file);
    const QString window = QString::fromStdString(name.window);
    return ShowTopic(help, window, uCommand, dwData, hWndMain);
}

} // namespace

namespace tolvane {

void UseHelpViewer() {
    SetHelpViewer(AnswerHelpCall);
}

} // namespace tolvane
