#include "platform/window/Widgets.h"

#include "platform/window/Dialog.h"
#include "platform/window/Menu.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

namespace tolvane {

QValidator::State ByteLimitValidator::validate(QString& input, int& /*pos*/) const {
    if (m_limit <= 0) {
        return Acceptable;
    }
    int bytes = CString::FromQString(input).GetLength();
    if (bytes <= m_limit || bytes <= m_current) {
        return Acceptable;
    }
    return Invalid;
}

EditWidget::EditWidget(QWidget* parent)
    : QLineEdit(parent), m_validator(new ByteLimitValidator(this)) {
    setValidator(m_validator);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_validator->setCurrentLength(CString::FromQString(text).GetLength());
    });
}

void EditWidget::setByteLimit(int nBytes) {
    m_validator->setLimit(nBytes);
}

ComboBoxWidget::ComboBoxWidget(QWidget* parent)
    : QWidget(parent), m_edit(new EditWidget(this)), m_list(new QListWidget(this)) {
    // One tab stop for the whole control: its edit field. The list is reached by the mouse.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order is ours (addItem); the view must not sort by its own, locale-bound rules.
    m_list->setSortingEnabled(false);
    setFocusProxy(m_edit);
    // Dragging over the list moves the selection, and the edit field follows it.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < count()) {
            m_edit->setText(item(row).ToQString());
        }
    });
    // Presses and double clicks are taken before the view sees them: pressing the item that
    // is already current must still show its text, and a double click must show the text
    // before anyone is told, whatever clicks the view saw before it.
    m_list->viewport()->installEventFilter(this);
}

void ComboBoxWidget::select(int nIndex) {
    if (nIndex < 0 || nIndex >= count()) {
        QSignalBlocker block(m_list);
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        m_edit->clear();
        return;
    }
    {
        QSignalBlocker block(m_list);
        m_list->setCurrentRow(nIndex);
    }
    m_edit->setText(item(nIndex).ToQString());
}

bool ComboBoxWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list->viewport() && (event->type() == QEvent::MouseButtonPress ||
                                          event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        int row = m_list->indexAt(mouse->position().toPoint()).row();
        if (mouse->button() == Qt::LeftButton && row >= 0 && row < count()) {
            select(row);
            if (event->type() == QEvent::MouseButtonDblClick) {
                // Only a double click on an item counts; the handler may remove that item.
                emit doubleClicked();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ComboBoxWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    int editHeight = m_edit->sizeHint().height();
    m_edit->setGeometry(0, 0, width(), editHeight);
    m_list->setGeometry(0, editHeight, width(), std::max(0, height() - editHeight));
}

int ComboBoxWidget::addItem(const CString& text) {
    // After every item that is not greater, so that equal items keep the order they came in.
    auto pos =
        std::upper_bound(m_items.begin(), m_items.end(), text,
                         [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
    int index = static_cast<int>(pos - m_items.begin());
    m_items.insert(pos, text);
    QSignalBlocker block(m_list);
    m_list->insertItem(index, text.ToQString());
    return index;
}

bool ComboBoxWidget::removeItem(int nIndex) {
    if (nIndex < 0 || nIndex >= count()) {
        return false;
    }
    m_items.erase(m_items.begin() + nIndex);
    QSignalBlocker block(m_list);
    delete m_list->takeItem(nIndex);
    return true;
}

void ComboBoxWidget::clearItems() {
    m_items.clear();
    QSignalBlocker block(m_list);
    m_list->clear();
}

int ComboBoxWidget::findExact(int nStart, const CString& text) const {
    int n = count();
    if (n == 0) {
        return CB_ERR;
    }
    int first = (nStart < 0 || nStart >= n) ? 0 : nStart + 1;
    for (int k = 0; k < n; ++k) {
        int i = (first + k) % n;
        if (m_items[static_cast<size_t>(i)].CompareNoCase(text) == 0) {
            return i;
        }
    }
    return CB_ERR;
}

void GroupBoxWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    QFontMetrics fm(font());
    // The frame's top line runs through the middle of the title's first line.
    int top = fm.height() / 2 - 1;
    int w = width();
    int h = height();
    // Etched: a light line below and right of a shadow line.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(1, top + 1, w - 2, h - top - 2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(0, top, w - 2, h - top - 2);
    QString text = title();
    if (text.isEmpty()) {
        return;
    }
    // The title sits on the line, a little way in, on the form's own background.
    constexpr int kIndent = 7;
    constexpr int kPad = 2;
    int textWidth = std::min(fm.horizontalAdvance(text), std::max(0, w - 2 * kIndent - 2 * kPad));
    painter.fillRect(kIndent, 0, textWidth + 2 * kPad, fm.height(), palette().window());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(QRect(kIndent + kPad, 0, textWidth, fm.height()),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

DialogControlStyle::DialogControlStyle(int nIndicator, int nSpacing, QObject* parent)
    : m_nIndicator(nIndicator), m_nSpacing(nSpacing) {
    setParent(parent);
}

int DialogControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                    const QWidget* widget) const {
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return m_nIndicator;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return m_nSpacing;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

DialogWindow::DialogWindow(CDialog* pOwner, QWidget* parent) : QDialog(parent), m_pOwner(pOwner) {}

void DialogWindow::finish(int nResult) {
    m_bFinishing = true;
    QDialog::done(nResult);
    m_bFinishing = false;
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    if (!m_pOwner) {
        QDialog::paintEvent(event);
        return;
    }
    m_pOwner->TakeDefaultRequest();
    m_bPainting = true;
    bool handled = m_pOwner->SendMessage(WM_PAINT) != 0;
    m_bPainting = false;
    if (!handled || m_pOwner->TakeDefaultRequest()) {
        QDialog::paintEvent(event);
    }
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    if (m_bFinishing || !m_pOwner) {
        event->accept();
        return;
    }
    // The close box is the window menu's Close: it goes through WM_SYSCOMMAND, and the
    // dialog ends itself (or not) from there.
    event->ignore();
    m_pOwner->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    CMenu* pMenu = m_pOwner ? m_pOwner->GetSystemMenu(FALSE) : nullptr;
    if (!pMenu) {
        QDialog::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        if (pMenu->IsSeparator(i)) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(pMenu->GetMenuString(i).ToQString());
        action->setData(pMenu->GetMenuItemID(i));
        action->setEnabled(!(pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED));
    }
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && m_pOwner) {
        m_pOwner->SendMessage(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
    }
}

void DialogWindow::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        update();
    }
}

void DialogWindow::reject() {
    // Esc: the same road as the Cancel button.
    if (m_pOwner) {
        m_pOwner->OnCommand(IDCANCEL, BN_CLICKED);
    } else {
        QDialog::reject();
    }
}

void DialogWindow::accept() {
    if (m_pOwner) {
        m_pOwner->OnCommand(IDOK, BN_CLICKED);
    } else {
        QDialog::accept();
    }
}

} // namespace tolvane
