// Single-line edit fields. Setting the text notifies EN_CHANGE, as typing does.
#pragma once

#include "platform/window/Wnd.h"

class CEdit : public CWnd {
public:
    // The most bytes the user can type (0: no limit).
    void LimitText(int nMaxBytes);
    int GetLimitText() const;
};

namespace tolvane {
// What an edit with a limit does with typed or pasted text that does not fit in the room left:
// cut it to fit (the default, the original edit control's way), or refuse it whole with a beep
// and keep what it held.
enum class EditOverflow { Cut, Refuse };
void SetEditOverflow(CWnd* pEdit, EditOverflow rule);
} // namespace tolvane
