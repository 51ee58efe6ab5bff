#include "platform/window/Edit.h"

#include "platform/window/ControlMaker.h"
#include "platform/window/Widgets.h"

void CEdit::LimitText(int nMaxBytes) {
    if (auto* edit = qobject_cast<tolvane::EditWidget*>(m_hWnd)) {
        edit->setByteLimit(nMaxBytes);
    }
}

int CEdit::GetLimitText() const {
    auto* edit = qobject_cast<tolvane::EditWidget*>(m_hWnd);
    return edit ? edit->byteLimit() : 0;
}

namespace tolvane {

void SetEditOverflow(CWnd* pEdit, EditOverflow rule) {
    if (auto* edit = pEdit ? qobject_cast<EditWidget*>(pEdit->GetSafeHwnd()) : nullptr) {
        edit->setOverflow(rule);
    }
}

MadeControl MakeEditControl(const ControlBuild& build) {
    auto* edit = new EditWidget(build.parent);
    edit->putText(QString::fromUtf8(build.item.text));
    if (build.item.exStyle & WS_EX_RIGHT) {
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    SetTabStopFocus(edit, build.item);
    QObject::connect(edit, &QLineEdit::textChanged, build.parent,
                     [notify = build.notify] { notify(EN_CHANGE); });
    return {edit, std::make_unique<CEdit>()};
}

} // namespace tolvane
