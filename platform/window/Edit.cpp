#include "platform/window/Edit.h"

#include "platform/window/Widgets.h"

void CEdit::LimitText(int nMaxBytes) {
    if (auto* edit = qobject_cast<EditWidget*>(m_hWnd)) {
        edit->setByteLimit(nMaxBytes);
    }
}

int CEdit::GetLimitText() const {
    auto* edit = qobject_cast<EditWidget*>(m_hWnd);
    return edit ? edit->byteLimit() : 0;
}
