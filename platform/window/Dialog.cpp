#include "platform/window/Dialog.h"

#include "platform/window/AccessibleNames.h"
#include "platform/window/Button.h"
#include "platform/window/ControlMaker.h"
#include "platform/window/Log.h"
#include "platform/window/Menu.h"
#include "platform/window/Resources.h"
#include "platform/window/ScreenPlacement.h"
#include "platform/window/Widgets.h"
#include "platform/window/WinApp.h"

#include <QAbstractButton>
#include <QEventLoop>
#include <QFontDatabase>
#include <QFontMetrics>

#include <algorithm>
#include <cstring>

namespace {

// The window frame's parts that a template's style asks for. WS_CAPTION is two bits, and
// either gives a caption.
const struct {
    DWORD style;
    Qt::WindowFlags flags;
} kFrameFlags[] = {
    {WS_CAPTION, Qt::WindowTitleHint},
    {WS_SYSMENU, Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint},
    {WS_MINIMIZEBOX, Qt::WindowMinimizeButtonHint},
};

// The dialog font: the template's face when the system has it. Otherwise the nearest
// sans-serif that keeps every caption inside its box: with dialog units reckoned as the
// original platform does, DejaVu Sans's unit rounds up and leaves the captions room, where
// narrower faces such as Liberation Sans round down and clip the longest of them.
QFont DialogFont(const tolvane::DialogTemplate& t) {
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
    m_pTemplate = tolvane::LookUpDialogTemplate(m_nIDTemplate);
    if (!m_pTemplate) {
        qCWarning(tolvane::lcTolvane) << "no dialog template" << m_nIDTemplate;
        return FALSE;
    }
    CreateFrame();
    SetDialogFont();
    StyleFrame();
    MakeControls();
    tolvane::NameControlsForScreenReaders(*this);
    tolvane::PlaceDialogWindow(m_pWindow, m_pWindow->parentWidget());
    return TRUE;
}

void CDialog::CreateFrame() {
    CWnd* pOwner = m_pParentWnd;
    if (!pOwner && AfxGetApp()->m_pMainWnd != this) {
        pOwner = AfxGetApp()->m_pMainWnd;
    }
    QWidget* ownerWidget = pOwner ? pOwner->GetSafeHwnd() : nullptr;
    m_pWindow = new tolvane::DialogWindow(this, ownerWidget ? ownerWidget->window() : nullptr);
    Attach(m_pWindow, 0, nullptr);
}

void CDialog::SetDialogFont() {
    QFont font = DialogFont(*m_pTemplate);
    m_pWindow->setFont(font);
    QFontMetrics fm(font);
    // Dialog units as the original platform defines them: a quarter of the average width of
    // the alphabet's letters, and an eighth of the font's height.
    int alphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_nBaseUnitX = (alphabet / 26 + 1) / 2;
    m_nBaseUnitY = fm.height();
}

void CDialog::StyleFrame() {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    // A dialog with its own taskbar button is a window of the application's own; any other
    // stays a dialog over its owner. Neither has a maximise box or a sizing border.
    Qt::WindowFlags flags = (t.exStyle & WS_EX_APPWINDOW) ? Qt::Window : Qt::Dialog;
    flags |= Qt::CustomizeWindowHint;
    for (const auto& entry : kFrameFlags) {
        if (t.style & entry.style) {
            flags |= entry.flags;
        }
    }
    m_pWindow->setWindowFlags(flags);
    m_pWindow->setWindowTitle(QString::fromUtf8(t.caption));
    m_pWindow->setFixedSize(DluToPixelsX(t.cx), DluToPixelsY(t.cy));
}

void CDialog::MakeControls() {
    const tolvane::DialogTemplate& t = *m_pTemplate;
    // 13 pixels, the original box, at the usual 8-point font; larger with a larger font.
    auto* controlStyle = new tolvane::DialogControlStyle(std::max(10, m_nBaseUnitY),
                                                         std::max(3, DluToPixelsX(2)), m_pWindow);
    m_controls.clear();
    m_controls.reserve(static_cast<size_t>(t.itemCount));
    for (int i = 0; i < t.itemCount; ++i) {
        const tolvane::DialogItem& item = t.items[i];
        tolvane::ControlBuild build{item,
                                    m_pWindow,
                                    controlStyle,
                                    [this, id = item.id](UINT nCode) { OnChildNotify(id, nCode); },
                                    [this, i] { ClearRestOfRadioGroup(i); },
                                    [this, i](int nStep) { MoveInGroup(i, nStep); }};
        tolvane::MadeControl made = tolvane::MakeControl(build);
        PlaceControl(made.widget, item);
        made.wrapper->Attach(made.widget, item.id, this);
        m_controls.push_back({item.id, item.className, item.style, item.exStyle, made.widget,
                              std::move(made.wrapper), nullptr});
    }
    FollowCheckWithTabStop();
}

void CDialog::PlaceControl(QWidget* w, const tolvane::DialogItem& item) const {
    w->setGeometry(DluToPixelsX(item.x), DluToPixelsY(item.y), DluToPixelsX(item.cx),
                   DluToPixelsY(item.cy));
    if (item.style & WS_DISABLED) {
        w->setEnabled(false);
    }
    if (!(item.style & WS_VISIBLE)) {
        w->setVisible(false);
    }
}

void CDialog::ReleaseWindow() {
    if (!m_pWindow) {
        return;
    }
    tolvane::DialogWindow* w = m_pWindow;
    m_pWindow = nullptr;
    w->detach();
    for (auto& slot : m_controls) {
        slot.hWnd->blockSignals(true);
        if (auto* combo = qobject_cast<tolvane::ComboBoxWidget*>(slot.hWnd)) {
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

std::vector<int> CDialog::GetRadioGroup(int nFirst) const {
    std::vector<int> group;
    for (int i = nFirst; i < GetControlCount(); ++i) {
        const ControlSlot& slot = m_controls[static_cast<size_t>(i)];
        if (i > nFirst && (slot.style & WS_GROUP)) {
            break;
        }
        if (std::strcmp(slot.className, "BUTTON") == 0 && tolvane::IsRadioButtonStyle(slot.style)) {
            group.push_back(i);
        }
    }
    return group;
}

void CDialog::ClearRestOfRadioGroup(int nIndex) {
    for (int i : GetRadioGroup(GroupStart(nIndex))) {
        if (auto* radio = qobject_cast<QAbstractButton*>(m_controls[static_cast<size_t>(i)].hWnd);
            radio && i != nIndex) {
            radio->setChecked(false);
        }
    }
}

int CDialog::GroupStart(int nIndex) const {
    int first = nIndex;
    while (first > 0 && !(m_controls[static_cast<size_t>(first)].style & WS_GROUP)) {
        --first;
    }
    return first;
}

void CDialog::MoveInGroup(int nIndex, int nStep) {
    // The group runs from its WS_GROUP control up to the next one; the arrow keys go round it,
    // past the controls that cannot take the focus (hidden, disabled, or labels and frames).
    const int first = GroupStart(nIndex);
    int end = first + 1;
    while (end < GetControlCount() && !(m_controls[static_cast<size_t>(end)].style & WS_GROUP)) {
        ++end;
    }
    const int size = end - first;
    for (int k = 1; k < size; ++k) {
        int i = first + ((nIndex - first + k * nStep) % size + size) % size;
        const ControlSlot& slot = m_controls[static_cast<size_t>(i)];
        if (!slot.hWnd->isEnabled() || slot.hWnd->isHidden() ||
            slot.hWnd->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        slot.hWnd->setFocus(Qt::OtherFocusReason);
        auto* radio = qobject_cast<QAbstractButton*>(slot.hWnd);
        if (radio && std::strcmp(slot.className, "BUTTON") == 0 &&
            (slot.style & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
            radio->click();
        }
        return;
    }
}

void CDialog::FollowCheckWithTabStop() {
    for (int i = 0; i < GetControlCount(); ++i) {
        const ControlSlot& slot = m_controls[static_cast<size_t>(i)];
        auto* radio = qobject_cast<QAbstractButton*>(slot.hWnd);
        if (!radio || std::strcmp(slot.className, "BUTTON") != 0 ||
            !tolvane::IsRadioButtonStyle(slot.style)) {
            continue;
        }
        const int first = GroupStart(i);
        QObject::connect(radio, &QAbstractButton::toggled, radio,
                         [this, first] { PutGroupTabStop(first); });
        PutGroupTabStop(first);
    }
}

void CDialog::PutGroupTabStop(int nFirst) {
    // What the original platform's radio button does when it is checked: it takes the group's
    // tab stop from the others, so that one Tab enters the group on its choice and the arrow
    // keys move within it.
    const std::vector<int> group = GetRadioGroup(nFirst);
    const auto slotAt = [this](int i) -> const ControlSlot& {
        return m_controls[static_cast<size_t>(i)];
    };
    const bool bGroupHasTabStop = std::any_of(
        group.begin(), group.end(), [&](int i) { return (slotAt(i).style & WS_TABSTOP) != 0; });
    if (!bGroupHasTabStop) {
        return;
    }
    const auto isChecked = [&](int i) {
        auto* radio = qobject_cast<QAbstractButton*>(slotAt(i).hWnd);
        return radio && radio->isChecked();
    };
    const bool bAnyChecked = std::any_of(group.begin(), group.end(), isChecked);
    for (int i : group) {
        const bool bTabStop = bAnyChecked ? isChecked(i) : (slotAt(i).style & WS_TABSTOP) != 0;
        slotAt(i).hWnd->setFocusPolicy(bTabStop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

void CDialog::FocusFirstTabStop() {
    // What the dialog manager does when OnInitDialog returns TRUE.
    for (auto& slot : m_controls) {
        if ((slot.hWnd->focusPolicy() & Qt::TabFocus) && slot.hWnd->isEnabled() &&
            !slot.hWnd->isHidden()) {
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
        qCWarning(tolvane::lcTolvane) << "dialog" << m_nIDTemplate << "has no control" << nID;
        return nullptr;
    }
    const ControlSlot& slot = m_controls[static_cast<size_t>(index)];
    return slot.permanent ? slot.permanent : slot.wrapper.get();
}

void CDialog::BindPermanent(int nID, CWnd* pControl) {
    int index = FindControlIndex(nID);
    if (index < 0) {
        qCWarning(tolvane::lcTolvane)
            << "dialog" << m_nIDTemplate << "has no control" << nID << "to bind";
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
    // The commands of menus and keys lie from 0x8000 up to the system's own; the application
    // has the last word on them.
    constexpr UINT kFirstCommand = 0x8000;
    constexpr UINT kFirstSystemCommand = 0xF000;
    if (nCode == 0 && nID >= kFirstCommand && nID < kFirstSystemCommand) {
        return AfxGetApp()->OnCmdMsg(nID, nCode);
    }
    return FALSE;
}

BOOL CDialog::OnCommandHelp() {
    const int nHelpButton = tolvane::LookUpHelpButton(m_nIDTemplate);
    if (nHelpButton == 0 || FindControlIndex(nHelpButton) < 0) {
        return FALSE;
    }
    OnCommand(static_cast<UINT>(nHelpButton), BN_CLICKED);
    return TRUE;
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
