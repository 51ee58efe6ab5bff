#include "platform/window/Static.h"

#include "res/Resources.h"

#include <QLabel>

HICON CStatic::SetIcon(HICON hIcon) {
    if (auto* label = qobject_cast<QLabel*>(m_hWnd)) {
        label->setPixmap(hIcon ? hIcon->large : QPixmap());
    }
    return hIcon;
}
