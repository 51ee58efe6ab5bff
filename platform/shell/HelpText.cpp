#include "platform/shell/HelpText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace tolvane {

namespace {

constexpr const char* kObjectName = "helpText";

// One link of the page: where it stands in the text, its words and where it leads.
struct Link {
    int start;
    int end;
    QString words;
    QString href;
};

std::vector<Link> LinksOf(const QTextDocument* pDocument) {
    std::vector<Link> links;
    for (QTextBlock block = pDocument->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor() || format.anchorHref().isEmpty()) {
                continue;
            }
            const int start = fragment.position();
            const int end = start + fragment.length();
            // A link whose words change format runs over several fragments: one link.
            if (!links.empty() && links.back().end == start &&
                links.back().href == format.anchorHref()) {
                links.back().end = end;
                links.back().words += fragment.text();
            } else {
                links.push_back({start, end, fragment.text(), format.anchorHref()});
            }
        }
    }
    return links;
}

class HelpTextAccessible;

// A link of the page, whose action follows it, as a click does.
class LinkAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    LinkAccessible(QTextBrowser* pBrowser, Link link)
        : m_pBrowser(pBrowser), m_link(std::move(link)) {}

    bool isValid() const override { return !m_pBrowser.isNull(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_pBrowser ? m_pBrowser->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(m_pBrowser.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            return m_link.words;
        case QAccessible::Value:
            return m_link.href;
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!m_pBrowser) {
            return {};
        }
        QTextCursor cursor(m_pBrowser->document());
        cursor.setPosition(m_link.start);
        const QRect at = m_pBrowser->cursorRect(cursor);
        QWidget* viewport = m_pBrowser->viewport();
        return QRect(viewport->mapToGlobal(at.topLeft()), at.size());
    }
    QAccessible::Role role() const override { return QAccessible::Link; }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.linked = true;
        s.focusable = true;
        s.readOnly = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override {
        if (name == pressAction() && m_pBrowser) {
            m_pBrowser->setSource(m_pBrowser->source().resolved(QUrl(m_link.href)));
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<QTextBrowser> m_pBrowser;
    Link m_link;
};

// The page: a document, its text read through the text interface and its links as its
// children. The scroll bars and the viewport are the browser's insides, nothing to read.
class HelpTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit HelpTextAccessible(QTextBrowser* pBrowser)
        : QAccessibleWidget(pBrowser, QAccessible::Document) {
        QObject::connect(pBrowser->document(), &QTextDocument::contentsChanged, pBrowser,
                         [this] { m_bStale = true; });
    }
    ~HelpTextAccessible() override { dropLinks(); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.focusable = true;
        return s;
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return browser()->document()->toPlainText();
        }
        return QAccessibleWidget::text(t);
    }
    int childCount() const override { return static_cast<int>(links().size()); }
    QAccessibleInterface* child(int index) const override {
        const auto& ids = links();
        return index >= 0 && index < static_cast<int>(ids.size())
                   ? QAccessible::accessibleInterface(ids[static_cast<size_t>(index)])
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto& ids = links();
        for (size_t i = 0; i < ids.size(); ++i) {
            if (QAccessible::accessibleInterface(ids[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface, on the document and the browser's cursor.
    void selection(int, int* startOffset, int* endOffset) const override {
        const QTextCursor cursor = browser()->textCursor();
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }
    int selectionCount() const override { return browser()->textCursor().hasSelection() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int) override {
        QTextCursor cursor = browser()->textCursor();
        cursor.clearSelection();
        browser()->setTextCursor(cursor);
    }
    void setSelection(int, int startOffset, int endOffset) override {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(startOffset));
        cursor.setPosition(clamped(endOffset), QTextCursor::KeepAnchor);
        browser()->setTextCursor(cursor);
    }
    int cursorPosition() const override { return browser()->textCursor().position(); }
    void setCursorPosition(int position) override {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(position));
        browser()->setTextCursor(cursor);
    }
    QString text(int startOffset, int endOffset) const override {
        return browser()->document()->toPlainText().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return browser()->document()->characterCount() - 1; }
    QRect characterRect(int offset) const override {
        QTextCursor cursor(browser()->document());
        cursor.setPosition(clamped(offset));
        const QRect at = browser()->cursorRect(cursor);
        return QRect(browser()->viewport()->mapToGlobal(at.topLeft()), at.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = browser()->viewport()->mapFromGlobal(point);
        return browser()->cursorForPosition(local).position();
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        setSelection(0, startIndex, endIndex);
        browser()->ensureCursorVisible();
    }
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return {};
    }

private:
    QTextBrowser* browser() const { return static_cast<QTextBrowser*>(widget()); }
    int clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    // The links of the page as it is now, made afresh when the page has changed.
    const std::vector<QAccessible::Id>& links() const {
        if (m_bStale) {
            auto* self = const_cast<HelpTextAccessible*>(this);
            self->dropLinks();
            for (Link& link : LinksOf(browser()->document())) {
                self->m_links.push_back(
                    QAccessible::registerAccessibleInterface(new LinkAccessible(browser(), link)));
            }
            self->m_bStale = false;
        }
        return m_links;
    }
    void dropLinks() {
        for (QAccessible::Id id : m_links) {
            QAccessible::deleteAccessibleInterface(id);
        }
        m_links.clear();
    }

    bool m_bStale = true;
    std::vector<QAccessible::Id> m_links;
};

QAccessibleInterface* MakeHelpTextAccessible(const QString& className, QObject* object) {
    auto* pBrowser = qobject_cast<QTextBrowser*>(object);
    if (!pBrowser || className != QLatin1String("QTextBrowser") ||
        pBrowser->objectName() != QLatin1String(kObjectName)) {
        return nullptr;
    }
    return new HelpTextAccessible(pBrowser);
}

} // namespace

void ReadAsDocument(QTextBrowser* pBrowser) {
    static const bool installed = [] {
        QAccessible::installFactory(MakeHelpTextAccessible);
        return true;
    }();
    (void)installed;
    pBrowser->setObjectName(QLatin1String(kObjectName));
}

} // namespace tolvane
