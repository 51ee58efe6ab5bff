#include "platform/window/Button.h"

#include "res/Resources.h"

#include <QAbstractButton>
#include <QPushButton>

int CButton::GetCheck() const {
    auto* button = qobject_cast<QAbstractButton*>(m_hWnd);
    return button && button->isCheckable() && button->isChecked() ? 1 : 0;
}

void CButton::SetCheck(int nCheck) {
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->setChecked(nCheck != 0);
    }
}

HBITMAP CButton::SetBitmap(HBITMAP hBitmap) {
    HBITMAP old = m_hBitmap;
    m_hBitmap = hBitmap;
    if (auto* button = qobject_cast<QPushButton*>(m_hWnd)) {
        button->setIcon(hBitmap ? QIcon(hBitmap->pixmap) : QIcon());
        if (hBitmap) {
            button->setIconSize(hBitmap->pixmap.deviceIndependentSize().toSize());
        }
    }
    return old;
}

void CButton::Click() {
    if (auto* button = qobject_cast<QAbstractButton*>(m_hWnd)) {
        button->click();
    }
}
