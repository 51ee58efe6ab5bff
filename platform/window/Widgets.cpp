#include "platform/window/Widgets.h"

#include "platform/Sound.h"
#include "platform/window/Accessibility.h"
#include "platform/window/Dialog.h"
#include "platform/window/Menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <memory>

namespace tolvane {

namespace {

// What a screen reader calls the menu of a dialog's window.
constexpr const char* kWindowMenuName = "Window menu";
// What a screen reader calls an edit field's own menu (cut, copy, paste).
constexpr const char* kEditMenuName = "Edit menu";

// The key of a menu entry follows a tab in its text, as menus write it: shown as the entry's key
// instead, so that a screen reader names the entry and its key apart.
void ShowKeyApart(QAction* action, const QString& text) {
    const QStringList parts = text.split(QLatin1Char('\t'));
    action->setText(parts.first());
    if (parts.size() > 1) {
        action->setShortcut(QKeySequence(parts.at(1)));
        action->setShortcutContext(Qt::WidgetShortcut);
    }
}

int Utf8Bytes(const QString& text) {
    return CString::FromQString(text).GetLength();
}

// The longest start of text, in whole characters, that takes at most nBytes bytes.
QString FittingStart(const QString& text, int nBytes) {
    qsizetype end = 0;
    int used = 0;
    while (end < text.size()) {
        qsizetype next = end + (text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1);
        used += Utf8Bytes(text.mid(end, next - end));
        if (used > nBytes) {
            break;
        }
        end = next;
    }
    return text.left(end);
}

// Where the text put in by an edit begins, given the text before and after it and the cursor
// after it: the longest start the two share, neither past the cursor nor into the part after
// it. -1 when the change is not one insertion (with or without a replaced selection).
qsizetype InsertionStart(const QString& before, const QString& after, qsizetype cursor) {
    if (cursor < 0 || cursor > after.size()) {
        return -1;
    }
    const qsizetype tail = after.size() - cursor;
    if (tail > before.size() || QStringView(before).right(tail) != QStringView(after).mid(cursor)) {
        return -1;
    }
    qsizetype start = 0;
    const qsizetype most = std::min(cursor, before.size() - tail);
    while (start < most && before.at(start) == after.at(start)) {
        ++start;
    }
    return start;
}

} // namespace

QValidator::State ByteLimitValidator::validate(QString& input, int& pos) const {
    if (m_limit <= 0 || m_bProgram || Utf8Bytes(input) <= m_limit) {
        return Acceptable;
    }
    // Too long. Only what the user put in is held to the limit; whatever else changed (a
    // deletion, a text the program set) may shorten the text, never lengthen it.
    const qsizetype start = InsertionStart(m_current, input, pos);
    const QString inserted = start < 0 ? QString() : input.mid(start, pos - start);
    if (inserted.isEmpty()) {
        return Utf8Bytes(input) <= Utf8Bytes(m_current) ? Acceptable : Invalid;
    }
    if (m_overflow == EditOverflow::Refuse) {
        return Invalid;
    }
    const QString head = input.left(start);
    const QString tail = input.mid(pos);
    const QString fitting = FittingStart(inserted, m_limit - Utf8Bytes(head) - Utf8Bytes(tail));
    const QString result = head + fitting + tail;
    if (result == m_current) {
        return Invalid;
    }
    input = result;
    pos = static_cast<int>(head.size() + fitting.size());
    return Acceptable;
}

void EditWidget::contextMenuEvent(QContextMenuEvent* event) {
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    menu->setAccessibleName(QString::fromUtf8(kEditMenuName));
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            ShowKeyApart(action, action->text());
        }
    }
    menu->exec(event->globalPos());
}

EditWidget::EditWidget(QWidget* parent)
    : QLineEdit(parent), m_validator(new ByteLimitValidator(this)) {
    setValidator(m_validator);
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_validator->setCurrentText(text); });
    // A refused input is not lost on the user: the edit beeps, as it keeps what it held.
    connect(this, &QLineEdit::inputRejected, this, [this] {
        if (m_validator->overflow() == EditOverflow::Refuse) {
            PlaySystemSound("SystemDefault");
        }
    });
}

void EditWidget::setByteLimit(int nBytes) {
    m_validator->setLimit(nBytes);
}

void EditWidget::putText(const QString& text) {
    m_validator->setProgramText(true);
    setText(text);
    m_validator->setProgramText(false);
}

ComboBoxWidget::ComboBoxWidget(QWidget* parent)
    : QWidget(parent), m_edit(new EditWidget(this)), m_list(new QListWidget(this)) {
    // One tab stop for the whole control: its edit field. The list is reached by the mouse.
    m_list->setFocusPolicy(Qt::NoFocus);
    // WS_VSCROLL without CBS_DISABLENOSCROLL: the scroll bar shows only when the items overflow.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The order is ours (addItem); the view must not sort by its own, locale-bound rules.
    m_list->setSortingEnabled(false);
    setFocusProxy(m_edit);
    // Dragging over the list moves the selection, and the edit field follows it.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < count()) {
            m_edit->putText(item(row).ToQString());
        }
    });
    // Presses and double clicks are taken before the view sees them: pressing the item that
    // is already current must still show its text, and a double click must show the text
    // before anyone is told, whatever clicks the view saw before it.
    m_list->viewport()->installEventFilter(this);
    m_edit->installEventFilter(this);
}

bool ComboBoxWidget::stepSelection(int nStep) {
    if (count() == 0) {
        return false;
    }
    // From no selection either key takes the first item, as a list of the original platform
    // does; otherwise one item on, stopping at the ends.
    int row = m_list->currentRow();
    int next = row < 0 ? 0 : std::clamp(row + nStep, 0, count() - 1);
    select(next);
    m_list->scrollToItem(m_list->item(next));
    m_edit->selectAll();
    return true;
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
    m_edit->putText(item(nIndex).ToQString());
}

bool ComboBoxWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        // Down and Up in the edit field walk the list, as in a simple combo box.
        auto* key = static_cast<QKeyEvent*>(event);
        int step = key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1 : 0;
        if (step != 0 && key->modifiers() == Qt::NoModifier) {
            stepSelection(step);
            return true;
        }
    }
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

void RadioButtonWidget::keyPressEvent(QKeyEvent* event) {
    // Down and Right go forward in the group, Up and Left back, as in a dialog of the original
    // platform; the control reached takes the focus and, if it is an automatic radio button,
    // is checked and clicked.
    static const struct {
        int key;
        int step;
    } kSteps[] = {{Qt::Key_Down, 1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -1}, {Qt::Key_Left, -1}};
    for (const auto& entry : kSteps) {
        if (event->key() == entry.key && event->modifiers() == Qt::NoModifier && m_moveInGroup) {
            m_moveInGroup(entry.step);
            event->accept();
            return;
        }
    }
    QRadioButton::keyPressEvent(event);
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

DialogWindow::DialogWindow(CDialog* pOwner, QWidget* parent) : QDialog(parent), m_pOwner(pOwner) {
    InstallAccessibleInterfaces();
}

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
    menu.setAccessibleName(QString::fromUtf8(kWindowMenuName));
    QAction* first = nullptr;
    for (int i = 0; i < pMenu->GetMenuItemCount(); ++i) {
        if (pMenu->IsSeparator(i)) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString());
        ShowKeyApart(action, pMenu->GetMenuString(i).ToQString());
        action->setData(pMenu->GetMenuItemID(i));
        action->setEnabled(!(pMenu->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED));
        if (!first && action->isEnabled()) {
            first = action;
        }
    }
    // Opened from the keyboard, the menu starts on its first entry, as a keyboard user and a
    // screen reader expect; from the mouse, on none.
    if (event->reason() == QContextMenuEvent::Keyboard && first) {
        QObject::connect(&menu, &QMenu::aboutToShow, &menu,
                         [&menu, first] { menu.setActiveAction(first); });
    }
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen && m_pOwner) {
        m_pOwner->SendMessage(WM_SYSCOMMAND, chosen->data().toUInt(), 0);
    }
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    const bool bMenuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool bShiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (bMenuKey || bShiftF10) {
        event->accept();
        openContextMenuFromKeyboard();
        return;
    }
    if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier && m_pOwner) {
        event->accept();
        m_pOwner->OnHelpInfo();
        return;
    }
    QDialog::keyPressEvent(event);
}

void DialogWindow::openContextMenuFromKeyboard() {
    // Where the toolkit puts a context menu that the Menu key asks for: at the text cursor of
    // the control with the focus, or in its middle; the control's own menu if it has one (an
    // edit field's), else the event goes up to the form and its window menu.
    QWidget* target = focusWidget() ? focusWidget() : this;
    QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QPoint pos = cursor.isValid() ? cursor.center() : target->rect().center();
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, pos, target->mapToGlobal(pos),
                                Qt::NoModifier);
    QApplication::sendEvent(target, &menuEvent);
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
