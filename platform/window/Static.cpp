/*
 * Builds a static control as a QLabel paired with a CStatic, filled at creation with either an
 * icon or wrapped text according to its style, and lets the icon be swapped later.
 */
#include "platform/window/Static.h"

#include "platform/window/ControlMaker.h"
#include "platform/window/Resources.h"

#include <QLabel>

#include <cstdlib>

HICON CStatic::SetIcon(HICON hIcon) {
    // Does nothing unless the window is a QLabel; a null icon clears the picture.
    if (auto* label = qobject_cast<QLabel*>(m_hWnd)) {
        label->setPixmap(hIcon ? hIcon->large : QPixmap());
    }
    return hIcon;
}

namespace tolvane {

namespace {

// An icon static names its icon resource as "#number".
void ShowIcon(QLabel* label, const char* pszText) {
    HICON icon = nullptr;
    if (pszText && pszText[0] == '#') {
        // "#12" looks up icon 12; text without the "#" leaves the label empty.
        icon = LookUpIcon(static_cast<UINT>(std::atoi(pszText + 1)));
    }
    if (icon) {
        label->setPixmap(icon->large);
    }
}

void ShowText(QLabel* label, const char* pszText, DWORD type) {
    label->setText(QString::fromUtf8(pszText));
    // Otherwise Qt would guess the format and could render a caption holding tags as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignTop | (type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft));
}

} // namespace

MadeControl MakeStaticControl(const ControlBuild& build) {
    auto* label = new QLabel(build.parent);
    // Other style bits must be masked off before the type is compared.
    DWORD type = build.item.style & SS_TYPEMASK;
    if (type == SS_ICON) {
        ShowIcon(label, build.item.text);
    } else {
        ShowText(label, build.item.text, type);
    }
    label->setFocusPolicy(Qt::NoFocus);
    return {label, std::make_unique<CStatic>()};
}

} // namespace tolvane
