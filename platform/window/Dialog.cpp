#include "platform/window/Dialog.h"

#include "platform/window/AccessibleNames.h"
#include "platform/window/Button.h"
#include "platform/window/ComboBox.h"
#include "platform/window/Edit.h"
#include "platform/window/Menu.h"
#include "platform/window/ProgressCtrl.h"
#include "platform/window/Static.h"
#include "platform/window/Widgets.h"
#include "platform/window/WinApp.h"
#include "res/DialogTemplates.h"
#include "res/Resources.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cstring>

namespace {

bool IsClass(const DLGITEM_DESC& item, const char* name) {
    return std::strcmp(item.className, name) == 0;
}

DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

bool IsRadio(DWORD style) {
    DWORD type = ButtonType(style);
    return type == 4 || type == BS_AUTORADIOBUTTON;
}

bool IsCheck(DWORD style) {
    DWORD type = ButtonType(style);
    return type == 2 || type == BS_AUTOCHECKBOX || type == 5 || type == 6;
}

// The dialog font: the template's face when the system has it. Otherwise the nearest
// sans-serif that keeps every caption inside its box: with dialog units reckoned as the
// original platform does, DejaVu Sans's unit rounds up and leaves the captions room, where
// narrower faces such as Liberation Sans round down and clip the longest of them.
QFont DialogFont(const DLGTEMPLATE_DESC& t) {
    static const char* const kNearest[] = {"DejaVu Sans", "Bitstream Vera Sans", "Verdana",
                                           "Noto Sans",   "Liberation Sans",     "Arimo"};
    const QStringList families = QFontDatabase::families();
    QString face = QString::fromLatin1(t.typeface);
    if (!families.contains(face, Qt::CaseInsensitive)) {
        face.clear();
        for (const char* candidate : kNearest) {
            if (families.contains(QString::fromLatin1(candidate), Qt::CaseInsensitive)) {
                face = QString::fromLatin1(candidate);
                break;
            }
        }
    }
    QFont font(face);
    font.setStyleHint(QFont::SansSerif);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setPointSize(t.pointSize > 0 ? t.pointSize : 8);
    return font;
}

} // namespace

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_pParentWnd(pParentWnd), m_nIDTemplate(nIDTemplate) {}

CDialog::~CDialog() {
    // The members of a derived class are gone by now: let go of the window without touching
    // the objects that were bound to its controls.
    if (m_pWindow) {
        m_pWindow->detach();
        for (auto& slot : m_controls) {
            slot.permanent = nullptr;
        }
        ReleaseWindow();
    }
}

int CDialog::DluToPixelsX(int dlu) const {
    return (dlu * m_nBaseUnitX + 2) / 4;
}

int CDialog::DluToPixelsY(int dlu) const {
    return (dlu * m_nBaseUnitY + 4) / 8;
}

BOOL CDialog::BuildWindow() {
    if (m_pWindow) {
        return TRUE;
    }
    m_pTemplate = FindDialogTemplate(m_nIDTemplate);
    if (!m_pTemplate) {
        return FALSE;
    }
    const DLGTEMPLATE_DESC& t = *m_pTemplate;

    CWnd* pOwner = m_pParentWnd;
    if (!pOwner && AfxGetApp()->m_pMainWnd != this) {
        pOwner = AfxGetApp()->m_pMainWnd;
    }
    QWidget* ownerWidget = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    m_pWindow = new DialogWindow(this, ownerWidget ? ownerWidget->window() : nullptr);
    Attach(m_pWindow, 0, nullptr);

    QFont font = DialogFont(t);
    m_pWindow->setFont(font);
    QFontMetrics fm(font);
    // Dialog units as the original platform defines them: a quarter of the average width of
    // the alphabet's letters, and an eighth of the font's height.
    int alphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseUnitX = (alphabet / 26 + 1) / 2;
    m_nBaseUnitY = fm.height();

    // A dialog with its own taskbar button is a window of the application's own; any other
    // stays a dialog over its owner. Neither has a maximise box or a sizing border.
    Qt::WindowFlags flags = (t.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    if (t.style & WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if (t.style & WS_SYSMENU) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    if (t.style & WS_MINIMIZEBOX) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    m_pWindow->setWindowFlags(flags);
    m_pWindow->setWindowTitle(QString::fromUtf8(t.caption));
    m_pWindow->setFixedSize(DluToPixelsX(t.cx), DluToPixelsY(t.cy));

    // 13 pixels, the original box, at the usual 8-point font; larger with a larger font.
    auto* controlStyle =
        new DialogControlStyle(std::max(10, m_nBaseUnitY), std::max(3, DluToPixelsX(2)), m_pWindow);

    m_controls.clear();
    m_controls.reserve(static_cast<size_t>(t.itemCount));
    for (int i = 0; i < t.itemCount; ++i) {
        const DLGITEM_DESC& item = t.items[i];
        QString text = QString::fromUtf8(item.text);
        QWidget* w = nullptr;
        std::unique_ptr<CWnd> wrapper;
        if (IsClass(item, "BUTTON")) {
            DWORD type = ButtonType(item.style);
            if (type == BS_GROUPBOX) {
                auto* group = new GroupBoxWidget(text, m_pWindow);
                // A group box only frames its neighbours: it must neither cover them nor
                // take their clicks.
                group->setAttribute(Qt::WA_TransparentForMouseEvents);
                w = group;
            } else if (IsRadio(item.style)) {
                w = new RadioButtonWidget(text, m_pWindow, type == BS_AUTORADIOBUTTON);
                w->setStyle(controlStyle);
            } else if (IsCheck(item.style)) {
                w = new QCheckBox(text, m_pWindow);
                w->setStyle(controlStyle);
            } else {
                auto* push = new QPushButton(text, m_pWindow);
                // Enter presses the button that has the focus, else the default button.
                push->setAutoDefault(true);
                push->setDefault(type == BS_DEFPUSHBUTTON);
                if (item.style & BS_BITMAP) {
                    push->setText(QString());
                }
                w = push;
            }
            wrapper = std::make_unique<CButton>();
            if (type == BS_AUTORADIOBUTTON) {
                // The button has checked itself; the rest of its group goes clear before the
                // dialog hears of the click.
                int id = item.id;
                QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked,
                                 m_pWindow, [this, i, id] {
                                     ClearRestOfRadioGroup(i);
                                     OnChildNotify(id, BN_CLICKED);
                                 });
            } else if (type != BS_GROUPBOX) {
                int id = item.id;
                QObject::connect(static_cast<QAbstractButton*>(w), &QAbstractButton::clicked,
                                 m_pWindow, [this, id] { OnChildNotify(id, BN_CLICKED); });
            }
        } else if (IsClass(item, "EDIT")) {
            auto* edit = new EditWidget(m_pWindow);
            edit->setText(text);
            if (item.exStyle & WS_EX_RIGHT) {
                edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            int id = item.id;
            QObject::connect(edit, &QLineEdit::textChanged, m_pWindow,
                             [this, id] { OnChildNotify(id, EN_CHANGE); });
            w = edit;
            wrapper = std::make_unique<CEdit>();
        } else if (IsClass(item, "STATIC")) {
            auto* label = new QLabel(m_pWindow);
            DWORD type = item.style & SS_TYPEMASK;
            if (type == SS_ICON) {
                HICON icon = nullptr;
                if (item.text && item.text[0] == '#') {
                    icon = LoadIconResource(static_cast<UINT>(std::atoi(item.text + 1)));
                }
                if (icon) {
                    label->setPixmap(icon->large);
                }
            } else {
                label->setText(text);
                label->setTextFormat(Qt::PlainText);
                label->setWordWrap(true);
                label->setAlignment(Qt::AlignTop |
                                    (type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft));
            }
            w = label;
            wrapper = std::make_unique<CStatic>();
        } else if (IsClass(item, "COMBOBOX")) {
            auto* combo = new ComboBoxWidget(m_pWindow);
            int id = item.id;
            QObject::connect(combo, &ComboBoxWidget::doubleClicked, m_pWindow,
                             [this, id] { OnChildNotify(id, CBN_DBLCLK); });
            w = combo;
            wrapper = std::make_unique<CComboBox>();
        } else if (IsClass(item, "msctls_progress32")) {
            auto* bar = new QProgressBar(m_pWindow);
            bar->setTextVisible(false);
            bar->setRange(0, 100);
            bar->setValue(0);
            w = bar;
            wrapper = std::make_unique<CProgressCtrl>();
        } else {
            w = new QWidget(m_pWindow);
            wrapper = std::make_unique<CWnd>();
        }

        w->setGeometry(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.cx),
                       DluToPixelsY(item.cy));
        bool focusable = !IsClass(item, "STATIC") && !IsClass(item, "msctls_progress32") &&
                         !(IsClass(item, "BUTTON") && ButtonType(item.style) == BS_GROUPBOX);
        if (!focusable) {
            w->setFocusPolicy(Qt::NoFocus);
        } else if (item.style & WS_TABSTOP) {
            w->setFocusPolicy(Qt::StrongFocus);
        } else {
            w->setFocusPolicy(Qt::ClickFocus);
        }
        if (auto* combo = qobject_cast<ComboBoxWidget*>(w)) {
            combo->edit()->setFocusPolicy(w->focusPolicy());
        }
        if (item.style & WS_DISABLED) {
            w->setEnabled(false);
        }
        if (!(item.style & WS_VISIBLE)) {
            w->setVisible(false);
        }
        wrapper->Attach(w, item.id, this);
        m_controls.push_back(
            {item.id, item.className, item.style, item.exStyle, w, std::move(wrapper), nullptr});
    }
    // Group boxes go to the bottom of the stack, under the controls they frame.
    for (auto& slot : m_controls) {
        if (std::strcmp(slot.className, "BUTTON") == 0 && ButtonType(slot.style) == BS_GROUPBOX) {
            slot.hWnd->lower();
        }
    }
    tolvane::NameControlsForScreenReaders(*this);
    return TRUE;
}

void CDialog::ReleaseWindow() {
    if (!m_pWindow) {
        return;
    }
    DialogWindow* w = m_pWindow;
    m_pWindow = nullptr;
    w->detach();
    for (auto& slot : m_controls) {
        slot.hWnd->blockSignals(true);
        if (auto* combo = qobject_cast<ComboBoxWidget*>(slot.hWnd)) {
            combo->list()->blockSignals(true);
            combo->edit()->blockSignals(true);
        }
        if (slot.permanent) {
            slot.permanent->Attach(nullptr, slot.id, nullptr);
        }
    }
    m_controls.clear();
    m_pSystemMenu.reset();
    Attach(nullptr, 0, nullptr);
    delete w;
}

BOOL CDialog::Create() {
    if (!BuildWindow()) {
        return FALSE;
    }
    m_bModal = false;
    m_nEndResult = -1;
    if (OnInitDialog()) {
        FocusFirstTabStop();
    }
    if (m_pWindow && (m_pTemplate->style & WS_VISIBLE) && m_nEndResult < 0) {
        m_pWindow->show();
    }
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    if (!BuildWindow()) {
        return -1;
    }
    m_bModal = true;
    m_nEndResult = -1;
    // A modal dialog disables its owner, and only its owner: the windows of the help engine
    // stay usable beside it, as the help engine is a program of its own.
    bool bOwned = m_pWindow->parentWidget() != nullptr;
    if (bOwned) {
        m_pWindow->setWindowModality(Qt::WindowModal);
    }
    if (OnInitDialog()) {
        FocusFirstTabStop();
    }
    if (m_pWindow && m_nEndResult < 0) {
        if (bOwned) {
            m_pWindow->exec();
        } else {
            // QDialog::exec() would block every other window of the process.
            QEventLoop loop;
            QObject::connect(m_pWindow, &QDialog::finished, &loop, &QEventLoop::quit);
            m_pWindow->show();
            loop.exec(QEventLoop::DialogExec);
        }
    }
    m_bModal = false;
    DestroyWindow();
    return m_nEndResult;
}

void CDialog::EndDialog(int nResult) {
    m_nEndResult = nResult;
    if (!m_pWindow) {
        return;
    }
    if (m_bModal) {
        m_pWindow->finish(nResult);
    } else {
        m_pWindow->hide();
    }
}

void CDialog::DestroyWindow() {
    if (!m_pWindow) {
        return;
    }
    SendMessage(WM_DESTROY);
    ReleaseWindow();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) {
        return;
    }
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

void CDialog::ClearRestOfRadioGroup(int nIndex) {
    // The group runs from the control that starts it, in template order, up to the next one
    // that starts a group.
    int first = nIndex;
    while (first > 0 && !(m_controls[static_cast<size_t>(first)].style & WS_GROUP)) {
        --first;
    }
    for (int i = first; i < GetControlCount(); ++i) {
        const ControlSlot& slot = m_controls[static_cast<size_t>(i)];
        if (i > first && (slot.style & WS_GROUP)) {
            break;
        }
        if (i != nIndex && std::strcmp(slot.className, "BUTTON") == 0 && IsRadio(slot.style)) {
            if (auto* radio = qobject_cast<QAbstractButton*>(slot.hWnd)) {
                radio->setChecked(false);
            }
        }
    }
}

void CDialog::FocusFirstTabStop() {
    // What the dialog manager does when OnInitDialog returns TRUE.
    for (auto& slot : m_controls) {
        if ((slot.style & WS_TABSTOP) && slot.hWnd->isEnabled() && !slot.hWnd->isHidden()) {
            slot.hWnd->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

int CDialog::FindControlIndex(int nID) const {
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_controls[i].id == nID) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CWnd* CDialog::GetDlgItem(int nID) const {
    int index = FindControlIndex(nID);
    if (index < 0) {
        return nullptr;
    }
    const ControlSlot& slot = m_controls[static_cast<size_t>(index)];
    return slot.permanent ? slot.permanent : slot.wrapper.get();
}

void CDialog::BindPermanent(int nID, CWnd* pControl) {
    int index = FindControlIndex(nID);
    if (index < 0) {
        return;
    }
    ControlSlot& slot = m_controls[static_cast<size_t>(index)];
    slot.permanent = pControl;
    pControl->Attach(slot.hWnd, nID, this);
}

void CDialog::OnChildNotify(int nID, UINT nCode) {
    // What an exchange sets in a control is not news to the dialog.
    if (IsExchanging()) {
        return;
    }
    OnCommand(static_cast<UINT>(nID), nCode);
}

BOOL CDialog::OnCommand(UINT nID, UINT nCode) {
    if (CWnd::OnCommand(nID, nCode)) {
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IDOK) {
        OnOK();
        return TRUE;
    }
    if (nCode == BN_CLICKED && nID == IDCANCEL) {
        OnCancel();
        return TRUE;
    }
    return FALSE;
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
        // A dialog's close box is its Cancel.
        OnCommand(IDCANCEL, BN_CLICKED);
        return 0;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

CMenu* CDialog::GetSystemMenu(BOOL bRevert) {
    if (!m_pTemplate || !(m_pTemplate->style & WS_SYSMENU)) {
        return nullptr;
    }
    if (!m_pSystemMenu || bRevert) {
        m_pSystemMenu = std::make_unique<CMenu>();
        if (m_pTemplate->style & WS_MINIMIZEBOX) {
            m_pSystemMenu->AppendMenu(MF_STRING, SC_MINIMIZE, "Minimize");
        }
        m_pSystemMenu->AppendMenu(MF_STRING, SC_CLOSE, "Close");
        if (bRevert) {
            return nullptr;
        }
    }
    return m_pSystemMenu.get();
}

HICON CDialog::SetIcon(HICON hIcon, BOOL bBigIcon) {
    HICON old = bBigIcon ? m_hBigIcon : m_hSmallIcon;
    (bBigIcon ? m_hBigIcon : m_hSmallIcon) = hIcon;
    if (m_pWindow && hIcon) {
        m_pWindow->setWindowIcon(hIcon->icon);
    }
    return old;
}
