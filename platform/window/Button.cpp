/*
 * Builds the push buttons, check boxes, radio buttons and group boxes of a dialog template, and
 * lets the program drive them through CButton. MakeButtonControl picks a maker by the type in the
 * item's style, sets how the button takes the focus and ties its click to the dialog's notify
 * callback. A CButton then works on the widget in m_hWnd, cast to the Qt class a call needs; when
 * the cast fails, the widget is left alone.
 */
#include "platform/window/Button.h"

#include "platform/window/ControlMaker.h"
#include "platform/window/Resources.h"
#include "platform/window/Widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>

#include <algorithm>
#include <iterator>

int CButton::GetCheck() const {
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd);
    return button && button->isCheckable() && button->isChecked() ? 1 : 0;
}

// Setting a check from the program sends no BN_CLICKED: the dialog listens to clicked, which
// setChecked() does not raise.
void CButton::SetCheck(int nCheck) {
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->setChecked(nCheck != 0);
    }
}

// No bitmap is freed here: the old handle goes back to the caller, and the new one is only
// remembered.
HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* button = qobject_cast<QPushButton*>(m_hWnd)) {
        button->setIcon(hBitmap ? QIcon(hBitmap->pixmap) : QIcon());
        if (hBitmap) {
            // Without this the style's default icon size would shrink a larger bitmap. The size is
            // in device-independent pixels: a pixmap 64 pixels wide with a ratio of 2 gives 32.
            button->setIconSize(hBitmap->pixmap.deviceIndependentSize().toSize());
        }
    }
    return old;
}

// A disabled button ignores this, as QAbstractButton::click() does.
void CButton::Click() {
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->click();
    }
}

namespace tolvane {

namespace {

// The type is a number, not a set of flags, so it must be masked out and compared whole:
// BS_AUTOCHECKBOX is 3, which holds the bits of both BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2).
DWORD ButtonType(DWORD style) {
    return style & BS_TYPEMASK;
}

QWidget* MakeGroupBox(const ControlBuild& build, const QString& text) {
    auto* group = new GroupBoxWidget(text, build.parent);
    // A group box only frames its neighbours: it must neither cover them nor take their clicks,
    // and it goes to the bottom of the stack, under the controls it frames.
    group->setAttribute(Qt::WA_TransparentForMouseEvents);
    group->setFocusPolicy(Qt::NoFocus);
    group->lower();
    return group;
}

QAbstractButton* MakeRadioButton(const ControlBuild& build, const QString& text) {
    auto* radio = new RadioButtonWidget(
        text, build.parent, ButtonType(build.item.style) == BS_AUTORADIOBUTTON, build.moveInGroup);
    radio->setStyle(build.controlStyle);
    return radio;
}

QAbstractButton* MakeCheckBox(const ControlBuild& build, const QString& text) {
    auto* check = new QCheckBox(text, build.parent);
    check->setStyle(build.controlStyle);
    return check;
}

QAbstractButton* MakePushButton(const ControlBuild& build, const QString& text) {
    auto* push = new QPushButton(text, build.parent);
    // Enter presses the button that has the focus, else the default button.
    push->setAutoDefault(true);
    push->setDefault(ButtonType(build.item.style) == BS_DEFPUSHBUTTON);
    if (build.item.style & BS_BITMAP) {
        // The caption is dropped, so the button stays blank until SetBitmap gives it an icon.
        push->setText(QString());
    }
    return push;
}

using ButtonMaker = QAbstractButton* (*)(const ControlBuild& build, const QString& text);

// The button types that are not push buttons; every other type makes a push button.
const struct {
    DWORD type;
    ButtonMaker make;
} kButtonMakers[] = {
    {BS_CHECKBOX, MakeCheckBox},       {BS_AUTOCHECKBOX, MakeCheckBox},
    {BS_3STATE, MakeCheckBox},         {BS_AUTO3STATE, MakeCheckBox},
    {BS_RADIOBUTTON, MakeRadioButton}, {BS_AUTORADIOBUTTON, MakeRadioButton},
};

ButtonMaker ButtonMakerFor(DWORD style) {
    const auto* it =
        std::find_if(std::begin(kButtonMakers), std::end(kButtonMakers),
                     [type = ButtonType(style)](const auto& entry) { return entry.type == type; });
    return it != std::end(kButtonMakers) ? it->make : MakePushButton;
}

} // namespace

bool IsRadioButtonStyle(DWORD style) {
    DWORD type = ButtonType(style);
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

MadeControl MakeButtonControl(const ControlBuild& build) {
    QString text = QString::fromUtf8(build.item.text);
    // A group box leaves before the focus is set: SetTabStopFocus would replace its NoFocus, by
    // which the dialog's arrow keys pass over it.
    if (ButtonType(build.item.style) == BS_GROUPBOX) {
        return {MakeGroupBox(build, text), std::make_unique<CButton>()};
    }
    QAbstractButton* button = ButtonMakerFor(build.item.style)(build, text);
    SetTabStopFocus(button, build.item);
    // The lambdas copy the callbacks they need, because the dialog's ControlBuild is gone by the
    // time of a click.
    if (ButtonType(build.item.style) == BS_AUTORADIOBUTTON) {
        // The button has checked itself; the rest of its group goes clear before the dialog
        // hears of the click.
        QObject::connect(button, &QAbstractButton::clicked, build.parent,
                         [notify = build.notify, checkExclusive = build.checkExclusive] {
                             // The others are cleared with setChecked(), so one click gives one
                             // BN_CLICKED, not one more for each button cleared.
                             checkExclusive();
                             notify(BN_CLICKED);
                         });
    } else {
        QObject::connect(button, &QAbstractButton::clicked, build.parent,
                         [notify = build.notify] { notify(BN_CLICKED); });
    }
    return {button, std::make_unique<CButton>()};
}

} // namespace tolvane
